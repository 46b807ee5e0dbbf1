// Splitting many curves at lengths, eight at a time in the lanes of 256-bit
// vectors. One split is a chain of dependent steps (a de Casteljau split,
// four distances, a comparison), each waiting on the one before, so eight
// side by side keep the processor busy where one leaves it waiting.
//
// A step's turn depends only on whether the exact measure (splitCubicAtLength's
// arithmetic: single-precision distances, halving until chord and polygon
// agree) lies more than the error from the length, and almost always it lies
// far from either edge. So the lanes take the steps in single precision, on
// each curve moved to its first point, and widen every range by a bound on
// how far single precision can lie from the exact arithmetic; only a turn
// those ranges cannot tell is taken by the exact arithmetic, for that lane
// and node, and a split whose steps go deeper than single precision's t is
// made whole by splitCubicAtLength. The split returned is always the exact
// one at the t the steps arrive at, so each is the one splitCubicAtLength
// gives.
//
// The lengths on one curve (a text's glyphs on it) share the bisection's
// first levels: their nodes' ranges are taken once, side by side, and every
// length walks them before its lane takes over where they cannot tell.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AppKitExtensions/CubicMaths.h"

#if defined(__x86_64__)

// Only splitCubicsAtLengths and cubicLength call in here, and only where the
// processor has these instructions. Every function from here on is compiled
// for them; clang takes the target as an attribute, GCC as a pragma.
#include <immintrin.h>
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

namespace CubicMaths {

namespace {

// --- The exact arithmetic, one curve at a time ---

// A double rounded to single precision and widened again.
inline __m256d toFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

// straightDistance for plain points, four at a time.
inline __m256d exactDistances(__m256d ax, __m256d ay, __m256d bx, __m256d by)
{
    const __m256d dx = toFloat(_mm256_sub_pd(bx, ax)), dy = toFloat(_mm256_sub_pd(by, ay));
    return toFloat(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy))));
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
    _mm256_store_pd(d, exactDistances(_mm256_permute4x64_pd(x, from), _mm256_permute4x64_pd(y, from),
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

// The measure of a curve whose piece is known, as measure takes it.
CGFloat measureOf(const Cubic& c, CGFloat chord, CGFloat polygon, CGFloat tolerance, int depth)
{
    if (!(polygon - chord > tolerance) || depth >= kMaxCurveDepth) return (chord + polygon) / 2;
    Cubic left, right;
    halveOne(c, 0.5, left, right);
    CGFloat chordL, polygonL, chordR, polygonR;
    pieceOf(left, chordL, polygonL);
    pieceOf(right, chordR, polygonR);
    return measureOf(left, chordL, polygonL, tolerance, depth + 1) +
           measureOf(right, chordR, polygonR, tolerance, depth + 1);
}

// --- The lanes, in single precision ---

// The exact turn at the node at t: -1 shorter, 1 longer, 0 stop. The scalar
// bisection's ranges only ever tell what the measure itself tells, so the
// measure decides here at once.
int exactTurnAt(const Cubic& c, CGFloat t, CGFloat length, CGFloat error)
{
    Cubic left, right;
    halveOne(c, t, left, right);
    CGFloat chord, polygon;
    pieceOf(left, chord, polygon);
    const CGFloat tolerance = std::max(error / 2, polygon * kRelativeErrorFloor);
    const CGFloat measured = measureOf(left, chord, polygon, tolerance, 0);
    return std::fabs(length - measured) < error ? 0 : length > measured ? 1 : -1;
}

// In the lanes "near" marks single-precision arithmetic, whose results lie
// near the exact arithmetic's, within the bounds the ranges are widened by.
using Floats = __m256;
constexpr int kNearLanes = 8;
constexpr float kUnit = 0x1p-24f;  // single precision's rounding unit
// Past this many steps t has more bits than single precision holds.
constexpr int kNearSteps = 20;

inline Floats mixNear(Floats a, Floats b, Floats t)
{
    return _mm256_add_ps(_mm256_mul_ps(a, _mm256_sub_ps(_mm256_set1_ps(1), t)), _mm256_mul_ps(b, t));
}

inline void halveNear(const Floats p[4], Floats t, Floats left[4], Floats right[4])
{
    const Floats q0 = mixNear(p[0], p[1], t), q1 = mixNear(p[1], p[2], t), q2 = mixNear(p[2], p[3], t);
    const Floats r0 = mixNear(q0, q1, t), r1 = mixNear(q1, q2, t);
    const Floats s = mixNear(r0, r1, t);
    left[0] = p[0];
    left[1] = q0;
    left[2] = r0;
    left[3] = s;
    right[0] = s;
    right[1] = r1;
    right[2] = q2;
    right[3] = p[3];
}

inline Floats distanceNear(Floats ax, Floats ay, Floats bx, Floats by)
{
    const Floats dx = _mm256_sub_ps(bx, ax), dy = _mm256_sub_ps(by, ay);
    return _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
}

inline void piecesNear(const Floats x[4], const Floats y[4], Floats& chord, Floats& polygon)
{
    chord = distanceNear(x[0], y[0], x[3], y[3]);
    polygon = _mm256_add_ps(_mm256_add_ps(distanceNear(x[0], y[0], x[1], y[1]), distanceNear(x[1], y[1], x[2], y[2])),
                            distanceNear(x[2], y[2], x[3], y[3]));
}

// A lane mask of four lanes of eight, widened to double's lanes.
inline __m256d widened(__m256i mask, int half)
{
    return _mm256_castsi256_pd(
        _mm256_cvtepi32_epi64(half ? _mm256_extracti128_si256(mask, 1) : _mm256_castsi256_si128(mask)));
}

// Lane k of a column of eight, written with a whole-vector store: a vector
// load soon after narrow stores into it would wait for them to complete.
struct LaneOf {
    __m256 floats;
    __m256d doubles;
    int quarter;  // which four of eight doubles hold the lane
    explicit LaneOf(int k)
        : floats(
              _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(k))))
        , doubles(_mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_setr_epi64x(0, 1, 2, 3), _mm256_set1_epi64x(k & 3))))
        , quarter(k & ~3)
    { }
    void set(float* column, float value) const
    {
        _mm256_store_ps(column, _mm256_blendv_ps(_mm256_load_ps(column), _mm256_set1_ps(value), floats));
    }
    void set(int32_t* column, int32_t value) const
    {
        float* f = reinterpret_cast<float*>(column);
        _mm256_store_ps(f, _mm256_blendv_ps(_mm256_load_ps(f), _mm256_castsi256_ps(_mm256_set1_epi32(value)), floats));
    }
    void set(double* column, double value) const
    {
        double* four = column + quarter;
        _mm256_store_pd(four, _mm256_blendv_pd(_mm256_load_pd(four), _mm256_set1_pd(value), doubles));
    }
};

