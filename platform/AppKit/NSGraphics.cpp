/*
 * Free drawing functions that act on the port of the current graphics context, and do nothing when
 * there is no current context. Fills, frames and clips are built as rectangle paths with
 * NSBezierPath and handed to the port. Fills are wrapped in a state save and restore, so the
 * compositing operation does not stay on the port afterwards. Focus ring placement is state kept
 * on the port: NSFocusRingOnly turns later rectangle fills into rings, and the other placements
 * set a glow shadow. A process-wide atomic counter tracks nested disabling of screen updates, and
 * the last matching enable applies the window updates that were held.
 */
#include "AppKit/NSGraphics.h"

#include <atomic>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"

namespace {
// Answers nullptr when there is no current context; every function here checks for that before
// touching the port.
CGContext* port()
{
    auto context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}

void fillWithOperation(CGContext* c, const CGPathElements& path, CGPathFillRule rule, NSCompositingOperation op)
{
    c->saveGState();
    c->setCompositingOperation(op);
    c->fillPath(path, rule);
    c->restoreGState();
}

// Nesting depth of NSDisableScreenUpdates. It is atomic so that calls from several threads count
// correctly.
std::atomic<NSInteger> g_screenUpdatesDisabled{0};
}

void NSRectFill(const NSRect& rect) { NSRectFillUsingOperation(rect, NSCompositingOperationCopy); }

void NSRectFillUsingOperation(const NSRect& rect, NSCompositingOperation op)
{
    CGContext* c = port();
    if (!c || NSIsEmptyRect(rect)) return;
    // In ring-only mode, set by NSSetFocusRingStyle(NSFocusRingOnly), a fill outlines the
    // rectangle with the focus ring instead of painting it.
    if (c->gstate().focusRingOnly) {
        DrawFocusRingForPath(*NSBezierPath::bezierPathWithRect(rect));
        return;
    }
    fillWithOperation(c, NSBezierPath::bezierPathWithRect(rect)->elements(), CGPathFillRule::NonZero, op);
}

void NSRectFillList(const NSRect* rects, NSInteger count)
{
    // A null array, or a count of zero or less, draws nothing.
    for (NSInteger i = 0; rects && i < count; ++i) NSRectFill(rects[i]);
}

void NSFrameRect(const NSRect& rect) { NSFrameRectWithWidth(rect, 1); }

void NSFrameRectWithWidth(const NSRect& rect, CGFloat width)
{
    NSFrameRectWithWidthUsingOperation(rect, width, NSCompositingOperationSourceOver);
}

void NSFrameRectWithWidthUsingOperation(const NSRect& rect, CGFloat width, NSCompositingOperation op)
{
    CGContext* c = port();
    if (!c || NSIsEmptyRect(rect)) return;
    // The rectangle less its inset, as one even-odd shape.
    auto frame = NSBezierPath::bezierPathWithRect(rect);
    // Under even-odd the overlap cancels, leaving a band inside rect. Example: rect 0,0,10,10 with
    // width 1 gives inner 1,1,8,8, so a 1-point border. When the width is at least half the
    // shorter side, inner is empty and the whole rect is filled.
    NSRect inner = NSInsetRect(rect, width, width);
    if (!NSIsEmptyRect(inner)) frame->appendBezierPathWithRect(inner);
    fillWithOperation(c, frame->elements(), CGPathFillRule::EvenOdd, op);
}

void NSEraseRect(const NSRect& rect)
{
    CGContext* c = port();
    if (!c) return;
    c->saveGState();
    // The white fill sits inside the caller's saved state, so the previous fill colour comes back.
    c->setFillColor({1, 1, 1, 1});
    NSRectFillUsingOperation(rect, NSCompositingOperationCopy);
    c->restoreGState();
}

void NSRectClip(const NSRect& rect)
{
    if (CGContext* c = port()) c->clipToRect(rect);
}

void NSRectClipList(const NSRect* rects, NSInteger count)
{
    CGContext* c = port();
    if (!c || !rects) return;
    CGPathElements all;
    // All rectangles go into one path under the non-zero rule, so the clip becomes their union
    // rather than their intersection.
    for (NSInteger i = 0; i < count; ++i) all.append(NSBezierPath::bezierPathWithRect(rects[i])->elements());
    c->clipToPath(all, CGPathFillRule::NonZero);
}

void NSDrawWindowBackground(const NSRect& rect)
{
    CGContext* c = port();
    if (!c) return;
    c->saveGState();
    c->setFillColor(NSColor::windowBackgroundColor()->rgba());
    NSRectFillUsingOperation(rect, NSCompositingOperationCopy);
    c->restoreGState();
}

void NSSetFocusRingStyle(NSFocusRingPlacement placement)
{
    CGContext* c = port();
    if (!c) return;
    CGRGBA color = NSColor::keyboardFocusIndicatorColor()->rgba();
    // The ring-only colour is half as opaque; the glow below uses the same hue at full alpha.
    color.a *= 0.5;
    if (placement == NSFocusRingOnly) {
        c->setFocusRingOnly(true, color);
        return;
    }
    // Below and above: the ring as a glow around everything drawn.
    c->setShadow({0, 0}, 3, {color.r, color.g, color.b, 1});
}

void DrawFocusRingForPath(const NSBezierPath& path)
{
    CGContext* c = port();
    if (!c) return;
    // In ring-only mode the stored colour, already halved, is used; otherwise the full indicator
    // colour is used.
    CGRGBA color =
        c->gstate().focusRingOnly ? c->gstate().focusRingColor : NSColor::keyboardFocusIndicatorColor()->rgba();
    c->saveGState();
    // Ring-only mode and the shadow are switched off inside the saved state, so the stroke draws
    // normally instead of turning into a ring or glowing. The restore brings both back.
    c->setFocusRingOnly(false, {});
    c->clearShadow();
    // Only the outside of the shape: a huge rectangle with the path cut out.
    CGPathElements outside = NSBezierPath::bezierPathWithRect(NSMakeRect(-1e6, -1e6, 2e6, 2e6))->elements();
    outside.append(path.elements());
    c->clipToPath(outside, CGPathFillRule::EvenOdd);
    c->setStrokeColor(color);
    CGStrokeStyle ring;
    ring.lineWidth = 6;
    ring.join = kCGLineJoinRound;
    c->strokePath(path.elements(), ring);
    c->restoreGState();
}

void NSDisableScreenUpdates() { ++g_screenUpdatesDisabled; }

void NSEnableScreenUpdates()
{
    NSInteger current = g_screenUpdatesDisabled.load();
    // The counter is decremented only while it is above zero, so an unmatched enable leaves it at
    // 0. On failure compare_exchange_weak reloads current and the loop retries.
    while (current > 0 && !g_screenUpdatesDisabled.compare_exchange_weak(current, current - 1)) { }
    // current holds the value before the decrement. 1 means this call reached zero, so the held
    // updates are applied once.
    if (current == 1) NSWindow::applyHeldScreenUpdates();
}

NSInteger ScreenUpdatesDisabledCount() { return g_screenUpdatesDisabled.load(); }
