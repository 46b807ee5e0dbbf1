// Measuring and splitting cubic Bezier curves: the arithmetic under path
// lengths, trimming and text along paths.
#pragma once

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "Foundation/NSGeometry.h"

namespace CubicMaths {

struct Cubic {
    NSPoint p[4];
};

// The measure halves no deeper: deeper halvings cannot change a length
// measured in single precision. Its error is at least this fraction of the
// curve's control polygon, what doubles can tell.
constexpr int kMaxCurveDepth = 24;
constexpr CGFloat kRelativeErrorFloor = 1e-12;

// Straight distances in single precision, widened. NaN coordinates measure
// 0, so that a length is always a number. The arithmetic is hypotf's (the
// squares of floats are exact in double, one rounding to float), inline:
// measuring curves takes millions of these.
inline CGFloat straightDistance(NSPoint a, NSPoint b)
{
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    if (std::isinf(dx) || std::isinf(dy)) return HUGE_VAL;
    const CGFloat d = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
    return std::isnan(d) ? 0 : d;
}

// The two halves of a curve split at parameter t.
void splitCubic(const Cubic& c, CGFloat t, Cubic& left, Cubic& right);

// The curve's length within error, by halving; depth counts the halvings so far.
CGFloat cubicLength(const Cubic& c, CGFloat error, int depth);
// cubicLength(curve, error, 0) of each curve, the curves' pieces taken
// together where the processor allows.
void cubicLengths(std::span<const Cubic> curves, CGFloat error, std::span<CGFloat> lengths);

// What splitting needs to know of a curve's points (and so of its parts'):
// how far out they lie, whether all are finite and whether they are near
// enough for the plain arithmetic.
struct CurveFacts {
    CGFloat magnitude = 0;
    bool bounded = true, plain = true;
};
CurveFacts curveFacts(const Cubic& c);

// What splits of one curve at several lengths learn about its left parts:
// for each split position of the first levels of the bisection (a binary
// tree of dyadic t, the root 1 at t = 0.5, node n's halves at 2n and 2n + 1),
// the range its left part's measure lies in, narrowed step by step until it
// is the measure. forget() starts on another curve.
class SplitMemo {
public:
    struct Entry {
        CGFloat low = 0, high = 0;
        CGFloat tolerance = 0;  // the error the measure halves to
        int depth = 0;          // the halvings the range was taken from
        bool exact = false;     // low == high is the measure
        unsigned generation = 0;
    };
    static constexpr size_t kNodes = 1 << 10;

    // The node's entry when it is kept and known; nullptr when it is not.
    Entry* known(size_t node)
    {
        if (node >= kNodes) return nullptr;
        if (m_entries.empty()) m_entries.resize(kNodes);
        Entry& e = m_entries[node];
        return e.generation == m_generation ? &e : nullptr;
    }
    // A slot for the node's entry, kept when the node is in the tree's first
    // levels.
    Entry& slot(size_t node, Entry& scratch)
    {
        if (node >= kNodes) return scratch;
        if (m_entries.empty()) m_entries.resize(kNodes);
        m_entries[node].generation = m_generation;
        return m_entries[node];
    }
    // The curve's facts, taken once per curve.
    const CurveFacts& factsOf(const Cubic& c)
    {
        if (!m_factsKnown) m_facts = curveFacts(c);
        m_factsKnown = true;
        return m_facts;
    }
    void forget()
    {
        m_factsKnown = false;
        if (++m_generation != 0) return;
        // Round the clock: no stale entry may look current.
        m_entries.assign(m_entries.size(), Entry{});
        m_generation = 1;
    }

private:
    std::vector<Entry> m_entries;
    unsigned m_generation = 1;
    CurveFacts m_facts;
    bool m_factsKnown = false;
};

// Splits a curve where its left part measures length within error; memo, when
// given, keeps what the split learns of this one curve for later splits.
void splitCubicAtLength(const Cubic& c, CGFloat length, CGFloat error, Cubic& left, Cubic& right,
                        SplitMemo* memo = nullptr);

// splitCubicAtLength for each curve at its length, the same splits, several
// curves side by side.
void splitCubicsAtLengths(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error,
                          std::span<Cubic> lefts, std::span<Cubic> rights);
// Its form for x86-64 processors with 256-bit vectors (AVX2), four curves at
// a time; splitCubicsAtLengths calls it where the processor has them.
void splitCubicsAtLengthsInLanes(std::span<const Cubic> curves, std::span<const CGFloat> lengths, CGFloat error,
                                 std::span<Cubic> lefts, std::span<Cubic> rights);
// cubicLength for a plain curve, its four distances at a time (AVX2).
CGFloat cubicLengthInLanes(const Cubic& c, CGFloat error, int depth);
// cubicLength(curve, error, 0) for each of several plain curves, their
// pieces level by level (AVX2).
void cubicLengthsInLanes(std::span<const Cubic> curves, CGFloat error, std::span<CGFloat> lengths);

}