inline Floats lessThanNear(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline Floats greaterThanNear(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
inline Floats selectNear(Floats mask, Floats yes, Floats no) { return _mm256_blendv_ps(no, yes, mask); }

// The range a piece's exact measure lies in, from its near piece: points
// within pointError of the exact arithmetic's give distances within
// 2.83 pointError + 8 units of theirs (the exact arithmetic's own rounding to
// single precision included), and a polygon, three of them summed, within
// three times that; the bound counts more. Where the measure surely stops at
// the piece the range is its midpoint's; else chord to polygon with the
// measure's slack.
inline void rangeNear(Floats chord, Floats polygon, Floats pointError, Floats tolerance, Floats magnitude, Floats& low,
                      Floats& high, Floats& stops, Floats& unsure)
{
    // The tolerance itself is rounded to single precision.
    const Floats below = _mm256_mul_ps(tolerance, _mm256_set1_ps(1 - 4 * kUnit));
    const Floats above = _mm256_mul_ps(tolerance, _mm256_set1_ps(1 + 4 * kUnit));
    const Floats bound = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(9), pointError),
                                       _mm256_mul_ps(_mm256_set1_ps(16 * kUnit), _mm256_add_ps(chord, polygon)));
    const Floats gap = _mm256_sub_ps(polygon, chord), twice = _mm256_add_ps(bound, bound);
    stops = lessThanNear(_mm256_add_ps(gap, twice), below);
    unsure = _mm256_andnot_ps(stops, _mm256_cmp_ps(_mm256_sub_ps(gap, twice), above, _CMP_NGT_UQ));
    const Floats middle = _mm256_mul_ps(_mm256_add_ps(chord, polygon), _mm256_set1_ps(0.5f));
    const Floats slack =
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(1e-6f * (1 + 8 * kUnit)), _mm256_add_ps(polygon, magnitude)), twice);
    low = selectNear(stops, _mm256_sub_ps(middle, bound), _mm256_sub_ps(chord, slack));
    high = selectNear(stops, _mm256_add_ps(middle, bound), _mm256_add_ps(polygon, slack));
}

// The measure of a part in single precision, within bound of the exact
// measure: false when a piece's stop is too close to tell. The part's points
// (moved to the curve's first point) lie within pointError of the exact
// arithmetic's; each halving moves them by up to 4 units of the curve's
// scale more (halving at 1/2 rounds only the three levels' sums).
struct NearMeasure {
    float below, above, scale;  // the tolerance widened both ways; the curve's size
    float value = 0, bound = 0;
    int pieces = 0;

    // A piece's points along one axis, p0 to p3 in the vector's lanes.
    bool add(__m128 x, __m128 y, float chord, float polygon, int depth, float pointError)
    {
        const float pieceBound = 9 * pointError + 16 * kUnit * (chord + polygon);
        const float gap = polygon - chord;
        if (depth >= kMaxCurveDepth || gap + 2 * pieceBound < below) {
            value += (chord + polygon) * 0.5f;
            bound += pieceBound;
            ++pieces;
            return true;
        }
        if (!(gap - 2 * pieceBound > above)) return false;
        // Both halves at once, each axis in one vector, and their eight
        // distances in another.
        __m128 leftX, rightX, leftY, rightY;
        halve(x, leftX, rightX);
        halve(y, leftY, rightY);
        const __m256 px = _mm256_set_m128(rightX, leftX), py = _mm256_set_m128(rightY, leftY);
        // From p0, p0, p1, p2 to p3, p1, p2, p3 of each half.
        const __m256i from = _mm256_setr_epi32(0, 0, 1, 2, 4, 4, 5, 6), to = _mm256_setr_epi32(3, 1, 2, 3, 7, 5, 6, 7);
        alignas(32) float d[8];
        _mm256_store_ps(d, distanceNear(_mm256_permutevar8x32_ps(px, from), _mm256_permutevar8x32_ps(py, from),
                                        _mm256_permutevar8x32_ps(px, to), _mm256_permutevar8x32_ps(py, to)));
        const float halvedError = pointError + 4 * kUnit * scale;
        return add(leftX, leftY, d[0], d[1] + d[2] + d[3], depth + 1, halvedError) &&
               add(rightX, rightY, d[4], d[5] + d[6] + d[7], depth + 1, halvedError);
    }

