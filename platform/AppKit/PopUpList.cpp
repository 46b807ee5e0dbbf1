/*
 * Shows a borderless list of titles beside a control and runs a modal event loop until the user
 * picks a row or cancels. PopUpList::run creates a PopUpListTracking, which builds the panel and
 * its PopUpListView, records the panel as the current list, and hides and unrecords it when
 * destroyed. run then takes mouse and key events in tracking mode and passes each one to the
 * tracking object until a handler answers that tracking is over. The view draws the rows and maps
 * points to enabled rows, while the tracking object holds the highlight, the choice and whether
 * the opening click's release is still to come.
 */
#include "AppKit/PopUpList.h"

#include "Foundation/NSClass.h"

#include <algorithm>

#include "AppKit/NSApplication.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSRunLoop.h"
#include "WindowServer/USKeyboardLayout.h"

namespace {

class PopUpListView : public NSView {
    NS_OBJECT(PopUpListView, NSView)
protected:
    PopUpListView() = default;

public:
    PopUpList::Options options;
    // Index of the row drawn in the selected-item colour; -1 highlights nothing.
    NSInteger highlighted = -1;

    // Flipped so that row 0 is at the top and y grows downward, as rowRect and rowAt assume.
    bool isFlipped() const override { return true; }
    NSRect rowRect(NSInteger row) const
    {
        // Rows start 2 points below the top edge, and listFrame adds 4 to the height for this top
        // margin and the bottom one.
        return NSMakeRect(0, 2 + row * PopUpList::kRowHeight, bounds().size.width, PopUpList::kRowHeight);
    }
    NSInteger rowAt(NSPoint p) const
    {
        if (!NSPointInRect(p, bounds())) return -1;
        // For example, a point at y = 2 + 1.5 × kRowHeight falls in row 1; floor keeps points
        // above the first row negative, so they are rejected.
        const NSInteger row = NSInteger(std::floor((p.y - 2) / PopUpList::kRowHeight));
        if (row < 0 || row >= NSInteger(options.titles.size())) return -1;
        // Disabled rows answer -1 like gaps, so the mouse handlers never highlight or pick them.
        return isEnabled(row) ? row : -1;
    }
    bool isEnabled(NSInteger row) const
    {
        // An empty enabled list means every row is enabled; when the list is shorter than the
        // titles, the rows past its end are disabled.
        return options.enabled.empty() || (size_t(row) < options.enabled.size() && options.enabled[size_t(row)]);
    }
    void drawRect(const NSRect&) override
    {
        NSColor::whiteColor()->setFill();
        NSRectFill(bounds());
        NSColor::grayColor()->setFill();
        NSFrameRect(bounds());
        for (NSInteger i = 0; i < NSInteger(options.titles.size()); ++i) {
            const NSRect r = rowRect(i);
            Ref<NSColor> ink = isEnabled(i) ? NSColor::blackColor() : NSColor::grayColor();
            // The highlight is inset by 1 point horizontally so the grey frame stays visible, and
            // its title is drawn white.
            if (i == highlighted) {
                NSColor::selectedMenuItemColor()->setFill();
                NSRectFill(NSInsetRect(r, 1, 0));
                ink = NSColor::whiteColor();
            }
            ControlText::drawInRect(options.titles[size_t(i)], NSInsetRect(r, 10, 0), options.style, ink, 0);
        }
    }
};

NS_CLASS_DEFINE(PopUpListView)

Weak<NSWindow>& currentList()
{
    // A weak reference, so it never keeps the panel alive; it holds at most one list, set by the
    // tracking constructor and cleared by its destructor.
    static Weak<NSWindow> list;
    return list;
}

NSPoint screenPoint(const Ref<NSEvent>& e)
{
    auto w = e->window();
    // An event with no window is taken to carry screen coordinates already.
    return w ? w->convertBaseToScreen(e->locationInWindow()) : e->locationInWindow();
}

NSInteger step(const PopUpListView& view, NSInteger from, int direction)
{
    const NSInteger n = NSInteger(view.options.titles.size());
    // Walks from `from` toward `direction` to the next enabled row and keeps `from` when none is
    // found, so Down on the last enabled row leaves the highlight where it is; with nothing
    // highlighted (-1), Down starts at row 0 while Up stays at -1.
    for (NSInteger row = from + direction; row >= 0 && row < n; row += direction)
        if (view.isEnabled(row)) return row;
    return from;
}

// One showing of the list: the window, the user's progress and a handler per
// kind of event; each handler answers whether tracking is over.
class PopUpListTracking {
public:
    // m_openingRelease is set when a left mouse-down opened the list, so that click's release does
    // not pick a row.
    PopUpListTracking(const PopUpList::Options& options, const Ref<NSEvent>& startEvent)
        : m_frame(PopUpList::listFrame(options))
        , m_openingRelease(startEvent && startEvent->type() == NSLeftMouseDown)
    {
        m_window = NSObject::alloc<NSPanel>();
        m_window->initWithContentRect(m_frame, NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        m_window->setLevel(NSPopUpMenuWindowLevel);
        // The panel is kept by m_window and only ordered out, never released on close.
        m_window->setReleasedWhenClosed(false);
        m_window->setHasShadow(true);
        m_view = NSObject::alloc<PopUpListView>();
        m_view->initWithFrame(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height));
        m_view->options = options;
        m_view->highlighted = options.highlighted;
        m_window->setContentView(m_view);
        m_window->orderFront(nullptr);
        currentList() = m_window;
    }
    ~PopUpListTracking()
    {
        m_window->orderOut(nullptr);
        currentList() = nullptr;
    }

