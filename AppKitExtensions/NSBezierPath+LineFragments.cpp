// Crossings of a path with horizontal lines, and the rectangles of text
// lines inside a shape built on them.
#include <algorithm>
#include <cmath>

#include "AppKitExtensions/NSBezierPath+Text.ZAKAppKitExtensions.h"
#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSValue.h"
#include "FoundationExtensions/NSGeometry+KQFoundationExtensions.h"

namespace NSBezierPathAppKitExt {

namespace {

// Unwraps the NSValue points answered by intersectingPointsWithHorizontalLineAtY into plain
// points. A nil answer, which covers a y outside the bounds or no paired crossings, gives an empty
// vector.
std::vector<NSPoint> crossings(const Ref<NSBezierPath>& path, CGFloat y)
{
    std::vector<NSPoint> found;
    auto points = intersectingPointsWithHorizontalLineAtY(path, y);
    for (NSUInteger i = 0; points && i < points->count(); ++i)
        found.push_back(static_ref_cast<NSValue>(points->objectAtIndex(i))->pointValue());
    return found;
}

}

// The path is flattened with tolerance 5, so only move-to, line-to and close-path remain. Each
// segment is intersected with a horizontal segment reaching two units past the bounds on each
// side. The crossings are then sorted by x so that they pair up as entry and exit.
Ref<NSArray> intersectingPointsWithHorizontalLineAtY(const Ref<NSBezierPath>& path, CGFloat y)
{
    // Any y is accepted: shapes below the origin have crossings too.
    if (!path || path->isEmpty() || !std::isfinite(y)) return nullptr;
    NSRect bounds = path->bounds();
    if (y < NSMinY(bounds) || y > NSMaxY(bounds)) return nullptr;
    // The area is one unit larger all round, so crossings lying exactly on the bounds' edges still
    // pass NSPointInRect.
    NSRect area = NSInsetRect(bounds, -1, -1);
    NSPoint left = NSMakePoint(NSMinX(area) - 1, y), right = NSMakePoint(NSMaxX(area) + 1, y);
    auto flat = path->bezierPathByFlatteningPathWithTolerance(5.0);
    std::vector<NSPoint> found;
    // last is the previous on-path point and start is the current subpath's move-to, which lets a
    // close-path be tested as the segment back to the start.
    NSPoint last = NSZeroPoint, start = NSZeroPoint;
    for (NSInteger i = 0; i < flat->elementCount(); ++i) {
        NSPoint p[3] = {};
        NSBezierPathElement type = flat->elementAtIndex(i, p);
        if (type == NSMoveToBezierPathElement) {
            last = start = p[0];
            continue;
        }
        NSPoint point = type == NSClosePathBezierPathElement ? start : p[0];
        NSPoint hit = KQIntersectionOfLineSegments(point, last, left, right);
        if (!NSEqualPoints(hit, KQNoIntersectionPoint) && NSPointInRect(hit, area)) found.push_back(hit);
        last = point;
    }
    std::stable_sort(found.begin(), found.end(), [](NSPoint a, NSPoint b) { return a.x < b.x; });
    // An odd count drops the rightmost crossing so the rest pair up; crossings at x = 2, 5 and 9
    // keep only 2 and 5.
    if (found.size() % 2 == 1) found.pop_back();
    if (found.empty()) return nullptr;
    auto values = NSMutableArray::array();
    for (NSPoint p : found) values->addObject(NSValue::valueWithPoint(p));
    return values;
}

// A height of 50 with lineHeight 12 gives floor(4.17) + 1 = 5, so i runs from 1 to 4 and there are
// four bands. Each band pairs the crossings at its lower edge (upper) with those at its top edge y
// (lower). A rectangle is kept only if its four corners, inset by 1, all lie inside the path.
Ref<NSArray> lineFragmentRectsForFixedLineheight(const Ref<NSBezierPath>& path, CGFloat lineHeight)
{
    NSCAssert(lineHeight > 0, "lineheight must be positive and greater than 0");
    auto rects = NSMutableArray::array();
    if (!path || path->isEmpty()) return rects;
    NSRect bounds = path->bounds();
    double lines = std::floor(bounds.size.height / lineHeight) + 1;
    // A zero lineHeight, when the assertion is compiled out, makes lines infinite, and this check
    // answers the empty array.
    if (!std::isfinite(lines)) return rects;
    // Line 0 lies just inside the bottom edge.
    std::vector<NSPoint> upper = crossings(path, NSMinY(bounds) + 1);
    CGFloat top = NSMinY(bounds);
    for (double i = 1; i < lines; ++i) {
        CGFloat y = NSMinY(bounds) + i * lineHeight;
        std::vector<NSPoint> lower = crossings(path, y);
        if (lower.empty() || upper.empty()) {
            // Nothing to pair: no rectangle in this band.
            if (!lower.empty()) upper = lower;
            top = y;
            continue;
        }
        // Indices wrap modulo each vector's size, so unequal counts reuse the shorter side. With 2
        // upper and 4 lower crossings, the single upper pair is matched against both lower pairs.
        size_t m = std::max(upper.size(), lower.size());
        CGFloat leftEdge = 0;
        for (size_t j = 0; j < m; ++j) {
            CGFloat a = upper[j % upper.size()].x, c = lower[j % lower.size()].x;
            if (j % 2 == 0) {
                // Even j is an entry: the larger x of the two lines keeps the rectangle inside
                // both.
                leftEdge = std::max(a, c);
                continue;
            }
            // The right edge is the smaller exit x. When it falls left of leftEdge the width is
            // negative, and normalising flips the rectangle.
            NSRect rect = KQNormalizedRect(NSMakeRect(leftEdge, top, std::min(a, c) - leftEdge, lineHeight));
            NSRect inside = NSInsetRect(rect, 1, 1);
            if (path->containsPoint(inside.origin) && path->containsPoint({NSMaxX(inside), NSMinY(inside)}) &&
                path->containsPoint({NSMinX(inside), NSMaxY(inside)}) &&
                path->containsPoint({NSMaxX(inside), NSMaxY(inside)}))
                rects->addObject(NSValue::valueWithRect(rect));
        }
        // This band's top line becomes the next band's bottom line.
        upper = lower;
        top = y;
    }
    return rects;
}

NSRect lineFragmentRectForProposedRect(const Ref<NSBezierPath>& path, const NSRect& proposed, NSRect* remaining,
                                       CGFloat datumOffset)
{
    CGFloat f = datumOffset < -0.5 ? 0 : std::min(datumOffset, 0.5) + 0.5;
    std::vector<NSPoint> found = crossings(path, proposed.origin.y + f * proposed.size.height);
    for (size_t i = 0; i + 1 < found.size(); i += 2) {
        CGFloat entry = found[i].x, exit = found[i + 1].x;
        // The negated comparison also skips a NaN entry.
        if (!(entry >= proposed.origin.x)) continue;
        if (remaining) *remaining = NSMakeRect(exit, proposed.origin.y, proposed.size.width, proposed.size.height);
        return NSMakeRect(entry, proposed.origin.y, exit - entry, proposed.size.height);
    }
    if (remaining) *remaining = NSZeroRect;
    return NSZeroRect;
}

}