    // De Casteljau at 1/2 along one axis: left p0 q0 r0 s, right s r1 q2 p3.
    static void halve(__m128 p, __m128& left, __m128& right)
    {
        const __m128 half = _mm_set1_ps(0.5f);
        auto mix = [half](__m128 a, __m128 b) { return _mm_add_ps(_mm_mul_ps(a, half), _mm_mul_ps(b, half)); };
        const __m128 q = mix(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 2, 1)));  // q0 q1 q2
        const __m128 r = mix(q, _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 2, 1)));  // r0 r1
        const __m128 s = mix(r, _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1)));  // s
        left = _mm_movelh_ps(_mm_unpacklo_ps(p, q), _mm_unpacklo_ps(r, s));
        right = _mm_blend_ps(_mm_blend_ps(_mm_blend_ps(p, q, 0b0100), r, 0b0010), s, 0b0001);
    }
};
}

CGFloat cubicLengthInLanes(const Cubic& c, CGFloat error, int depth)
{
    CGFloat chord, polygon;
    pieceOf(c, chord, polygon);
    if (depth == 0) error = std::max(error, polygon * kRelativeErrorFloor);
    return measureOf(c, chord, polygon, error, depth);
}

void cubicLengthsInLanes(std::span<const Cubic> curves, CGFloat error, std::span<CGFloat> lengths)
{
    // All the curves' measures level by level: the pieces of a level are
    // taken together, so that their distances do not wait on one another as
    // one curve's descent, piece after piece, would. Then each measure is
    // summed over its tree in the recursion's order. Pieces past the room
    // are measured by the recursion itself.
    struct Node {
        Cubic curve;
        CGFloat chord, polygon, tolerance;
        int depth, halves;
    };
    constexpr size_t kRoom = 4096;
    std::vector<Node> nodes;
    nodes.reserve(std::min(kRoom, 8 * curves.size()));
    nodes.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        Node& n = nodes[i];
        n.curve = curves[i];
        pieceOf(n.curve, n.chord, n.polygon);
        n.tolerance = std::max(error, n.polygon * kRelativeErrorFloor);
        n.depth = 0;
        n.halves = -1;
    }
    auto stops = [](const Node& n) { return !(n.polygon - n.chord > n.tolerance) || n.depth >= kMaxCurveDepth; };
    for (size_t level = 0, end = nodes.size(); level < end; level = end, end = nodes.size()) {
        for (size_t i = level; i < end && nodes.size() + 2 <= kRoom; ++i) {
            if (stops(nodes[i])) continue;
            const size_t first = nodes.size();
            nodes[i].halves = int(first);
            nodes.resize(first + 2);
            Node &n = nodes[i], &a = nodes[first], &b = nodes[first + 1];
            halveOne(n.curve, 0.5, a.curve, b.curve);
            a.tolerance = b.tolerance = n.tolerance;
            a.depth = b.depth = n.depth + 1;
            a.halves = b.halves = -1;
        }
        for (size_t i = end; i < nodes.size(); ++i) pieceOf(nodes[i].curve, nodes[i].chord, nodes[i].polygon);
    }
    auto measured = [&](auto& self, size_t i) -> CGFloat {
        const Node& n = nodes[i];
        if (stops(n)) return (n.chord + n.polygon) / 2;
        if (n.halves < 0) return measureOf(n.curve, n.chord, n.polygon, n.tolerance, n.depth);
        return self(self, size_t(n.halves)) + self(self, size_t(n.halves) + 1);
    };
    for (size_t i = 0; i < curves.size(); ++i) lengths[i] = measured(measured, i);
}

namespace {

// The first levels of a curve's bisection tree (node n's halves at 2n and
// 2n + 1, as in SplitMemo), at most this many, taken once for all lengths on
// the curve.
constexpr int kTableLevels = 4;

// Where the bisection stands at node n of depth d: t = (2 (n - 2^d) + 1)
// / 2^(d + 1), in a bracket 2^-d wide, as its halvings reach it. A walk
// ends at most one level below the table.
struct NodePlaces {
    double t[2 << kTableLevels], half[2 << kTableLevels];
    alignas(32) float nearT[2 << kTableLevels];
    constexpr NodePlaces()
        : t()
        , half()
        , nearT()
    {
        for (int node = 1; node < (2 << kTableLevels); ++node) {
            const int depth = std::bit_width(unsigned(node)) - 1;
            t[node] = double(2 * (node - (1 << depth)) + 1) / double(2 << depth);
            half[node] = 1 / double(2 << depth);
        }
        t[0] = 0.5;  // no node; measured as the root all the same
        for (int node = 0; node < (2 << kTableLevels); ++node) nearT[node] = float(t[node]);
    }
};
constexpr NodePlaces kNodePlaces{};

// The splits of many curves at lengths, eight lanes at a time. Each round of
// the bisection takes, for every busy lane, one step: halve the lane's node
// (or, while it narrows, its left part's halves) in single precision, take
// the range the exact measure lies in, and turn where the range tells;
// lanes whose range cannot tell take the turn from the exact arithmetic.
// A lane whose split ends takes the next query.
class SplitLanes {
public:
    SplitLanes(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error, std::span<Cubic> lefts,
               std::span<Cubic> rights)
        : m_curves(curves)
        , m_lengths(lengths)
        , m_lefts(lefts)
        , m_rights(rights)
        , m_error(error)
        , m_halfError(error / 2)
        , m_errors(_mm256_set1_ps(float(error)))
        , m_tolerance(_mm256_set1_ps(float(error / 2)))
    { }

    void run()
    {
        for (int k = 0; k < K; ++k) fill(k);
        while (round()) { }
    }

private:
    static constexpr int K = kNearLanes;

