#include "AppKitExtensions/CubicMaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CubicMaths {

namespace {

// Bisection steps when splitting a curve at a length: past this t no longer
// changes in double precision.
constexpr int kMaxSplitSteps = 64;

// The margin around a range of measures for a curve whose points are within
// magnitude of the origin: single-precision distances and the rounding of
// up to kMaxCurveDepth halvings move a sum of pieces by less.
CGFloat boundsSlack(CGFloat polygon, CGFloat magnitude) { return 1e-6 * (polygon + magnitude); }

// De Casteljau's construction at t. Kept apart from the exported
// splitCubic so that the measuring loops can have it inline.
inline void halve(const Cubic& c, CGFloat t, Cubic& left, Cubic& right)
{
    auto mix = [t](NSPoint a, NSPoint b) { return NSPoint{a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t}; };
    NSPoint q0 = mix(c.p[0], c.p[1]), q1 = mix(c.p[1], c.p[2]), q2 = mix(c.p[2], c.p[3]);
    NSPoint r0 = mix(q0, q1), r1 = mix(q1, q2);
    NSPoint s = mix(r0, r1);
    left = {{c.p[0], q0, r0, s}};
    right = {{s, r1, q2, c.p[3]}};
}

struct Piece {
    CGFloat chord, polygon;
};

// Curves whose points are finite and within this of the origin have
// differences that fit a float and squares that fit a double: their
// distances need none of straightDistance's checks for infinities and NaN.
constexpr CGFloat kPlainMagnitude = 1e37;

// Whether the curve's points, and so those of all its parts, are plain.
bool isPlain(const Cubic& c)
{
    bool plain = true;
    for (const NSPoint& p : c.p) plain = plain && std::fabs(p.x) < kPlainMagnitude && std::fabs(p.y) < kPlainMagnitude;
    return plain;
}

// straightDistance's arithmetic for plain points, two distances at a time:
// rounding, squaring and the square root are each correctly rounded, so the
// lanes give the very values of the scalar form.
#if defined(__SSE2__)
Piece plainPieceOf(const Cubic& c)
{
    const __m128d x0 = _mm_set_pd(c.p[0].x, c.p[0].x), x1 = _mm_set_pd(c.p[1].x, c.p[3].x);
    const __m128d y0 = _mm_set_pd(c.p[0].y, c.p[0].y), y1 = _mm_set_pd(c.p[1].y, c.p[3].y);
    const __m128d x2 = _mm_set_pd(c.p[2].x, c.p[1].x), x3 = _mm_set_pd(c.p[3].x, c.p[2].x);
    const __m128d y2 = _mm_set_pd(c.p[2].y, c.p[1].y), y3 = _mm_set_pd(c.p[3].y, c.p[2].y);
    auto distances = [](__m128d dx, __m128d dy) {
        dx = _mm_cvtps_pd(_mm_cvtpd_ps(dx));
        dy = _mm_cvtps_pd(_mm_cvtpd_ps(dy));
        const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
        return _mm_cvtps_pd(_mm_cvtpd_ps(d));
    };
    // Lanes: (chord, first side) and (second side, third side).
    double first[2], second[2];
    _mm_storeu_pd(first, distances(_mm_sub_pd(x1, x0), _mm_sub_pd(y1, y0)));
    _mm_storeu_pd(second, distances(_mm_sub_pd(x3, x2), _mm_sub_pd(y3, y2)));
    return {first[0], first[1] + second[0] + second[1]};
}
#endif

Piece pieceOf(const Cubic& c, bool plain)
{
#if defined(__SSE2__)
    if (plain) return plainPieceOf(c);
#endif
    return {straightDistance(c.p[0], c.p[3]),
            straightDistance(c.p[0], c.p[1]) + straightDistance(c.p[1], c.p[2]) + straightDistance(c.p[2], c.p[3])};
}

// The measure of a curve whose piece is known: halved until each part's
// polygon and chord agree within error.
CGFloat measure(const Cubic& c, const Piece& piece, CGFloat error, int depth, bool plain)
{
    // An infinite chord and polygon give a NaN difference: nothing to refine.
    if (!(piece.polygon - piece.chord > error) || depth >= kMaxCurveDepth) return (piece.chord + piece.polygon) / 2;
    Cubic left, right;
    halve(c, 0.5, left, right);
    return measure(left, pieceOf(left, plain), error, depth + 1, plain) +
           measure(right, pieceOf(right, plain), error, depth + 1, plain);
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

void splitCubic(const Cubic& c, CGFloat t, Cubic& left, Cubic& right) { halve(c, t, left, right); }

// Parts of a curve with finite points have finite points no farther out.
CurveFacts curveFacts(const Cubic& c)
{
    CurveFacts facts;
    for (const NSPoint& p : c.p) {
        facts.bounded = facts.bounded && std::isfinite(p.x) && std::isfinite(p.y);
        facts.magnitude = std::max({facts.magnitude, std::fabs(p.x), std::fabs(p.y)});
    }
    facts.bounded = facts.bounded && facts.magnitude < 1e300;
    facts.plain = facts.bounded && facts.magnitude < kPlainMagnitude;
    return facts;
}

#if defined(__x86_64__)
namespace {

// Whether the processor runs the forms in lanes (AVX2), asked once.
bool haveLanes()
{
    static const bool lanes = __builtin_cpu_supports("avx2");
    return lanes;
}

}
#endif

CGFloat cubicLength(const Cubic& c, CGFloat error, int depth)
{
    const bool plain = isPlain(c);
#if defined(__x86_64__)
    if (plain && haveLanes()) return cubicLengthInLanes(c, error, depth);
#endif
    const Piece piece = pieceOf(c, plain);
    // Doubles hold the length to about a million-millionth of the curve's
    // size; asking for more (an error of 0) would only split every curve
    // down to the depth bound, millions of pieces, for no better answer.
    if (depth == 0) error = std::max(error, piece.polygon * kRelativeErrorFloor);
    return measure(c, piece, error, depth, plain);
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
    const CurveFacts facts = memo ? memo->factsOf(c) : curveFacts(c);
    const CGFloat magnitude = facts.magnitude;
    const bool bounded = facts.bounded, plain = facts.plain;
    CGFloat lower = 0, upper = 1, t = 0.5, splitAt = -1;
    auto splitHere = [&] {
        if (splitAt != t) halve(c, t, left, right);
        splitAt = t;
    };
    // The halves of the left part at halvesAt, with their pieces: a range
    // that the halves' pieces cannot decide goes on to their measures.
    Cubic a, b;
    Piece pieceA{}, pieceB{};
    CGFloat halvesAt = -1;
    // Narrows the range of the left part at t by one more level of the
    // measure; the last level is the measure itself.
    auto narrow = [&](SplitMemo::Entry& e) {
        splitHere();
        if (halvesAt != t) {
            halve(left, 0.5, a, b);
            pieceA = pieceOf(a, plain);
            pieceB = pieceOf(b, plain);
            halvesAt = t;
        }
        if (e.depth == 0) {
            CGFloat lowA, highA, lowB, highB;
            const bool exactA = measureOrBound(pieceA, e.tolerance, 1, bounded, magnitude, lowA, highA);
            const bool exactB = measureOrBound(pieceB, e.tolerance, 1, bounded, magnitude, lowB, highB);
            e.low = lowA + lowB;
            e.high = highA + highB;
            e.depth = 1;
            e.exact = exactA && exactB;
            if (e.exact || bounded) return;
        }
        e.low = e.high = measure(a, pieceA, e.tolerance, 1, plain) + measure(b, pieceB, e.tolerance, 1, plain);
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
            const Piece piece = pieceOf(left, plain);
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

void cubicLengths(std::span<const Cubic> curves, CGFloat error, std::span<CGFloat> lengths)
{
#if defined(__x86_64__)
    bool plain = haveLanes();
    for (const Cubic& c : curves) plain = plain && isPlain(c);
    if (plain) return cubicLengthsInLanes(curves, error, lengths);
#endif
    for (size_t i = 0; i < curves.size(); ++i) lengths[i] = cubicLength(curves[i], error, 0);
}

void splitCubicsAtLengths(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error,
                          std::span<Cubic> lefts, std::span<Cubic> rights)
{
#if defined(__x86_64__)
    if (haveLanes()) return splitCubicsAtLengthsInLanes(curves, lengths, error, lefts, rights);
#endif
    // One curve after another, what one split learns kept for the next
    // split of the same curve.
    SplitMemo memo;
    for (size_t i = 0; i < curves.size(); ++i) {
        if (i > 0 && std::memcmp(&curves[i], &curves[i - 1], sizeof(Cubic)) != 0) memo.forget();
        splitCubicAtLength(curves[i], lengths[i], error, lefts[i], rights[i], &memo);
    }
}

}
