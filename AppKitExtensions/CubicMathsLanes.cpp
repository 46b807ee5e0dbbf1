// Splitting many curves at lengths, four at a time in the lanes of 256-bit
// vectors. One split is a chain of dependent steps (a de Casteljau split,
// four distances, a comparison), each waiting on the one before; four splits
// side by side keep the processor busy where one leaves it waiting. Every
// lane does the arithmetic of splitCubicAtLength, operation for operation,
// so that each split is the one that function gives: a step splits the
// lane's curve at its t, or halves the node's left part when the node's range
// cannot tell (the next level of the measure); a lane whose halves still
// cannot tell takes the measure itself on its own.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AppKitExtensions/CubicMaths.h"

#if defined(__x86_64__)

// Only splitCubicsAtLengths calls in here, and only where the processor has
// these instructions.
#pragma GCC target("avx2")
#include <immintrin.h>

namespace CubicMaths {

namespace {

constexpr int kLanes = 4;
constexpr CGFloat kRelativeErrorFloor = 1e-12;
constexpr int kMaxSplitSteps = 64;
constexpr int kMaxCurveDepth = 24;

// A double rounded to single precision and widened again.
inline __m256d toFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

// straightDistance for plain points.
inline __m256d distance(__m256d ax, __m256d ay, __m256d bx, __m256d by)
{
    const __m256d dx = toFloat(_mm256_sub_pd(bx, ax)), dy = toFloat(_mm256_sub_pd(by, ay));
    return toFloat(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy))));
}

// Chord and control polygon of four curves given by their points.
inline void pieces(const __m256d x[4], const __m256d y[4], __m256d& chord, __m256d& polygon)
{
    chord = distance(x[0], y[0], x[3], y[3]);
    polygon = _mm256_add_pd(_mm256_add_pd(distance(x[0], y[0], x[1], y[1]), distance(x[1], y[1], x[2], y[2])),
                            distance(x[2], y[2], x[3], y[3]));
}

inline __m256d mix(__m256d a, __m256d b, __m256d t)
{
    return _mm256_add_pd(_mm256_mul_pd(a, _mm256_sub_pd(_mm256_set1_pd(1), t)), _mm256_mul_pd(b, t));
}

// De Casteljau at t, lane by lane.
inline void halve(const __m256d p[4], __m256d t, __m256d left[4], __m256d right[4])
{
    const __m256d q0 = mix(p[0], p[1], t), q1 = mix(p[1], p[2], t), q2 = mix(p[2], p[3], t);
    const __m256d r0 = mix(q0, q1, t), r1 = mix(q1, q2, t);
    const __m256d s = mix(r0, r1, t);
    left[0] = p[0];
    left[1] = q0;
    left[2] = r0;
    left[3] = s;
    right[0] = s;
    right[1] = r1;
    right[2] = q2;
    right[3] = p[3];
}