    // Where a length's walk down the first levels ended: at the node where
    // its split ends, or where its lane goes on.
    struct Walk {
        int32_t node;
        bool stops;
    };
    // What a lane needs of a curve, taken once for a run of lengths on it:
    // with the ranges of the first levels' nodes, in single precision, which
    // the run's lengths walk before their lanes take the rest.
    struct Prepared {
        size_t query = 0, end = 0;  // the run's first query and the one after its last
        std::vector<Walk> walks;    // the run's lengths walked down the table
        bool near = false;
        int levels = 0;
        float points[8];
        float magnitude, scale, nodeError, halvesError;
        alignas(32) float low[1 << kTableLevels] = {}, high[1 << kTableLevels] = {};
    };

    // One round's nodes: the parts halved, their pieces and the ranges
    // their measures lie in.
    struct Nodes {
        Floats active, halves;
        bool anyHalves;
        Floats first[8], second[8];
        Floats chordA, polygonA, chordB, polygonB;
        Floats low, high, stopsA, unsureA, leafOrUnsure;
        // A narrowing lane's halves apart: their ranges and stop tests.
        Floats lowA, highA, lowB, highB, stopsB, unsureB;
    };

    // The turns the ranges tell, lane by lane.
    struct Turns {
        Floats longer, shorter, stop, decided, undecided, startsNarrowing;
    };

    // The whole split made by the scalar code, for what single precision
    // cannot follow.
    void exactly(size_t i) { splitCubicAtLength(m_curves[i], m_lengths[i], m_error, m_lefts[i], m_rights[i]); }

    void prepare(size_t i)
    {
        // Queries come in order: the run on the prepared curve goes on to its end.
        if (i < m_prepared.end) return;
        const Cubic& c = m_curves[i];
        size_t run = 1;
        while (i + run < m_curves.size() && std::memcmp(&m_curves[i + run], &c, sizeof(Cubic)) == 0) ++run;
        m_prepared.query = i;
        m_prepared.end = i + run;
        const CurveFacts facts = curveFacts(c);
        CGFloat size = 0;
        for (const NSPoint& p : c.p) size = std::max({size, std::fabs(p.x - c.p[0].x), std::fabs(p.y - c.p[0].y)});
        // Single precision holds the curve and the measure's floor on the
        // error (error / 2 beyond doubt).
        m_prepared.near = facts.plain && size < 1e15 && size > 1e-15 && m_error < 1e30 &&
                          (4 * size + 1) * 4 * kRelativeErrorFloor < m_halfError;
        if (!m_prepared.near) return;
        for (int j = 0; j < 4; ++j) {
            m_prepared.points[j] = float(c.p[j].x - c.p[0].x);
            m_prepared.points[4 + j] = float(c.p[j].y - c.p[0].y);
        }
        m_prepared.magnitude = float(facts.magnitude);
        m_prepared.scale = float(size);
        // Moving to the first point and rounding (1 unit), three levels of
        // splitting at t (2 units each) and, for the halves, three more at
        // 1/2 (1 unit each), with room; and the exact arithmetic's own
        // rounding of the points.
        const double exactPoints = 32 * 0x1p-53 * facts.magnitude;
        m_prepared.nodeError = float((10 * kUnit) * size + exactPoints);
        m_prepared.halvesError = float((14 * kUnit) * size + 2 * exactPoints);
        tabulate(i);
    }

    // The ranges of the first levels' nodes of the curve of query i, eight
    // nodes to a vector: unlike a lane's steps they do not wait on one
    // another. Then every length of the run on the curve walks them, eight
    // at a time. A curve with few lengths on it gets fewer levels, as its
    // lanes would visit fewer of the nodes.
    void tabulate(size_t i)
    {
        const size_t run = m_prepared.end - i;
        m_prepared.levels = run >= 4 ? kTableLevels : kTableLevels - 1;
        Floats points[8];
        for (int j = 0; j < 8; ++j) points[j] = _mm256_set1_ps(m_prepared.points[j]);
        const Floats magnitude = _mm256_set1_ps(m_prepared.magnitude);
        const Floats pointError = _mm256_set1_ps(m_prepared.nodeError);
        for (int first = 0; first < (1 << m_prepared.levels); first += K) {
            const Floats t = _mm256_load_ps(&kNodePlaces.nearT[first]);
            Floats left[8], right[8], chord, polygon, low, high, stops, unsure;
            halveNear(&points[0], t, &left[0], &right[0]);
            halveNear(&points[4], t, &left[4], &right[4]);
            piecesNear(&left[0], &left[4], chord, polygon);
            rangeNear(chord, polygon, pointError, m_tolerance, magnitude, low, high, stops, unsure);
            _mm256_store_ps(&m_prepared.low[first], low);
            _mm256_store_ps(&m_prepared.high[first], high);
        }
        m_prepared.walks.resize(run);
        for (size_t q = 0; q < run; q += K) walkTable(i + q, std::min<size_t>(K, run - q), &m_prepared.walks[q]);
    }

