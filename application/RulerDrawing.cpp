/*
 * Shared drawing helpers for the ruler views: text attributes, solid red marker images, image and
 * text drawing, whole-or-nothing scale labels, white-backed pointer readouts, a rectangle overlap
 * test, the background fill and outline, and the program icon. Nothing is kept between calls, so
 * each call to the attribute and image makers builds a new object, and callers that draw often
 * keep the result. Every drawing call paints into the current graphics context, so it belongs
 * inside a view's drawRect or an image's drawing handler.
 */
#include "RulerDrawing.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"

namespace RulerDrawing {
Ref<NSDictionary> smallAttributes()
{
    return NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::systemFontOfSize(10)}});
}

Ref<NSDictionary> markerAttributes()
{
    return NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::boldSystemFontOfSize(9)},
                                                {NSForegroundColorAttributeName, NSColor::redColor()}});
}

// The whole image is filled red, so a 1-point-wide size gives a single marker line.
Ref<NSImage> redImage(NSSize size)
{
    return NSImage::imageWithSize(size, false, [](NSRect rect) {
        NSColor::redColor()->setFill();
        NSBezierPath::fillRect(rect);
        return true;
    });
}

void drawImage(const Ref<NSImage>& image, NSPoint point)
{
    // A null image draws nothing, so a missing named image leaves a gap instead of failing.
    if (image) NSImageAppKitExt::drawAtPoint(image, point, NSCompositeSourceOver);
}

void drawText(const Ref<NSString>& text, NSPoint point, const Ref<NSDictionary>& attributes)
{
    NSStringExt::drawAtPoint(text, point, attributes);
}

void drawText(const Ref<NSString>& text, const NSRect& rect, const Ref<NSDictionary>& attributes)
{
    NSStringExt::drawInRect(text, rect, attributes);
}

void drawLabel(const Ref<NSString>& text, NSPoint point, const Ref<NSDictionary>& attributes, const NSRect& bounds)
{
    const NSSize size = NSStringExt::sizeWithAttributes(text, attributes);
    // Only the horizontal extent is checked: with bounds 0 to 300, a label at x 302 and 20 wide
    // ends at 322 and is skipped.
    if (point.x + size.width > NSMaxX(bounds) || point.x < NSMinX(bounds)) return;
    NSStringExt::drawAtPoint(text, point, attributes);
}

void drawLabel(const Ref<NSString>& text, const NSRect& rect, const Ref<NSDictionary>& attributes, const NSRect& bounds)
{
    // The width is held to the rectangle's and the height left practically unlimited, so the
    // measured height counts every wrapped line (one character a line in an 8-point-wide
    // rectangle).
    const NSRect used = NSStringExt::boundingRectWithSize(text, NSMakeSize(rect.size.width, 1e6),
                                                          NSStringDrawingUsesLineFragmentOrigin, attributes);
    // The text's span runs from NSMaxY(rect) down by its measured height, and the label is dropped
    // if that span leaves the bounds vertically. For example, a rectangle with NSMaxY -50 is
    // always dropped against bounds starting at 0.
    if (NSMaxY(rect) - used.size.height < NSMinY(bounds) || NSMaxY(rect) > NSMaxY(bounds)) return;
    NSStringExt::drawInRect(text, rect, attributes);
}

void drawReadout(const Ref<NSString>& text, NSPoint point, const Ref<NSDictionary>& attributes)
{
    const NSSize size = NSStringExt::sizeWithAttributes(text, attributes);
    NSColor::whiteColor()->setFill();
    // The backing is rounded up and one point wider: text 23.4 by 12.1 gets a 25 by 13 backing.
    NSBezierPath::fillRect(NSMakeRect(point.x, point.y, std::ceil(size.width) + 1, std::ceil(size.height)));
    NSStringExt::drawAtPoint(text, point, attributes);
}

void drawReadout(const Ref<NSString>& text, const NSRect& rect, const Ref<NSDictionary>& attributes)
{
    const NSRect used = NSStringExt::boundingRectWithSize(text, NSMakeSize(rect.size.width, 1e6),
                                                          NSStringDrawingUsesLineFragmentOrigin, attributes);
    // Capping at the rectangle's height keeps the backing inside the rectangle even when the text
    // wraps to more lines than fit.
    const CGFloat height = std::min(std::ceil(used.size.height), rect.size.height);
    NSColor::whiteColor()->setFill();
    NSBezierPath::fillRect(NSMakeRect(rect.origin.x, NSMaxY(rect) - height, rect.size.width, height));
    NSStringExt::drawInRect(text, rect, attributes);
}

bool touches(const NSRect& a, const NSRect& b)
{
    // The inequalities are strict, so rectangles that only share an edge do not touch: x 0 to 10
    // and x 10 to 20 give 10 < 10, which is false.
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

void fillWhiteAndStroke(const NSRect& bounds, bool fill)
{
    // One call either fills or outlines, never both. A view calls it with true before drawing its
    // scale and with false after, so the outline lies over the scale.
    if (fill) {
        NSColor::whiteColor()->setFill();
        NSBezierPath::fillRect(bounds);
        return;
    }
    NSColor::blackColor()->setStroke();
    auto outline = NSBezierPath::bezierPathWithRect(bounds);
    // A 1-point stroke is centred on the bounds' edge, so half of it falls outside the rectangle.
    outline->setLineWidth(1);
    outline->stroke();
}
}  // namespace RulerDrawing

Ref<NSImage> RulerDrawing::iconImage()
{
    constexpr CGFloat kSide = 22;
    return NSImage::imageWithSize(NSMakeSize(kSide, kSide), true, [](NSRect) {
        NSColor::colorWithCalibratedRed(0x2d / 255.0, 0x6f / 255.0, 0xd2 / 255.0, 1)->setFill();
        NSRectFill(NSMakeRect(0, 0, kSide, kSide));
        // A bar across the middle with ticks standing on it (y down).
        NSColor::whiteColor()->setFill();
        // At 22 points: left margin 2, bar at 11, ticks 4 tall. The bar is 18 long and 3 high, and
        // ticks step by 3 from x 2 to 17, which gives six ticks standing from y 7 to 11.
        const CGFloat left = std::floor(kSide / 8), bar = std::floor(kSide / 2), tick = std::floor(kSide / 5);
        NSRectFill(NSMakeRect(left, bar, kSide - 2 * left, std::max<CGFloat>(2, std::floor(kSide / 6))));
        for (CGFloat x = left; x < kSide - left; x += std::max<CGFloat>(3, std::floor(kSide / 6)))
            NSRectFill(NSMakeRect(x, bar - tick, 1, tick));
        return true;
    });
}
