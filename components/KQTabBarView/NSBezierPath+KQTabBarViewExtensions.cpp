/*
 * Builds tab outlines as Bezier paths. Each public function draws a raw card or rounded-rectangle
 * path from a rectangle, a radius and a cap mask, then passes it to flippedIfAsked. That function
 * mirrors the finished path within its own bounds when the flip bit is set. Because the flip comes
 * after construction, it moves the rounded corners from the top edge (y) to the bottom edge.
 */
#include "KQTabBarView/NSBezierPath+KQTabBarViewExtensions.h"

#include "KQTabBarView/NSAffineTransform+KQTabBarViewExtensions.h"

namespace NSBezierPathKQTabBarViewExt {
namespace {

// Starts at the bottom-left (y + h) when a left cap or fill is asked, so the left side is part of
// the path. With neither, it starts at the top-left corner and the left side is left out. The path
// is never closed, so the bottom edge is never drawn.
Ref<NSBezierPath> cardPath(const NSRect& r, CGFloat radius, NSUInteger m)
{
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    auto path = NSBezierPath::bezierPath();
    if (m & KQBezierPathLeftCap) {
        path->moveToPoint(NSMakePoint(x, y + h));
        // The arc's tangents are the left side and the top edge, so the corner at (x, y) is
        // rounded with the given radius and the path ends on the top edge.
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x, y), NSMakePoint(x + w / 2, y), radius);
    } else if (m & KQBezierPathFill) {
        path->moveToPoint(NSMakePoint(x, y + h));
        path->lineToPoint(NSMakePoint(x, y));
    } else {
        path->moveToPoint(NSMakePoint(x, y));
    }
    if (m & KQBezierPathRightCap) {
        // Tangents are the top edge and the right side; the line after it runs down to the
        // bottom-right corner.
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x + w, y), NSMakePoint(x + w, y + h), radius);
        path->lineToPoint(NSMakePoint(x + w, y + h));
    } else {
        path->lineToPoint(NSMakePoint(x + w, y));
        // Without fill, the uncapped right side ends at the top-right corner, so a stroke leaves
        // that side out.
        if (m & KQBezierPathFill) path->lineToPoint(NSMakePoint(x + w, y + h));
    }
    return path;
}

// Starts at the midpoint of the bottom edge and goes round left side, top edge and right side back
// to it, so both caps can be built symmetrically from the half-widths.
Ref<NSBezierPath> roundedRectPath(const NSRect& r, CGFloat radius, NSUInteger m)
{
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const bool fill = m & KQBezierPathFill;
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint(NSMakePoint(x + w / 2, y + h));
    if (m & KQBezierPathLeftCap) {
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x, y + h), NSMakePoint(x, y), radius);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x, y), NSMakePoint(x + w / 2, y), radius);
        path->lineToPoint(NSMakePoint(x + w / 2, y));
    } else {
        path->lineToPoint(NSMakePoint(x, y + h));
        // Without fill, the uncapped side is skipped by a move rather than a line, so a stroke
        // leaves it out while the top and bottom edges still reach its corners.
        if (fill) path->lineToPoint(NSMakePoint(x, y));
        else path->moveToPoint(NSMakePoint(x, y));
        path->lineToPoint(NSMakePoint(x + w / 2, y));
    }
    if (m & KQBezierPathRightCap) {
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x + w, y), NSMakePoint(x + w, y + h), radius);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x + w, y + h), NSMakePoint(x + w / 2, y + h), radius);
    } else {
        path->lineToPoint(NSMakePoint(x + w, y));
        if (fill) path->lineToPoint(NSMakePoint(x + w, y + h));
        else path->moveToPoint(NSMakePoint(x + w, y + h));
        path->lineToPoint(NSMakePoint(x + w / 2, y + h));
    }
    path->closePath();
    return path;
}

// Mirrors in place about the path's own bounds, so the shape keeps its position but turns upside
// down; e.g. bounds with y 10 and height 20 map y 10 to 2*10+20-10 = 30.
Ref<NSBezierPath> flippedIfAsked(const Ref<NSBezierPath>& path, NSUInteger m)
{
    if (m & KQBezierPathFlip)
        path->transformUsingAffineTransform(
            NSAffineTransformKQTabBarViewExt::kq_flipVertical(NSAffineTransform::transform(), path->bounds()));
    return path;
}

}  // namespace

Ref<NSBezierPath> bezierPathWithCardInRect(const NSRect& rect, CGFloat radius, NSUInteger capMask)
{
    return flippedIfAsked(cardPath(rect, radius, capMask), capMask);
}

Ref<NSBezierPath> bezierPathWithRoundedRect(const NSRect& rect, CGFloat radius, NSUInteger capMask)
{
    return flippedIfAsked(roundedRectPath(rect, radius, capMask), capMask);
}

}  // namespace NSBezierPathExt