    // Walks the lengths of queries first to first + count down the prepared
    // table, side by side, while its ranges tell the turns, as the lanes
    // would take them: each ends at the node where its split ends (stops)
    // or where its lane goes on.
    void walkTable(size_t first, size_t count, Walk* walks) const
    {
        // The lengths rounded to single precision, the lanes past count 0.
        const __m256i counted = _mm256_set1_epi64x(int64_t(count));
        const __m256i low = _mm256_cmpgt_epi64(counted, _mm256_setr_epi64x(0, 1, 2, 3));
        const __m256i high = _mm256_cmpgt_epi64(counted, _mm256_setr_epi64x(4, 5, 6, 7));
        const double* lengths = m_lengths.data() + first;
        const __m256d upper = count > 4 ? _mm256_maskload_pd(lengths + 4, high) : _mm256_setzero_pd();
        const Floats l = _mm256_set_m128(_mm256_cvtpd_ps(upper), _mm256_cvtpd_ps(_mm256_maskload_pd(lengths, low)));
        const Floats lowA = _mm256_load_ps(&m_prepared.low[0]), highA = _mm256_load_ps(&m_prepared.high[0]);
        const Floats lowB = _mm256_load_ps(&m_prepared.low[K]), highB = _mm256_load_ps(&m_prepared.high[K]);
        const Floats absolute = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        __m256i node = _mm256_set1_epi32(1);
        Floats walking = _mm256_castsi256_ps(_mm256_set1_epi32(-1)), stops = _mm256_setzero_ps();
        for (int level = 0; level < m_prepared.levels; ++level) {
            const Floats inB = _mm256_castsi256_ps(_mm256_cmpgt_epi32(node, _mm256_set1_epi32(K - 1)));
            const Floats low =
                selectNear(inB, _mm256_permutevar8x32_ps(lowB, node), _mm256_permutevar8x32_ps(lowA, node));
            const Floats high =
                selectNear(inB, _mm256_permutevar8x32_ps(highB, node), _mm256_permutevar8x32_ps(highA, node));
            // turnsOf's comparisons, with its room for their rounding.
            const Floats room =
                _mm256_mul_ps(_mm256_set1_ps(8 * kUnit),
                              _mm256_add_ps(_mm256_add_ps(_mm256_and_ps(absolute, l), _mm256_and_ps(absolute, high)),
                                            _mm256_add_ps(_mm256_and_ps(absolute, low), m_errors)));
            const Floats below = _mm256_sub_ps(low, room), above = _mm256_add_ps(high, room);
            const Floats longer = greaterThanNear(_mm256_sub_ps(l, above), m_errors);
            const Floats shorter = _mm256_andnot_ps(longer, greaterThanNear(_mm256_sub_ps(below, l), m_errors));
            const Floats stop = _mm256_andnot_ps(_mm256_or_ps(longer, shorter),
                                                 _mm256_and_ps(lessThanNear(_mm256_sub_ps(l, below), m_errors),
                                                               lessThanNear(_mm256_sub_ps(above, l), m_errors)));
            stops = _mm256_or_ps(stops, _mm256_and_ps(walking, stop));
            walking = _mm256_and_ps(walking, _mm256_or_ps(longer, shorter));
            // Down to 2n, or 2n + 1 when longer.
            const __m256i down = _mm256_sub_epi32(_mm256_add_epi32(node, node), _mm256_castps_si256(longer));
            node = _mm256_castps_si256(selectNear(walking, _mm256_castsi256_ps(down), _mm256_castsi256_ps(node)));
        }
        alignas(32) int32_t nodes[K];
        _mm256_store_si256(reinterpret_cast<__m256i*>(nodes), node);
        const int stopped = _mm256_movemask_ps(stops);
        for (size_t q = 0; q < count; ++q) walks[q] = {nodes[q], (stopped >> q & 1) != 0};
    }

    // Gives lane k the next query single precision can follow, splitting
    // the others on the way exactly; idles the lane when none is left.
    void fill(int k)
    {
        for (; m_next < m_curves.size(); ++m_next) {
            prepare(m_next);
            const CGFloat l = m_lengths[m_next];
            if (!m_prepared.near || !(std::fabs(l) < 1e30)) {
                exactly(m_next);
                continue;
            }
            const Walk walk = m_prepared.walks[m_next - m_prepared.query];
            const CGFloat t = kNodePlaces.t[walk.node], half = kNodePlaces.half[walk.node];
            if (walk.stops) {
                halveOne(m_curves[m_next], t, m_lefts[m_next], m_rights[m_next]);
                continue;
            }
            const LaneOf lane(k);
            for (int j = 0; j < 8; ++j) lane.set(m_curve[j], m_prepared.points[j]);
            lane.set(m_t, float(t));
            lane.set(m_exactT, t);
            lane.set(m_exactLower, t - half);
            lane.set(m_exactUpper, t + half);
            lane.set(m_length, float(l));
            lane.set(m_magnitude, m_prepared.magnitude);
            lane.set(m_scale, m_prepared.scale);
            lane.set(m_nodeError, m_prepared.nodeError);
            lane.set(m_halvesError, m_prepared.halvesError);
            lane.set(m_steps, std::bit_width(unsigned(walk.node)) - 1);
            lane.set(m_narrowing, 0);
            lane.set(m_busy, kSet);
            m_query[k] = m_next++;
            return;
        }
        const LaneOf lane(k);
        for (float* column : {m_busy, m_narrowing, m_length, m_magnitude, m_nodeError, m_halvesError})
            lane.set(column, 0);
        lane.set(m_t, 0.5f);
    }