// Lane masks: all bits set where a comparison holds.
inline __m256d lessThan(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline __m256d greaterThan(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
inline __m256d select(__m256d mask, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, mask); }
inline __m256d both(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
inline __m256d either(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
inline __m256d bothNot(__m256d notThis, __m256d butThis) { return _mm256_andnot_pd(notThis, butThis); }
inline int lanesOf(__m256d mask) { return _mm256_movemask_pd(mask); }

// Where a step of the bisection goes, lane by lane; a lane is in at most one.
struct Turns {
    __m256d longer, shorter, stop, undecided;
};

inline Turns select(__m256d mask, const Turns& yes, const Turns& no)
{
    return {select(mask, yes.longer, no.longer), select(mask, yes.shorter, no.shorter), select(mask, yes.stop, no.stop),
            select(mask, yes.undecided, no.undecided)};
}

// The turn an exact measure gives.
inline Turns exactTurns(__m256d measured, __m256d length, __m256d error)
{
    const __m256d stop =
        both(lessThan(_mm256_sub_pd(length, measured), error), lessThan(_mm256_sub_pd(measured, length), error));
    const __m256d longer = bothNot(stop, greaterThan(length, measured));
    return {longer, bothNot(either(stop, longer), _mm256_castsi256_pd(_mm256_set1_epi64x(-1))), stop,
            _mm256_setzero_pd()};
}

// The turn a range of measures gives, when it can tell.
inline Turns rangeTurns(__m256d low, __m256d high, __m256d length, __m256d error)
{
    const __m256d longer = greaterThan(_mm256_sub_pd(length, high), error);
    const __m256d shorter = bothNot(longer, greaterThan(_mm256_sub_pd(low, length), error));
    const __m256d within =
        both(lessThan(_mm256_sub_pd(length, low), error), lessThan(_mm256_sub_pd(high, length), error));
    const __m256d stop = bothNot(either(longer, shorter), within);
    const __m256d undecided =
        bothNot(either(either(longer, shorter), stop), _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    return {longer, shorter, stop, undecided};
}

// measureOrBound for plain pieces: the range, and where it is the measure.
inline __m256d ranges(__m256d chord, __m256d polygon, __m256d tolerance, __m256d magnitude, __m256d& low, __m256d& high)
{
    const __m256d exact = _mm256_cmp_pd(_mm256_sub_pd(polygon, chord), tolerance, _CMP_NGT_UQ);
    const __m256d measured = _mm256_mul_pd(_mm256_add_pd(chord, polygon), _mm256_set1_pd(0.5));
    const __m256d slack = _mm256_mul_pd(_mm256_set1_pd(1e-6), _mm256_add_pd(polygon, magnitude));
    low = select(exact, measured, _mm256_sub_pd(chord, slack));
    high = select(exact, measured, _mm256_add_pd(polygon, slack));
    return exact;
}

// One curve's chord and polygon, its four distances side by side.
inline void pieceOf(const Cubic& c, CGFloat& chord, CGFloat& polygon)
{
    // x0 y0 x1 y1 and x2 y2 x3 y3, then x0 x2 x1 x3 and y0 y2 y1 y3.
    const __m256d low = _mm256_loadu_pd(&c.p[0].x), high = _mm256_loadu_pd(&c.p[2].x);
    const __m256d x = _mm256_unpacklo_pd(low, high), y = _mm256_unpackhi_pd(low, high);
    // From p0, p0, p1, p2 to p3, p1, p2, p3.
    constexpr int from = 0 | 0 << 2 | 2 << 4 | 1 << 6, to = 3 | 2 << 2 | 1 << 4 | 3 << 6;
    alignas(32) double d[4];
    _mm256_store_pd(d, distance(_mm256_permute4x64_pd(x, from), _mm256_permute4x64_pd(y, from),
                                _mm256_permute4x64_pd(x, to), _mm256_permute4x64_pd(y, to)));
    chord = d[0];
    polygon = d[1] + d[2] + d[3];
}

// De Casteljau at t for one curve, as the measure and the bisection do it.
inline void halveOne(const Cubic& c, CGFloat t, Cubic& left, Cubic& right)
{
    auto mix = [t](NSPoint a, NSPoint b) { return NSPoint{a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t}; };
    const NSPoint q0 = mix(c.p[0], c.p[1]), q1 = mix(c.p[1], c.p[2]), q2 = mix(c.p[2], c.p[3]);
    const NSPoint r0 = mix(q0, q1), r1 = mix(q1, q2);
    const NSPoint s = mix(r0, r1);
    left = {{c.p[0], q0, r0, s}};
    right = {{s, r1, q2, c.p[3]}};
}

// The first levels of a curve's bisection tree (t = 1/2, then 1/4 and 3/4),
// taken once for all the lengths that split the curve: each node's split
// and the range of its left part's measure.
struct TopNode {
    Cubic left, right;
    CGFloat low, high, tolerance;
    bool exact;
};
constexpr int kTopNodes = 3;
struct TopNodes {
    TopNode nodes[kTopNodes];  // root, then its shorter and longer children
    CGFloat magnitude;         // of the curve's points
};

// The measure of a curve whose piece is known, as measure takes it.
CGFloat measureOf(const Cubic& c, CGFloat chord, CGFloat polygon, CGFloat tolerance, int depth)
{
    if (!(polygon - chord > tolerance) || depth >= kMaxCurveDepth) return (chord + polygon) / 2;
    auto mix = [](NSPoint a, NSPoint b) { return NSPoint{a.x * (1 - 0.5) + b.x * 0.5, a.y * (1 - 0.5) + b.y * 0.5}; };
    const NSPoint q0 = mix(c.p[0], c.p[1]), q1 = mix(c.p[1], c.p[2]), q2 = mix(c.p[2], c.p[3]);
    const NSPoint r0 = mix(q0, q1), r1 = mix(q1, q2);
    const NSPoint s = mix(r0, r1);
    const Cubic left{{c.p[0], q0, r0, s}}, right{{s, r1, q2, c.p[3]}};
    CGFloat chordL, polygonL, chordR, polygonR;
    pieceOf(left, chordL, polygonL);
    pieceOf(right, chordR, polygonR);
    return measureOf(left, chordL, polygonL, tolerance, depth + 1) +
           measureOf(right, chordR, polygonR, tolerance, depth + 1);
}

void takeTopNodes(const Cubic& c, CGFloat error, CGFloat magnitude, TopNodes& top)
{
    const CGFloat at[kTopNodes] = {0.5, 0.25, 0.75};
    for (int i = 0; i < kTopNodes; ++i) {
        TopNode& node = top.nodes[i];
        halveOne(c, at[i], node.left, node.right);
        CGFloat chord, polygon;
        pieceOf(node.left, chord, polygon);
        node.tolerance = std::max(error / 2, polygon * kRelativeErrorFloor);
        node.exact = !(polygon - chord > node.tolerance);
        if (node.exact) {
            node.low = node.high = (chord + polygon) / 2;
        } else {
            const CGFloat slack = 1e-6 * (polygon + magnitude);
            node.low = chord - slack;
            node.high = polygon + slack;
        }
    }
}

// Four curves' points, coordinate by coordinate.
struct Points {
    __m256d v[8];  // x0..x3, y0..y3
};

inline Points select(__m256d mask, const Points& yes, const Points& no)
{
    Points p;
    for (int j = 0; j < 8; ++j) p.v[j] = select(mask, yes.v[j], no.v[j]);
    return p;
}

}

void splitCubicsAtLengthsInLanes(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error,
                                 std::span<Cubic> lefts, std::span<Cubic> rights)
{
    const size_t count = curves.size();
    // Each lane's split, in columns: the curve, the bisection and, while a
    // step narrows its range, the node's two parts.
    alignas(32) double curve[8][kLanes] = {}, left[8][kLanes] = {}, right[8][kLanes] = {};
    alignas(32) double t[kLanes], lower[kLanes], upper[kLanes], length[kLanes], magnitude[kLanes], tolerance[kLanes],
        steps[kLanes], narrowing[kLanes], busy[kLanes];
    size_t query[kLanes] = {};
    size_t next = 0;
    const double set = std::bit_cast<double>(~uint64_t(0));

    auto load = [](const double(&column)[8][kLanes]) {
        Points p;
        for (int j = 0; j < 8; ++j) p.v[j] = _mm256_load_pd(column[j]);
        return p;
    };
    auto store = [](double(&column)[8][kLanes], const Points& p) {
        for (int j = 0; j < 8; ++j) _mm256_store_pd(column[j], p.v[j]);
    };
    auto setColumn = [](double(&column)[8][kLanes], int k, const Cubic& c) {
        for (int j = 0; j < 4; ++j) {
            column[j][k] = c.p[j].x;
            column[4 + j][k] = c.p[j].y;
        }
    };
    // The top nodes of the curves, one set per run of queries on the same
    // curve (the lengths along one curve come together).
    std::vector<TopNodes> tops;
    size_t topOf = 0, topQuery = SIZE_MAX;
    // Starts the next plain query in lane k, its first steps taken on the
    // curve's top nodes; curves whose points are not plain take the scalar
    // path, which knows their special cases.
    auto fill = [&](int k) {
        for (; next < count; ++next) {
            const Cubic& c = curves[next];
            if (topQuery == SIZE_MAX || std::memcmp(&curves[topQuery], &c, sizeof(Cubic)) != 0) {
                const CurveFacts facts = curveFacts(c);
                if (!facts.plain) {
                    splitCubicAtLength(c, lengths[next], error, lefts[next], rights[next]);
                    continue;
                }
                topQuery = next;
                topOf = tops.size();
                tops.emplace_back();
                tops.back().magnitude = facts.magnitude;
                takeTopNodes(c, error, facts.magnitude, tops.back());
            }
            const TopNodes& top = tops[topOf];
            const CGFloat l = lengths[next];
            CGFloat tk = 0.5, lowerK = 0, upperK = 1;
            int node = 0, stepsK = 0;
            bool ended = false, narrow = false;
            // The bisection through the top nodes, as a lane would take it.
            while (node < kTopNodes) {
                const TopNode& n = top.nodes[node];
                int turn;
                if (n.exact) {
                    turn = std::fabs(l - n.low) < error ? 0 : l > n.low ? 1 : -1;
                } else if (l - n.high > error) {
                    turn = 1;
                } else if (n.low - l > error) {
                    turn = -1;
                } else if (l - n.low < error && n.high - l < error) {
                    turn = 0;
                } else {
                    narrow = true;
                    break;
                }
                if (turn == 0) {
                    lefts[next] = n.left;
                    rights[next] = n.right;
                    ended = true;
                    break;
                }
                ++stepsK;
                if (turn > 0) {
                    lowerK = tk;
                    tk = (tk + upperK) / 2;
                } else {
                    upperK = tk;
                    tk = (tk + lowerK) / 2;
                }
                node = node == 0 ? (turn > 0 ? 2 : 1) : kTopNodes;
            }
            if (ended) continue;
            setColumn(curve, k, c);
            t[k] = tk;
            lower[k] = lowerK;
            upper[k] = upperK;
            length[k] = l;
            magnitude[k] = top.magnitude;
            steps[k] = stepsK;
            narrowing[k] = 0;
            tolerance[k] = 0;
            if (narrow) {
                // The node's range cannot tell: the lane narrows it first.
                const TopNode& n = top.nodes[node];
                setColumn(left, k, n.left);
                setColumn(right, k, n.right);
                tolerance[k] = n.tolerance;
                narrowing[k] = set;
            }
            busy[k] = set;
            query[k] = next++;
            return;
        }
        t[k] = 0.5;
        length[k] = magnitude[k] = tolerance[k] = steps[k] = lower[k] = 0;
        upper[k] = 1;
        narrowing[k] = busy[k] = 0;
    };
    auto cubicAt = [](const double(&column)[8][kLanes], int k) {
        Cubic c;
        for (int j = 0; j < 4; ++j) c.p[j] = {column[j][k], column[4 + j][k]};
        return c;
    };
    for (int k = 0; k < kLanes; ++k) fill(k);

    const __m256d errors = _mm256_set1_pd(error), halfError = _mm256_set1_pd(error / 2);
    const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1), maxSteps = _mm256_set1_pd(kMaxSplitSteps);
    for (;;) {
        const __m256d active = _mm256_load_pd(busy);
        if (lanesOf(active) == 0) break;
        // A lane narrowing its range halves the node's left part; the others
        // split their curve at t.
        const __m256d halves = _mm256_load_pd(narrowing);
        const Points node = load(left);
        const Points input = select(halves, node, load(curve));
        const __m256d at = select(halves, half, _mm256_load_pd(t));
        Points first, second;
        for (int j = 0; j < 8; j += 4) halve(&input.v[j], at, &first.v[j], &second.v[j]);
        __m256d chordA, polygonA, chordB = _mm256_setzero_pd(), polygonB = _mm256_setzero_pd();
        pieces(&first.v[0], &first.v[4], chordA, polygonA);
        // The second halves' pieces matter only to a narrowing lane.
        const bool anyNarrowing = lanesOf(both(halves, active)) != 0;
        if (anyNarrowing) pieces(&second.v[0], &second.v[4], chordB, polygonB);

        const __m256d lengthV = _mm256_load_pd(length), magnitudeV = _mm256_load_pd(magnitude);
        // A node's step: the range of its left part, with the measure's own
        // floor on the error taken from the whole part.
        const __m256d floor = _mm256_mul_pd(polygonA, _mm256_set1_pd(kRelativeErrorFloor));
        const __m256d nodeTolerance = _mm256_max_pd(halfError, floor);
        const __m256d tolerances = select(halves, _mm256_load_pd(tolerance), nodeTolerance);
        __m256d low, high;
        const __m256d exact = ranges(chordA, polygonA, tolerances, magnitudeV, low, high);
        const Turns nodeTurns = select(exact, exactTurns(low, lengthV, errors), rangeTurns(low, high, lengthV, errors));
        // A narrowing step: the ranges of the left part's halves.
        __m256d lowB, highB;
        const __m256d exactB = ranges(chordB, polygonB, tolerances, magnitudeV, lowB, highB);
        const __m256d sumLow = _mm256_add_pd(low, lowB), sumHigh = _mm256_add_pd(high, highB);
        const Turns narrowTurns = select(both(exact, exactB), exactTurns(sumLow, lengthV, errors),
                                         rangeTurns(sumLow, sumHigh, lengthV, errors));
        Turns turns = select(halves, narrowTurns, nodeTurns);

        // A narrowing step that still cannot tell takes the measure itself.
        const int measuring = lanesOf(both(both(halves, turns.undecided), active));
        if (measuring) {
            alignas(32) double measured[kLanes], points[2][8][kLanes], chords[2][kLanes], polygons[2][kLanes];
            _mm256_store_pd(measured, sumLow);
            _mm256_store_pd(chords[0], chordA);
            _mm256_store_pd(polygons[0], polygonA);
            _mm256_store_pd(chords[1], chordB);
            _mm256_store_pd(polygons[1], polygonB);
            for (int j = 0; j < 8; ++j) {
                _mm256_store_pd(points[0][j], first.v[j]);
                _mm256_store_pd(points[1][j], second.v[j]);
            }
            for (int k = 0; k < kLanes; ++k)
                if (measuring & (1 << k))
                    measured[k] = measureOf(cubicAt(points[0], k), chords[0][k], polygons[0][k], tolerance[k], 1) +
                                  measureOf(cubicAt(points[1], k), chords[1][k], polygons[1][k], tolerance[k], 1);
            const __m256d measuredLanes = _mm256_castsi256_pd(_mm256_set_epi64x(
                measuring & 8 ? -1 : 0, measuring & 4 ? -1 : 0, measuring & 2 ? -1 : 0, measuring & 1 ? -1 : 0));
            turns = select(measuredLanes, exactTurns(_mm256_load_pd(measured), lengthV, errors), turns);
        }

        // Lanes whose node's range cannot tell narrow it next, keeping the
        // node's split.
        const __m256d startsNarrowing = bothNot(halves, both(turns.undecided, active));
        if (lanesOf(startsNarrowing)) {
            store(left, select(startsNarrowing, first, node));
            store(right, select(startsNarrowing, second, load(right)));
            _mm256_store_pd(tolerance, select(startsNarrowing, nodeTolerance, _mm256_load_pd(tolerance)));
        }
        _mm256_store_pd(narrowing, startsNarrowing);

        // The bisection's step.
        const __m256d tV = _mm256_load_pd(t), lowerV = _mm256_load_pd(lower), upperV = _mm256_load_pd(upper);
        const __m256d decided = bothNot(turns.undecided, active);
        const __m256d nextT = select(turns.longer, _mm256_mul_pd(_mm256_add_pd(tV, upperV), half),
                                     _mm256_mul_pd(_mm256_add_pd(tV, lowerV), half));
        const __m256d stepsV = _mm256_add_pd(_mm256_load_pd(steps), _mm256_and_pd(decided, one));
        const __m256d done = both(decided, either(either(turns.stop, _mm256_cmp_pd(nextT, tV, _CMP_EQ_OQ)),
                                                  _mm256_cmp_pd(stepsV, maxSteps, _CMP_EQ_OQ)));
        const __m256d moves = bothNot(done, decided);
        _mm256_store_pd(t, select(moves, nextT, tV));
        _mm256_store_pd(lower, select(both(moves, turns.longer), tV, lowerV));
        _mm256_store_pd(upper, select(both(moves, turns.shorter), tV, upperV));
        _mm256_store_pd(steps, stepsV);

        // Lanes that end take their split (this step's for a node's own
        // step, the kept one for a narrowing step) and the next query.
        const int ending = lanesOf(done);
        if (ending) {
            const Points endLeft = select(halves, node, first), endRight = select(halves, load(right), second);
            alignas(32) double points[2][8][kLanes];
            for (int j = 0; j < 8; ++j) {
                _mm256_store_pd(points[0][j], endLeft.v[j]);
                _mm256_store_pd(points[1][j], endRight.v[j]);
            }
            for (int k = 0; k < kLanes; ++k) {
                if (!(ending & (1 << k))) continue;
                lefts[query[k]] = cubicAt(points[0], k);
                rights[query[k]] = cubicAt(points[1], k);
                fill(k);
            }
        }
    }
}

}

#endif