    NSInteger choice() const { return m_choice; }

    // Answers true when tracking is over; a right click always cancels, and event types not listed
    // are ignored.
    bool handle(const Ref<NSEvent>& e)
    {
        switch (e->type()) {
        case NSLeftMouseDragged:
        case NSMouseMoved: return mouseMoved(e);
        case NSLeftMouseDown: return mouseDown(e);
        case NSRightMouseDown: return true;
        case NSLeftMouseUp: return mouseUp(e);
        case NSKeyDown: return keyDown(e);
        default: return false;
        }
    }

private:
    Ref<NSPanel> m_window;
    Ref<PopUpListView> m_view;
    NSRect m_frame;
    NSInteger m_choice = -1;
    bool m_openingRelease;
    bool m_dragged = false;

    NSInteger rowAt(NSPoint screen) const
    {
        // Converts screen to window base coordinates, then to the view's own coordinates.
        return m_view->rowAt(m_view->convertPoint(m_window->convertScreenToBase(screen), nullptr));
    }
    void highlight(NSInteger row)
    {
        // Unchanged highlights cause no redraw.
        if (row == m_view->highlighted) return;
        m_view->highlighted = row;
        m_view->setNeedsDisplay(true);
    }

    // A drag highlights what is under it, nothing outside the list; a plain
    // move only ever moves the highlight to another row.
    bool mouseMoved(const Ref<NSEvent>& e)
    {
        const bool drag = e->type() == NSLeftMouseDragged;
        const NSInteger row = rowAt(screenPoint(e));
        if (drag) m_dragged = true;
        // A plain move off the rows keeps the last highlight, while a drag off them clears it to
        // -1.
        if (row >= 0 || drag) highlight(row);
        return false;
    }

    // A click elsewhere cancels.
    bool mouseDown(const Ref<NSEvent>& e)
    {
        const NSPoint p = screenPoint(e);
        // A press outside the frame ends tracking with no choice; a press inside only highlights,
        // and the pick waits for the release.
        if (!NSPointInRect(p, m_frame)) return true;
        highlight(rowAt(p));
        return false;
    }

    bool mouseUp(const Ref<NSEvent>& e)
    {
        // The release of the click that opened the list leaves it open.
        const bool opening = m_openingRelease && !m_dragged;
        // Cleared on the first release, so every later release can pick.
        m_openingRelease = false;
        if (opening) return false;
        const NSPoint p = screenPoint(e);
        const NSInteger row = rowAt(p);
        if (row >= 0) {
            m_choice = row;
            return true;
        }
        // A release inside the frame but on a gap or a disabled row keeps the list open; a release
        // outside it cancels.
        return !NSPointInRect(p, m_frame);
    }

    bool keyDown(const Ref<NSEvent>& e)
    {
        switch (e->keyCode()) {
        case kVK_UpArrow: highlight(step(*m_view, m_view->highlighted, -1)); return false;
        case kVK_DownArrow: highlight(step(*m_view, m_view->highlighted, +1)); return false;
        case kVK_Return:
        case kVK_ANSI_KeypadEnter:
        // The choice is whatever is highlighted, which is -1 (no choice) when nothing is.
        case kVK_Space: m_choice = m_view->highlighted; return true;
        case kVK_Escape: return true;
        default: return false;
        }
    }
};

}  // namespace

NSRect PopUpList::listFrame(const Options& o)
{
    // The width is at least the control's, widened to the widest title plus 24 (the 10-point
    // insets on both sides and 4 more).
    CGFloat width = o.controlRectOnScreen.size.width;
    for (const auto& t : o.titles) width = std::max(width, std::ceil(ControlText::width(t, o.style)) + 24);
    // An empty list still gets one row's height.
    const CGFloat height = std::max<CGFloat>(1, o.titles.size()) * kRowHeight + 4;
    const NSRect c = o.controlRectOnScreen;
    // Screen y grows upward, so subtracting the height puts the list's top edge on the control's
    // bottom edge.
    if (o.belowControl) return NSMakeRect(c.origin.x, c.origin.y - height, width, height);
    // The current row sits over the control, as a pop-up menu opens.
    const NSInteger row = std::max<NSInteger>(0, o.highlighted);
    // With row 0 the first row's centre (2 + kRowHeight/2 below the top) lands on the control's
    // middle; with row 2 the top rises by two more rows, so row 2 is centred there instead.
    const CGFloat top = NSMidY(c) + kRowHeight / 2 + 2 + row * kRowHeight;
    return NSMakeRect(c.origin.x, top - height, width, height);
}

Ref<NSWindow> PopUpList::currentListWindow() { return currentList().get(); }

NSInteger PopUpList::run(const Options& options, const Ref<NSEvent>& startEvent)
{
    // With no application or no titles, nothing is shown and the result is -1.
    if (!NSApp || options.titles.empty()) return -1;
    PopUpListTracking tracking(options, startEvent);
    const NSEventMask mask = NSLeftMouseDownMask | NSLeftMouseUpMask | NSLeftMouseDraggedMask | NSMouseMovedMask |
                             NSKeyDownMask | NSRightMouseDownMask;
    for (bool done = false; !done;) {
        // Redraws pending windows before each wait, so the highlight changed by the last event
        // appears.
        NSWindow::displayAllWindowsIfNeeded();
        auto e = NSApp->nextEventMatchingMask(mask, NSDate::distantFuture(), NSEventTrackingRunLoopMode, true);
        // A missing event ends tracking as a cancel.
        done = !e || tracking.handle(e);
    }
    return tracking.choice();
}