    // One step of every busy lane; false when none is busy.
    bool round()
    {
        Nodes n;
        n.active = _mm256_load_ps(m_busy);
        if (_mm256_movemask_ps(n.active) == 0) return false;
        measureNodes(n);
        const Turns turns = turnsOf(n);
        // Turns lane by lane: 1 longer, -1 shorter, 0 stop; the exact
        // arithmetic's where the ranges could not tell.
        alignas(32) int32_t turn[K], taken[K];
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(turn),
            _mm256_castps_si256(selectNear(turns.longer, _mm256_castsi256_ps(_mm256_set1_epi32(1)),
                                           _mm256_and_ps(turns.shorter, _mm256_castsi256_ps(_mm256_set1_epi32(-1))))));
        _mm256_store_si256(reinterpret_cast<__m256i*>(taken), _mm256_castps_si256(turns.decided));
        const int exactLanes = _mm256_movemask_ps(_mm256_andnot_ps(turns.startsNarrowing, turns.undecided));
        if (exactLanes) takeUndecidedTurns(n, exactLanes, turn, taken);
        if (_mm256_movemask_ps(turns.startsNarrowing)) {
            for (int j = 0; j < 8; ++j)
                _mm256_store_ps(m_part[j], selectNear(turns.startsNarrowing, n.first[j], _mm256_load_ps(m_part[j])));
        }
        _mm256_store_ps(m_narrowing, turns.startsNarrowing);
        int deep = 0;
        const int ending = stepBisection(turn, taken, deep);
        deep &= ~ending & _mm256_movemask_ps(n.active);
        if (ending | deep) finishLanes(ending, deep);
        return true;
    }

    // Halves each lane's node at its t (a narrowing lane its left part's
    // halves at 1/2) and takes the range the node's measure lies in.
    void measureNodes(Nodes& n)
    {
        n.halves = _mm256_load_ps(m_narrowing);
        n.anyHalves = _mm256_movemask_ps(_mm256_and_ps(n.halves, n.active)) != 0;
        Floats in[8];
        for (int j = 0; j < 8; ++j)
            in[j] = n.anyHalves ? selectNear(n.halves, _mm256_load_ps(m_part[j]), _mm256_load_ps(m_curve[j]))
                                : _mm256_load_ps(m_curve[j]);
        const Floats at = selectNear(n.halves, _mm256_set1_ps(0.5f), _mm256_load_ps(m_t));
        halveNear(&in[0], at, &n.first[0], &n.second[0]);
        halveNear(&in[4], at, &n.first[4], &n.second[4]);
        n.chordB = _mm256_setzero_ps(), n.polygonB = _mm256_setzero_ps();
        piecesNear(&n.first[0], &n.first[4], n.chordA, n.polygonA);
        if (n.anyHalves) piecesNear(&n.second[0], &n.second[4], n.chordB, n.polygonB);

        const Floats magnitudeV = _mm256_load_ps(m_magnitude);
        const Floats pointError = selectNear(n.halves, _mm256_load_ps(m_halvesError), _mm256_load_ps(m_nodeError));
        rangeNear(n.chordA, n.polygonA, pointError, m_tolerance, magnitudeV, n.low, n.high, n.stopsA, n.unsureA);
        n.leafOrUnsure = _mm256_andnot_ps(n.halves, _mm256_or_ps(n.stopsA, n.unsureA));
        if (n.anyHalves) {
            rangeNear(n.chordB, n.polygonB, pointError, m_tolerance, magnitudeV, n.lowB, n.highB, n.stopsB, n.unsureB);
            n.lowA = n.low;
            n.highA = n.high;
            n.low = selectNear(n.halves, _mm256_add_ps(n.low, n.lowB), n.low);
            n.high = selectNear(n.halves, _mm256_add_ps(n.high, n.highB), n.high);
            // A narrowed step whose halves' stops are unsure goes exact
            // when it cannot tell.
            n.leafOrUnsure = _mm256_or_ps(n.leafOrUnsure, _mm256_and_ps(n.halves, _mm256_or_ps(n.unsureA, n.unsureB)));
        }
    }

