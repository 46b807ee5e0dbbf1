/*
 * Copies what has already been drawn under a rectangle of the focused destination into a new
 * bitmap representation. The destination must be a Cairo-backed port that keeps an image. Pending
 * drawing is flushed first so that it is included.
 */
#include <cmath>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGCairoContext.h"

// Reading back what was drawn in the focused destination.

Ref<NSBitmapImageRep> NSBitmapImageRep::initWithFocusedViewRect(const NSRect& rect)
{
    auto context = NSGraphicsContext::currentContext();
    auto* port = context ? dynamic_cast<CGCairoContext*>(context->graphicsPort()) : nullptr;
    if (!port || !port->image() || NSIsEmptyRect(rect)) return nullptr;
    // Without the flush, drawing still queued would be missing from the copied pixels.
    context->flushGraphics();
    const Ref<::CGImage>& target = port->image();
    // Maps to device pixels through the current transform and rounds outward. At a scale of 2, a
    // 10×10 rectangle gives 20×20 pixels.
    const CGRect device = CGRectIntegral(CGRectApplyAffineTransform(rect, port->getCTM()));
    const CGRect inside =
        CGRectIntersection(device, CGRectMake(0, 0, CGFloat(target->width()), CGFloat(target->height())));
    // Any part outside the image makes the intersection differ from the rectangle, so the result
    // is nil.
    if (CGRectIsEmpty(inside) || !CGRectEqualToRect(inside, device)) return nullptr;
    auto pixels = target->createWithImageInRect(inside);
    if (!pixels) return nullptr;
    auto rep = initWithCGImage(pixels);
    // Reports the size in points of the requested rectangle, not the pixel count.
    if (rep) rep->setSize(rect.size);
    return rep;
}
