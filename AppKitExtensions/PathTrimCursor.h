#pragma once
// Where NSBezierPathAppKitExt::bezierPathByTrimmingFromLength(path, d) (default
// error) starts and the slope of its first segment (slopeStartingPath), for
// ascending d, in one walk along the path instead of one per distance. Text
// along a path places its glyphs with it.
#include <memory>
#include <span>
#include <vector>

#include "AppKit/NSBezierPath.h"
#include "AppKitExtensions/CubicMaths.h"

struct PathElementLengths;

class PathTrimCursor {
public:
    explicit PathTrimCursor(const Ref<NSBezierPath>& path);
    // Distances must not decrease. False when nothing of the path is left
    // beyond the distance.
    bool startAt(CGFloat distance, NSPoint& point, CGFloat& slope);
    // startAt for each of several distances, in order, the curves they fall
    // on split side by side.
    struct Start {
        NSPoint point{};
        CGFloat slope = 0;
        bool onPath = false;
    };
    void startAtEach(std::span<const CGFloat> distances, std::span<Start> starts);
    // Whether the path's length (as NSBezierPathAppKitExt::length measures it) exceeds the
    // distance by wanted or more; measures only as far ahead as it must.
    bool leavesAtLeast(CGFloat distance, CGFloat wanted);

private:
    // The length of the element at index, which starts at current.
    CGFloat elementLength(size_t index, NSPoint current, NSPoint start);

    Ref<NSBezierPath> m_path;
    // The whole path's lengths, when they were measured already (the text's
    // container is as wide as the path); else they are measured ahead.
    std::shared_ptr<const PathElementLengths> m_measured;
    size_t m_index = 0;            // the element the walk stands at
    CGFloat m_walked = 0;          // the length before it
    CGFloat m_elementLength = -1;  // its length, once measured
    // Lengths measured ahead of the walk, by element (-1: not yet).
    std::vector<CGFloat> m_lengthsAhead;
    // The curves elementLength measures together, kept between calls.
    struct CurvesAhead {
        std::vector<CubicMaths::Cubic> curves;
        std::vector<size_t> indexes;
        std::vector<CGFloat> lengths;
    } m_ahead;
    // The curve splits startAtEach gathers, kept between calls.
    struct CurveSplits {
        std::vector<CubicMaths::Cubic> curves, lefts, rights;
        std::vector<CGFloat> lengths;
        std::vector<size_t> starts;
    } m_splits;
    NSPoint m_current{}, m_start{};
};
