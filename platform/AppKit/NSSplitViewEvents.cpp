// Presses on dividers: dragging with the delegate asked at every step,
// double-clicks that collapse or expand a pane, and the resize cursors over
// the grab areas.
#include "AppKit/NSApplication.h"
#include "AppKit/NSCursor.h"
#include "AppKit/NSSplitView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"

// Returns the first visible divider whose grab area holds the point, or -1. The point is in the
// split view's own flipped coordinates. The delegate's additional area counts too, so a grip lying
// over a pane also selects its divider.
NSInteger NSSplitView::dividerAtPoint(NSPoint point) const
{
    const NSInteger count = NSInteger(subviews().size()) - 1;
    auto* delegate = delegateProtocol();
    for (NSInteger i = 0; i < count; ++i) {
        if (isDividerHidden(i)) continue;
        if (NSMouseInRect(point, effectiveRectOfDividerAtIndex(i), true)) return i;
        auto extra = delegate
                         ? delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(const_cast<NSSplitView*>(this), i)
                         : std::nullopt;
        if (extra && NSMouseInRect(point, *extra, true)) return i;
    }
    return -1;
}

// Claims a press for the split view when it lands in any divider grab area, before the panes are
// asked, because those areas can overlap a pane. The frame test uses the superview's orientation
// and the divider test the split view's own.
Ref<NSView> NSSplitView::hitTest(NSPoint pointInSuperview)
{
    if (isHidden()) return nullptr;
    auto sup = superview();
    if (NSMouseInRect(pointInSuperview, frame(), sup && sup->isFlipped()) &&
        dividerAtPoint(convertPointFromView(pointInSuperview, sup)) >= 0)
        return Ref<NSView>(this);
    return NSView::hitTest(pointInSuperview);
}

void NSSplitView::mouseDown(const Ref<NSEvent>& event)
{
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const NSInteger divider = dividerAtPoint(p);
    // Presses outside every grab area go to the ordinary handling. The second press of a
    // double-click does not start another drag.
    if (divider < 0) return NSView::mouseDown(event);
    if (event->clickCount() == 2) return doubleClickDivider(divider);
    dragDivider(divider, event);
}

void NSSplitView::dragDivider(NSInteger dividerIndex, const Ref<NSEvent>& event)
{
    // Keeps a reference to the split view for the whole loop, so it outlives a delegate callback
    // that removes it from its superview.
    Ref<NSSplitView> self(this);
    const NSPoint start = convertPointFromView(event->locationInWindow(), nullptr);
    const NSRect r = dividerRectAtIndex(dividerIndex);
    // The divider keeps its place under the pointer.
    const CGFloat offset = m_vertical ? start.x - r.origin.x : start.y - r.origin.y;
    auto cursor = m_vertical ? NSCursor::resizeLeftRightCursor() : NSCursor::resizeUpDownCursor();
    cursor->push();
    auto app = NSApplication::sharedApplication();
    const NSEventMask mask = NSLeftMouseDraggedMask | NSLeftMouseUpMask;
    for (;;) {
        // Takes only drag and button-up events, in tracking mode and with no timeout. A missing
        // event ends the drag just as a release does.
        auto e = app->nextEventMatchingMask(mask, NSDate::distantFuture(), NSEventTrackingRunLoopMode, true);
        if (!e || e->type() == NSEventTypeLeftMouseUp) break;
        const NSPoint p = convertPointFromView(e->locationInWindow(), nullptr);
        // For example, a vertical divider at x 100 pressed at x 103 gives an offset of 3. Dragging
        // to x 150 asks for position 147, which setPosition then limits by the delegate and the
        // panes.
        setPosition((m_vertical ? p.x : p.y) - offset, dividerIndex);
        // The loop holds control until the release, so the window is redrawn here at each step to
        // show the panes at their new places.
        if (auto w = window()) w->displayIfNeeded();
    }
    NSCursor::pop();
}

// The index comes from dividerAtPoint, so both neighbours views[dividerIndex] and
// views[dividerIndex + 1] exist. Extents are read before any change so that placePanes starts from
// the sizes the panes had.
void NSSplitView::doubleClickDivider(NSInteger dividerIndex)
{
    const auto views = subviews();
    std::vector<CGFloat> extents;
    for (const auto& v : views) extents.push_back(extentOf(v));
    // A collapsed neighbour comes back at the size it had.
    for (NSInteger k : {dividerIndex, dividerIndex + 1}) {
        if (!isSubviewCollapsed(views[k])) continue;
        setCollapsed(views[k], false);
        placePanes(std::move(extents), k == dividerIndex ? dividerIndex + 1 : dividerIndex);
        return;
    }
    auto* delegate = delegateProtocol();
    if (!delegate) return;
    // Otherwise the leading pane, then the trailing one, is collapsed when it can be and the
    // delegate answers yes; no answer counts as no. `through` is 1 for the leading pane, whose
    // trailing side holds the divider, else -1. The other neighbour takes the freed room.
    for (NSInteger k : {dividerIndex, dividerIndex + 1}) {
        if (!canCollapse(views[k])) continue;
        if (!delegate->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(this, views[k].get(), dividerIndex)
                 .value_or(false))
            continue;
        setCollapsed(views[k], true, k == dividerIndex ? 1 : -1);
        placePanes(std::move(extents), k == dividerIndex ? dividerIndex + 1 : dividerIndex);
        return;
    }
}

// Covers the same areas dividerAtPoint tests, so the resize cursor shows exactly where a press
// would grab a divider.
void NSSplitView::resetCursorRects()
{
    auto cursor = m_vertical ? NSCursor::resizeLeftRightCursor() : NSCursor::resizeUpDownCursor();
    const NSInteger count = NSInteger(subviews().size()) - 1;
    auto* delegate = delegateProtocol();
    for (NSInteger i = 0; i < count; ++i) {
        if (isDividerHidden(i)) continue;
        addCursorRect(effectiveRectOfDividerAtIndex(i), cursor);
        if (auto extra = delegate ? delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(this, i) : std::nullopt)
            addCursorRect(*extra, cursor);
    }
}
