// Resizing a vertical bar against its partner view by its right edge.
#include <algorithm>

#include "AppKit/NSApplication.h"
#include "AppKit/NSCursor.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSDate.h"
#include "KQTabBarView/KQTabBarView.h"

namespace {
// Width in points of the grabbable strip along the bar's right edge.
constexpr CGFloat kResizeEdge = 3;
}

NSRect KQTabBarView::resizeRect()
{
    // Resizing is possible only for a vertical, resizable, unhidden bar that has a partner view;
    // in every other case the rect is empty.
    if (m_orientation != KQTabBarVerticalOrientation || !m_allowsResizing || !m_partnerView.get() || m_isHidden)
        return NSZeroRect;
    const NSRect b = bounds();
    // The strip is the rightmost 3 points of the bounds and runs the full height.
    return NSMakeRect(NSMaxX(b) - kResizeEdge, b.origin.y, kResizeEdge, b.size.height);
}

// The edge lies over the buttons, which span the bar's width.
Ref<NSView> KQTabBarView::hitTest(NSPoint pointInSuperview)
{
    // The edge claims the hit before the subviews are checked, so buttons underneath do not
    // receive the click; the point is first converted into the bar's coordinates.
    if (auto edge = resizeRect(); !NSIsEmptyRect(edge) && !isHidden()) {
        const NSPoint p = superview() ? convertPointFromView(pointInSuperview, superview()) : pointInSuperview;
        if (NSPointInRect(p, edge)) return Ref<NSView>(this);
    }
    return NSView::hitTest(pointInSuperview);
}

void KQTabBarView::mouseDown(const Ref<NSEvent>& event)
{
    const NSRect edge = resizeRect();
    // A press outside the edge is handled by the normal view behaviour.
    if (NSIsEmptyRect(edge) || !NSPointInRect(convertPoint(event->locationInWindow(), nullptr), edge))
        return NSView::mouseDown(event);
    // The bar's origin stays put, so the pointer's travel in the window is
    // the change of width.
    const CGFloat startX = event->locationInWindow().x;
    const CGFloat startWidth = frame().size.width;
    m_isResizing = true;
    NSCursor::resizeLeftRightCursor()->set();
    for (;;) {
        auto e = NSApp->nextEventMatchingMask(NSLeftMouseDraggedMask | NSLeftMouseUpMask, NSDate::distantFuture(),
                                              NSEventTrackingRunLoopMode, true);
        if (!e) break;
        // Every event, including the final mouse-up, resizes to the start width plus the pointer's
        // travel: starting at 180 and moving 25 to the right gives 205.
        resizeToWidth(startWidth + e->locationInWindow().x - startX);
        if (e->type() == NSEventTypeLeftMouseUp) break;
    }
    // After the loop the cursor is reset and cursor rects are refreshed for the new width.
    m_isResizing = false;
    NSCursor::arrowCursor()->set();
    invalidateResizeCursor();
}

void KQTabBarView::resizeToWidth(CGFloat width)
{
    // The width is rounded and clamped to lie strictly inside the button width limits: with limits
    // of 100 and 280, the result falls between 101 and 279.
    width = std::clamp(std::round(width), CGFloat(m_buttonMinWidth + 1), CGFloat(m_buttonMaxWidth - 1));
    const CGFloat delta = width - frame().size.width;
    // The width is stored even when it has not changed.
    m_tabBarWidth = width;
    if (delta == 0) return;
    setFrameSize(NSMakeSize(width, frame().size.height));
    if (auto partner = m_partnerView.get()) {
        NSRect f = partner->frame();
        // The partner moves right by the change in width and shrinks by the same amount, never
        // below zero: a delta of 20 turns x 180, width 500 into x 200, width 480.
        f.origin.x += delta;
        f.size.width = std::max<CGFloat>(0, f.size.width - delta);
        partner->setFrame(f);
    }
    // The superview is redrawn because both the bar and its partner have moved.
    if (auto sv = superview()) sv->setNeedsDisplay(true);
    invalidateResizeCursor();
}

void KQTabBarView::resetCursorRects()
{
    // The resize cursor is registered only while the resize rect is non-empty.
    if (auto edge = resizeRect(); !NSIsEmptyRect(edge)) addCursorRect(edge, NSCursor::resizeLeftRightCursor());
}

void KQTabBarView::invalidateResizeCursor()
{
    if (auto w = window()) w->invalidateCursorRectsForView(Ref<NSView>(this));
}

// Changing this flag changes resizeRect, so the window's cursor rects must be rebuilt.
void KQTabBarView::setAllowsResizing(bool flag)
{
    m_allowsResizing = flag;
    invalidateResizeCursor();
}

// The partner is one of resizeRect's conditions, so the cursor rects are rebuilt after setting it.
void KQTabBarView::setPartnerView(const Ref<NSView>& view)
{
    m_partnerView = view;
    invalidateResizeCursor();
}
