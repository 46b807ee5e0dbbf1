/*
 * Small colour helpers: a disabled colour derived from alpha, a Core Graphics copy, a swatch image
 * drawn by focusing on the image, and a hairline. The hairline is placed by snapping a rectangle
 * to whole window pixels and then converting pixel offsets back to points with the main screen's
 * user-space scale.
 */
#include "AppKitExtensions/NSColor+ZAKExtension.h"

#include <cfloat>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSScreen.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"

namespace {

// Values beyond single precision's range become infinities rather than an
// undefined conversion.
float toSingle(CGFloat v)
{
    if (v > FLT_MAX) return INFINITY;
    if (v < -FLT_MAX) return -INFINITY;
    return static_cast<float>(v);
}

CGFloat userSpaceScale()
{
    auto screen = NSScreen::mainScreen();
    // Without a screen there is nothing to scale for.
    return screen ? screen->userSpaceScaleFactor() : 1.0;
}

}

namespace NSColorAppKitExt {

Ref<NSColor> disabledColor(const Ref<NSColor>& color)
{
    if (!color) return nullptr;
    return color->colorWithAlphaComponent(std::trunc(color->alphaComponent()) * 0.5);
}

bool isTransparent(const Ref<NSColor>& color) { return color && color->alphaComponent() == 0; }

Ref<::CGColor> CGColor(const Ref<NSColor>& color)
{
    auto rgb = color ? color->colorUsingColorSpaceName(NSCalibratedRGBColorSpace) : nullptr;
    if (!rgb) return nullptr;
    CGFloat components[4];
    // Red, green, blue and alpha are read in that order into the four components: the generic RGB
    // space's three plus alpha.
    rgb->getRed(&components[0], &components[1], &components[2], &components[3]);
    auto space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    return CGColorCreate(space, components);
}

Ref<NSImage> colorImageWithSize(const Ref<NSColor>& color, NSSize size)
{
    auto image = NSImage::initWithSize(size);
    if (!color) return image;
    auto previous = NSGraphicsContext::currentContext();
    image->lockFocus();
    auto context = NSGraphicsContext::currentContext();
    // An image too large for a bitmap gets no context; drawing would then
    // land in the caller's.
    if (!context || context == previous) return image;
    const NSRect bounds{{0, 0}, size};
    // Antialiasing is switched back on at the end, whatever the context had before.
    context->setShouldAntialias(false);
    color->set();
    NSRectFill(bounds);
    // Black is set once and serves both the diagonals and the frame.
    NSColor::blackColor()->set();
    if (isTransparent(color)) NSBezierPathAppKitExt::bezierPathWith45CrossInRect(bounds)->stroke();
    NSFrameRect(bounds);
    context->setShouldAntialias(true);
    image->unlockFocus();
    return image;
}

void zakDrawPixelThickLineAtPosition(const Ref<NSColor>& color, NSInteger position, NSInteger inset, const NSRect& rect,
                                     const Ref<NSView>& view, bool horizontal, bool flip)
{
    if (!color) return;
    NSRect r = view ? NSIntegralRect(view->convertRectToView(rect, nullptr)) : NSZeroRect;
    // Half a pixel in, so that a one-pixel stroke covers one whole row or column.
    if (!horizontal) r.origin.x += 0.5;
    else if (view && view->isFlipped()) r.origin.y -= 0.5;
    else r.origin.y += 0.5;
    // Kept before converting back, so that flip measures in window pixels.
    const NSSize windowSize = r.size;
    r = view ? view->convertRectFromView(r, nullptr) : NSZeroRect;

    CGFloat offset = static_cast<CGFloat>(position);
    // With flip, position counts from the other side: a height of 20 and a position of 3 give an
    // offset of 16.
    if (flip) offset = std::trunc((horizontal ? windowSize.height : windowSize.width) - offset - 1);
    const float scale = toSingle(userSpaceScale());
    // Pixel counts become points: at a scale of 2, position 4 lies 2 points in, and inset 2
    // shortens each end by 1.
    const float along = toSingle(offset) / scale, shortened = toSingle(static_cast<CGFloat>(inset)) / scale;

    NSPoint from, to;
    if (horizontal) {
        from = {toSingle(r.origin.x + shortened), toSingle(r.origin.y + along)};
        to = {toSingle(r.origin.x + r.size.width - shortened), toSingle(r.origin.y + along)};
    } else {
        from = {toSingle(r.origin.x + along), toSingle(r.origin.y + shortened)};
        to = {toSingle(r.origin.x + along), toSingle(r.origin.y + r.size.height - shortened)};
    }
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    // A width of 0 strokes the thinnest line the device can draw.
    path->setLineWidth(0);
    color->set();
    path->stroke();
}

}
