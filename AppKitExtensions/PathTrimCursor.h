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
    // distance by wanted or more.
    bool leavesAtLeast(CGFloat distance, CGFloat wanted);

private:
    Ref<NSBezierPath> m_path;
    // The path's lengths by element, as length() measures them: the text's
    // container took them already, as wide as the path.
    std::shared_ptr<const PathElementLengths> m_lengths;
    size_t m_index = 0;    // the element the walk stands at
    CGFloat m_walked = 0;  // the length before it
    // The curve splits startAtEach gathers, kept between calls.
    struct CurveSplits {
        std::vector<CubicMaths::Cubic> curves, lefts, rights;
        std::vector<CGFloat> lengths;
        std::vector<size_t> starts;
    } m_splits;
    NSPoint m_current{}, m_start{};
};
