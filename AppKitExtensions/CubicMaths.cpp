#include "AppKitExtensions/CubicMaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace CubicMaths {

namespace {

// Deeper halvings cannot change a length measured in single precision.
constexpr int kMaxCurveDepth = 24;
constexpr CGFloat kRelativeErrorFloor = 1e-12;
// Bisection steps when splitting a curve at a length: past this t no longer
// changes in double precision.
constexpr int kMaxSplitSteps = 64;

// The margin around a range of measures for a curve whose points are within
// magnitude of the origin: single-precision distances and the rounding of
// up to kMaxCurveDepth halvings move a sum of pieces by less.
CGFloat boundsSlack(CGFloat polygon, CGFloat magnitude) { return 1e-6 * (polygon + magnitude); }

struct Piece {
    CGFloat chord, polygon;
};

Piece pieceOf(const Cubic& c)
{
    return {straightDistance(c.p[0], c.p[3]),
            straightDistance(c.p[0], c.p[1]) + straightDistance(c.p[1], c.p[2]) + straightDistance(c.p[2], c.p[3])};
}

// A measure taken from a piece at the given depth: the piece's own when the
// measure stops there (true), else the range the rest of it lies in
// (unbounded for curves whose points are not all finite).
bool measureOrBound(const Piece& piece, CGFloat tolerance, int depth, bool bounded, CGFloat magnitude, CGFloat& low,
                    CGFloat& high)
{
    if (!(piece.polygon - piece.chord > tolerance) || depth >= kMaxCurveDepth) {
        low = high = (piece.chord + piece.polygon) / 2;
        return true;
    }
    if (bounded && std::isfinite(piece.polygon)) {
        const CGFloat slack = boundsSlack(piece.polygon, magnitude);
        low = piece.chord - slack;
        high = piece.polygon + slack;
    } else {
        low = -HUGE_VAL;
        high = HUGE_VAL;
    }
    return false;
}

}

void splitCubic(const Cubic& c, CGFloat t, Cubic& left, Cubic& right)
{
    auto mix = [t](NSPoint a, NSPoint b) { return NSPoint{a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t}; };
    NSPoint q0 = mix(c.p[0], c.p[1]), q1 = mix(c.p[1], c.p[2]), q2 = mix(c.p[2], c.p[3]);
    NSPoint r0 = mix(q0, q1), r1 = mix(q1, q2);
    NSPoint s = mix(r0, r1);
    left = {{c.p[0], q0, r0, s}};
    right = {{s, r1, q2, c.p[3]}};
}

CGFloat cubicLength(const Cubic& c, CGFloat error, int depth)
{
    CGFloat chord = straightDistance(c.p[0], c.p[3]);
    CGFloat polygon =
        straightDistance(c.p[0], c.p[1]) + straightDistance(c.p[1], c.p[2]) + straightDistance(c.p[2], c.p[3]);
    // Doubles hold the length to about a million-millionth of the curve's
    // size; asking for more (an error of 0) would only split every curve
    // down to the depth bound, millions of pieces, for no better answer.
    if (depth == 0) error = std::max(error, polygon * kRelativeErrorFloor);
    // An infinite chord and polygon give a NaN difference: nothing to refine.
    if (!(polygon - chord > error) || depth >= kMaxCurveDepth) return (chord + polygon) / 2;
    Cubic left, right;
    splitCubic(c, 0.5, left, right);
    return cubicLength(left, error, depth + 1) + cubicLength(right, error, depth + 1);
}

// Bisection on t until the left part measures length within error. A
// measure lies between a piece's chord and its control polygon (the pieces
// it is summed from have chords that only add up to more and polygons that
// only add up to less), so most steps are decided by a range taken from the
// left part, or from its two halves, as the measure would take them, and the
// measure is finished only when the range cannot decide: the same steps and
// the same answer for a fraction of the work. The memo keeps the ranges of
// the bisection's first levels, so splits of the same curve at other
// lengths reuse what they share.
void splitCubicAtLength(const Cubic& c, CGFloat length, CGFloat error, Cubic& left, Cubic& right, SplitMemo* memo)
{
    // Parts of a curve with finite points have finite points no farther out.
    CGFloat magnitude = 0;
    bool bounded = true;
    for (const NSPoint& p : c.p) {
        bounded = bounded && std::isfinite(p.x) && std::isfinite(p.y);
        magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
    }
    bounded = bounded && magnitude < 1e300;
    CGFloat lower = 0, upper = 1, t = 0.5, splitAt = -1;
    auto splitHere = [&] {
        if (splitAt != t) splitCubic(c, t, left, right);
        splitAt = t;
    };
    // Narrows the range of the left part at t by one more level of the
    // measure; the last level is the measure itself.
    auto narrow = [&](SplitMemo::Entry& e) {
        splitHere();
        Cubic a, b;
        splitCubic(left, 0.5, a, b);
        if (e.depth == 0) {
            CGFloat lowA, highA, lowB, highB;
            const bool exactA = measureOrBound(pieceOf(a), e.tolerance, 1, bounded, magnitude, lowA, highA);
            const bool exactB = measureOrBound(pieceOf(b), e.tolerance, 1, bounded, magnitude, lowB, highB);
            e.low = lowA + lowB;
            e.high = highA + highB;
            e.depth = 1;
            e.exact = exactA && exactB;
            if (e.exact || bounded) return;
        }
        e.low = e.high = cubicLength(a, e.tolerance, 1) + cubicLength(b, e.tolerance, 1);
        e.exact = true;
    };
    SplitMemo::Entry scratch;
    size_t node = 1;
    CGFloat answer = t;  // the last split position looked at
    for (int step = 0; step < kMaxSplitSteps; ++step) {
        answer = t;
        SplitMemo::Entry* entry = memo ? memo->known(node) : nullptr;
        if (!entry) {
            splitHere();
            entry = memo ? &memo->slot(node, scratch) : &scratch;
            const Piece piece = pieceOf(left);
            // The measure's own floor on the error, taken from the whole part.
            entry->tolerance = std::max(error / 2, piece.polygon * kRelativeErrorFloor);
            entry->depth = 0;
            entry->exact = measureOrBound(piece, entry->tolerance, 0, bounded, magnitude, entry->low, entry->high);
        }
        bool longer = false, decided = false;
        while (!decided) {
            if (entry->exact) {
                if (std::fabs(length - entry->low) < error) break;
                longer = length > entry->low;
                decided = true;
            } else if (length - entry->high > error) {
                longer = decided = true;
            } else if (entry->low - length > error) {
                decided = true;
            } else if (length - entry->low < error && entry->high - length < error) {
                break;
            } else {
                narrow(*entry);
            }
        }
        if (!decided) break;
        CGFloat next;
        if (longer) {
            lower = t;
            next = (t + upper) / 2;
        } else {
            upper = t;
            next = (t + lower) / 2;
        }
        if (next == t) break;
        t = next;
        node = std::min(2 * node + (longer ? 1 : 0), SplitMemo::kNodes);
    }
    t = answer;
    splitHere();
}

}
