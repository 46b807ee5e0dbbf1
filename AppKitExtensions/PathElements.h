#pragma once
// Small helpers over a path's elements shared by the path measures and the
// trim cursor: reading the elements, the usable error, slopes, points along a
// segment, a curve's cubic and where an element leaves the current point.
#include <cmath>
#include <vector>

#include "AppKit/NSBezierPath.h"
#include "AppKitExtensions/CubicMaths.h"
#include "FoundationExtensions/NSGeometry+KQFoundationExtensions.h"

namespace PathElements {

using Elements = std::vector<CGPathElement>;

inline const Elements& elementsOf(const Ref<NSBezierPath>& path) { return path->elements().elements; }

// An error of 0 or less cannot be met; 0 measures until single precision no
// longer tells the chord from the control polygon.
inline CGFloat usableError(CGFloat error) { return error > 0 ? error : 0; }

// Angles from NaN coordinates have no direction; they answer 0.
inline CGFloat slopeBetween(NSPoint from, NSPoint to)
{
    CGFloat angle = KQAngleBetweenPoints(from, to);
    return std::isnan(angle) ? 0 : angle;
}

// The point at fraction t of the way from a to b, exactly a or b at the ends
// (so that a huge segment does not turn into inf x 0).
inline NSPoint pointAlong(NSPoint a, NSPoint b, CGFloat t)
{
    if (!(t > 0)) return a;
    if (t >= 1) return b;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

inline CubicMaths::Cubic cubicFrom(NSPoint start, const CGPathElement& e)
{
    return {{start, e.points[0], e.points[1], e.points[2]}};
}

// The start of the subpath that element index belongs to.
inline NSPoint subpathStart(const Elements& elements, size_t index)
{
    for (size_t i = index + 1; i-- > 0;)
        if (elements[i].kind == CGPathElementKind::MoveTo) return elements[i].points[0];
    return NSZeroPoint;
}

// Where the element leaves the current point; a close-path leaves it at the
// subpath's start.
inline NSPoint endPointOf(const Elements& elements, size_t index)
{
    const CGPathElement& e = elements[index];
    switch (e.kind) {
    case CGPathElementKind::CurveTo: return e.points[2];
    case CGPathElementKind::Close: return subpathStart(elements, index);
    default: return e.points[0];
    }
}

}