    // The turns the measures' ranges tell against the lanes' lengths.
    Turns turnsOf(Floats measureLow, Floats measureHigh) const
    {
        const Floats lengthV = _mm256_load_ps(m_length);
        // Comparisons in single precision, with room for their rounding and
        // for the length's and the error's.
        const Floats room =
            _mm256_mul_ps(_mm256_set1_ps(8 * kUnit),
                          _mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.f), lengthV),
                                                      _mm256_andnot_ps(_mm256_set1_ps(-0.f), measureHigh)),
                                        _mm256_add_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.f), measureLow), m_errors)));
        const Floats low = _mm256_sub_ps(measureLow, room);
        const Floats high = _mm256_add_ps(measureHigh, room);
        Turns t;
        t.undecided = t.startsNarrowing = _mm256_setzero_ps();
        t.longer = greaterThanNear(_mm256_sub_ps(lengthV, high), m_errors);
        t.shorter = _mm256_andnot_ps(t.longer, greaterThanNear(_mm256_sub_ps(low, lengthV), m_errors));
        t.stop = _mm256_andnot_ps(_mm256_or_ps(t.longer, t.shorter),
                                  _mm256_and_ps(lessThanNear(_mm256_sub_ps(lengthV, low), m_errors),
                                                lessThanNear(_mm256_sub_ps(high, lengthV), m_errors)));
        t.decided = _mm256_or_ps(_mm256_or_ps(t.longer, t.shorter), t.stop);
        return t;
    }

    // The turns the nodes' ranges tell.
    Turns turnsOf(const Nodes& n) const
    {
        Turns t = turnsOf(n.low, n.high);
        t.decided = _mm256_and_ps(t.decided, n.active);
        t.undecided = _mm256_andnot_ps(t.decided, n.active);
        // A node that cannot tell narrows when its left part surely halves;
        // otherwise, and for a narrowed step that cannot tell, the exact
        // arithmetic takes the turn.
        t.startsNarrowing = _mm256_andnot_ps(_mm256_or_ps(n.halves, n.leafOrUnsure), t.undecided);
        return t;
    }

    // The turns of the lanes whose ranges could not tell. A narrowed step
    // takes the whole measure in single precision first: its halves' halves
    // and so on, with the bound on all of them; what that cannot tell
    // either, the exact arithmetic does.
    void takeUndecidedTurns(const Nodes& n, int exactLanes, int32_t turn[K], int32_t taken[K])
    {
        int measuring = exactLanes & _mm256_movemask_ps(n.halves);
        if (measuring) {
            const int byQuarters = quarterTurns(n, measuring, turn, taken);
            measuring &= ~byQuarters;
            exactLanes &= ~byQuarters;
        }
        alignas(32) float halvesOut[2][8][K], chords[2][K], polygons[2][K];
        if (measuring) {
            for (int j = 0; j < 8; ++j) {
                _mm256_store_ps(halvesOut[0][j], n.first[j]);
                _mm256_store_ps(halvesOut[1][j], n.second[j]);
            }
            _mm256_store_ps(chords[0], n.chordA);
            _mm256_store_ps(polygons[0], n.polygonA);
            _mm256_store_ps(chords[1], n.chordB);
            _mm256_store_ps(polygons[1], n.polygonB);
        }
        for (unsigned lanes = unsigned(exactLanes); lanes; lanes &= lanes - 1) {
            const int k = std::countr_zero(lanes);
            const LaneOf lane(k);
            lane.set(taken, -1);
            int32_t laneTurn;
            if (measuring & (1 << k)) {
                auto axis = [&](int half, int first) {
                    return _mm_setr_ps(halvesOut[half][first][k], halvesOut[half][first + 1][k],
                                       halvesOut[half][first + 2][k], halvesOut[half][first + 3][k]);
                };
                const __m128 ax = axis(0, 0), ay = axis(0, 4), bx = axis(1, 0), by = axis(1, 4);
                if (nearMeasureTurn(k, ax, ay, bx, by, chords[0][k], polygons[0][k], chords[1][k], polygons[1][k],
                                    laneTurn)) {
                    lane.set(turn, laneTurn);
                    continue;
                }
            }
            const size_t i = m_query[k];
            lane.set(turn, exactTurnAt(m_curves[i], m_exactT[k], m_lengths[i], m_error));
        }
    }

    // The turns of narrowed steps whose halves could not tell, told by the
    // halves' halves where they can: a half that stops counts as it is, one
    // that goes on as the sum of its halves' ranges. All the lanes at once,
    // as cheaply as one lane's whole measure; answers the lanes told.
    int quarterTurns(const Nodes& n, int lanes, int32_t turn[K], int32_t taken[K]) const
    {
        const Floats magnitudeV = _mm256_load_ps(m_magnitude);
        const Floats pointError = _mm256_add_ps(_mm256_load_ps(m_halvesError),
                                                _mm256_mul_ps(_mm256_set1_ps(4 * kUnit), _mm256_load_ps(m_scale)));
        const Floats half = _mm256_set1_ps(0.5f);
        Floats low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
        Floats unsure = _mm256_or_ps(n.unsureA, n.unsureB);
        for (int h = 0; h < 2; ++h) {
            const Floats* part = h ? n.second : n.first;
            Floats left[8], right[8];
            halveNear(&part[0], half, &left[0], &right[0]);
            halveNear(&part[4], half, &left[4], &right[4]);
            Floats chordL, polygonL, chordR, polygonR, lowL, highL, lowR, highR, stopsL, unsureL, stopsR, unsureR;
            piecesNear(&left[0], &left[4], chordL, polygonL);
            piecesNear(&right[0], &right[4], chordR, polygonR);
            rangeNear(chordL, polygonL, pointError, m_tolerance, magnitudeV, lowL, highL, stopsL, unsureL);
            rangeNear(chordR, polygonR, pointError, m_tolerance, magnitudeV, lowR, highR, stopsR, unsureR);
            const Floats stops = h ? n.stopsB : n.stopsA;
            low = _mm256_add_ps(low, selectNear(stops, h ? n.lowB : n.lowA, _mm256_add_ps(lowL, lowR)));
            high = _mm256_add_ps(high, selectNear(stops, h ? n.highB : n.highA, _mm256_add_ps(highL, highR)));
            unsure = _mm256_or_ps(unsure, _mm256_andnot_ps(stops, _mm256_or_ps(unsureL, unsureR)));
        }
        const Turns t = turnsOf(low, high);
        const int told = lanes & _mm256_movemask_ps(_mm256_andnot_ps(unsure, t.decided));
        if (!told) return 0;
        const Floats toldLanes = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
            _mm256_and_si256(_mm256_set1_epi32(told), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
            _mm256_setzero_si256()));
        const Floats turns = selectNear(t.longer, _mm256_castsi256_ps(_mm256_set1_epi32(1)),
                                        _mm256_and_ps(t.shorter, _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
        float* turnColumn = reinterpret_cast<float*>(turn);
        float* takenColumn = reinterpret_cast<float*>(taken);
        _mm256_store_ps(turnColumn, selectNear(toldLanes, turns, _mm256_load_ps(turnColumn)));
        _mm256_store_ps(takenColumn, _mm256_or_ps(toldLanes, _mm256_load_ps(takenColumn)));
        return told;
    }

    // Lane k's turn from its left part's whole measure in single precision,
    // from its two halves; false when the measure cannot tell.
    bool nearMeasureTurn(int k, __m128 ax, __m128 ay, __m128 bx, __m128 by, float chordA, float polygonA, float chordB,
                         float polygonB, int32_t& turn) const
    {
        const float halfErrorNear = float(m_halfError);
        NearMeasure m{halfErrorNear * (1 - 4 * kUnit), halfErrorNear * (1 + 4 * kUnit), m_scale[k]};
        if (!m.add(ax, ay, chordA, polygonA, 1, m_halvesError[k]) ||
            !m.add(bx, by, chordB, polygonB, 1, m_halvesError[k]))
            return false;
        // The sums' own rounding, and the comparisons'.
        const float bound = m.bound + (m.pieces + 4) * kUnit * m.value +
                            8 * kUnit * (std::fabs(m_length[k]) + m.value + float(m_error));
        const float l = m_length[k], e = float(m_error);
        if (l - (m.value + bound) > e) {
            turn = 1;
            return true;
        }
        if ((m.value - bound) - l > e) {
            turn = -1;
            return true;
        }
        if (l - (m.value - bound) < e && (m.value + bound) - l < e) {
            turn = 0;
            return true;
        }
        return false;
    }

    // The bisection's step in double, four lanes at a time, so that the
    // split is made at the exact t; single precision's t follows it. Answers
    // the lanes whose split ends, and in deep those whose steps went deeper
    // than single precision's t.
    int stepBisection(const int32_t turn[K], const int32_t taken[K], int& deep)
    {
        const __m256i turns = _mm256_load_si256(reinterpret_cast<const __m256i*>(turn));
        const __m256i takenLanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(taken));
        __m256i stepsV = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(m_steps)), takenLanes);
        _mm256_store_si256(reinterpret_cast<__m256i*>(m_steps), stepsV);
        const __m256i longerI = _mm256_and_si256(takenLanes, _mm256_cmpgt_epi32(turns, _mm256_setzero_si256()));
        const __m256i shorterI = _mm256_and_si256(takenLanes, _mm256_cmpgt_epi32(_mm256_setzero_si256(), turns));
        const __m256i stopI = _mm256_andnot_si256(_mm256_or_si256(longerI, shorterI), takenLanes);
        int ending = 0;
        __m128 nearT[2];
        for (int h = 0; h < 2; ++h) {
            double* tH = m_exactT + 4 * h;
            double* lowerH = m_exactLower + 4 * h;
            double* upperH = m_exactUpper + 4 * h;
            const __m256d tD = _mm256_load_pd(tH), lowerD = _mm256_load_pd(lowerH), upperD = _mm256_load_pd(upperH);
            const __m256d longerD = widened(longerI, h), shorterD = widened(shorterI, h), stopD = widened(stopI, h);
            const __m256d takenD = widened(takenLanes, h);
            const __m256d half = _mm256_set1_pd(0.5);
            const __m256d nextT = _mm256_blendv_pd(_mm256_mul_pd(_mm256_add_pd(tD, lowerD), half),
                                                   _mm256_mul_pd(_mm256_add_pd(tD, upperD), half), longerD);
            const __m256d done = _mm256_and_pd(takenD, _mm256_or_pd(stopD, _mm256_cmp_pd(nextT, tD, _CMP_EQ_OQ)));
            const __m256d moves = _mm256_andnot_pd(done, takenD);
            const __m256d newT = _mm256_blendv_pd(tD, nextT, moves);
            _mm256_store_pd(tH, newT);
            _mm256_store_pd(lowerH, _mm256_blendv_pd(lowerD, tD, _mm256_and_pd(moves, longerD)));
            _mm256_store_pd(upperH, _mm256_blendv_pd(upperD, tD, _mm256_and_pd(moves, shorterD)));
            nearT[h] = _mm256_cvtpd_ps(newT);
            ending |= _mm256_movemask_pd(done) << (4 * h);
        }
        _mm256_store_ps(m_t, _mm256_set_m128(nearT[1], nearT[0]));
        deep = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(stepsV, _mm256_set1_epi32(kNearSteps - 1))));
        return ending;
    }

    // Splits what the ending lanes found at their exact t, and what went
    // too deep by the scalar code, and gives those lanes their next queries.
    void finishLanes(int ending, int deep)
    {
        for (unsigned lanes = unsigned(ending | deep); lanes; lanes &= lanes - 1) {
            const int k = std::countr_zero(lanes);
            const size_t i = m_query[k];
            if (ending & (1 << k)) halveOne(m_curves[i], m_exactT[k], m_lefts[i], m_rights[i]);
            else exactly(i);
            fill(k);
        }
    }

    static constexpr float kSet = std::bit_cast<float>(~uint32_t(0));

    std::span<const Cubic> m_curves;
    std::span<const CGFloat> m_lengths;
    std::span<Cubic> m_lefts, m_rights;
    const CGFloat m_error, m_halfError;
    const Floats m_errors, m_tolerance;
    // Each lane's split, in columns: the curve moved to its first point and
    // the node's left part while a step narrows, in single precision; the
    // bisection; the bound on how far the lane's points lie from the exact
    // arithmetic's after one split (and a second, narrowing one).
    alignas(32) float m_curve[8][K] = {}, m_part[8][K] = {};
    alignas(32) float m_t[K], m_length[K], m_magnitude[K], m_scale[K], m_nodeError[K], m_halvesError[K],
        m_narrowing[K], m_busy[K];
    alignas(32) double m_exactT[K], m_exactLower[K], m_exactUpper[K];
    alignas(32) int32_t m_steps[K] = {};
    size_t m_query[K] = {};
    size_t m_next = 0;
    Prepared m_prepared;
};

}

void splitCubicsAtLengthsInLanes(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error,
                                 std::span<Cubic> lefts, std::span<Cubic> rights)
{
    SplitLanes(curves, lengths, error, lefts, rights).run();
}

}

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
