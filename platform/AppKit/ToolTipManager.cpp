/*
 * Follows the pointer across windows and, after a delay, shows a small borderless window with the
 * tip for what lies under it. windowDidReceiveEvent finds the front-most view or tool-tip rect
 * under the pointer on each move; entering a new region forgets the old one and starts a one-shot
 * timer whose firing calls show. show fetches the text, sizes and places the tip below the pointer
 * within the main screen, and reuses one tip window created the first time. Presses, drags, keys
 * and scrolling hide the tip and mark the region spent, so it does not show again until the
 * pointer enters another region, where forget resets everything.
 */
#include "AppKit/ToolTipManager.h"

#include <algorithm>

#include "AppKit/ControlText.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

namespace {

constexpr ControlText::Style kTipStyle{11, false};
// Horizontal inset on each side of the text, also added once to the height.
constexpr CGFloat kPadding = 4;
// The tip's top edge lies this far below the pointer.
constexpr CGFloat kBelowPointer = 20;

// The tip's face: pale yellow, a thin border, the text.
class ToolTipView : public NSView {
    NS_OBJECT(ToolTipView, NSView)
protected:
    ToolTipView() = default;

public:
    Ref<NSString> text;
    void drawRect(const NSRect&) override
    {
        NSColor::colorWithCalibratedRed(1, 1, 0.82, 1)->setFill();
        NSRectFill(bounds());
        NSColor::colorWithCalibratedWhite(0.5, 1)->setFill();
        NSFrameRect(bounds());
        ControlText::drawInRect(text->utf16(), NSInsetRect(bounds(), kPadding, 0), kTipStyle, NSColor::blackColor(), 0);
    }
};

// Depth first, each view before its subviews, so that later entries lie in front; a hidden view's
// whole subtree is left out.
void collectViews(const Ref<NSView>& view, std::vector<Ref<NSView>>& out)
{
    if (!view || view->isHidden()) return;
    out.push_back(view);
    for (const auto& v : view->subviews()) collectViews(v, out);
}

}

NS_CLASS_DEFINE(ToolTipView)

ToolTipManager& ToolTipManager::shared()
{
    // Created once and never deleted, so it lives for the rest of the process.
    static ToolTipManager* manager = new ToolTipManager;
    return *manager;
}

bool ToolTipManager::Region::operator==(const Region& other) const
{
    // Regions match by view identity and tag; tag 0 stands for the view's own toolTip.
    return view.get() == other.view.get() && tag == other.tag;
}

ToolTipManager::Region ToolTipManager::regionAt(NSWindow* window, NSPoint p) const
{
    std::vector<Ref<NSView>> views;
    collectViews(window->frameView(), views);
    // Later views lie over earlier ones: the last match is the front-most.
    Region found;
    for (const auto& view : views) {
        const NSPoint local = view->convertPointFromView(p, nullptr);
        const NSRect visible = view->visibleRect();
        if (!view->mouse(local, visible)) continue;
        // Within one view, a matching tool-tip rect, tested only where it overlaps the visible
        // rect, wins over the view's own tip, and later rects win over earlier ones.
        if (view->toolTip() && view->toolTip()->length() > 0) found = {view, 0};
        for (const auto& r : view->toolTipRects())
            if (view->mouse(local, NSIntersectionRect(r.rect, visible))) found = {view, r.tag};
    }
    return found;
}

void ToolTipManager::windowDidReceiveEvent(NSWindow* window, const Ref<NSEvent>& event)
{
    // Events for the tip window itself are ignored.
    if (!window || !event || window == m_tipWindow.get()) return;
    switch (event->type()) {
    case NSEventTypeMouseMoved: {
        const Region region = regionAt(window, event->locationInWindow());
        if (m_window.get().get() == window && region == m_region) {
            // While the timer is still waiting, the location follows the pointer so the tip
            // appears where it rests; once the tip is shown it stays put.
            if (m_timer) m_location = event->locationInWindow();
            return;
        }
        // Entering another region or window hides any tip and clears spent.
        forget();
        if (region.empty()) return;
        m_window = Ref<NSWindow>(window);
        m_region = region;
        m_location = event->locationInWindow();
        // The timer clears m_timer before show, so a later hide never invalidates a timer that has
        // already fired.
        m_timer = NSTimer::timerWithTimeInterval(kInitialDelay, false, [this](const Ref<NSTimer>&) {
            m_timer = nullptr;
            show();
        });
        // Common modes let the timer fire during tracking loops as well.
        NSRunLoop::currentRunLoop()->addTimer(m_timer, NSRunLoopCommonModes);
        return;
    }
    case NSEventTypeMouseExited:
        // Only an exit with tracking number 0 from the watched window forgets the region.
        if (event->trackingNumber() == 0 && m_window.get().get() == window) forget();
        return;
    case NSEventTypeLeftMouseDown:
    case NSEventTypeRightMouseDown:
    case NSEventTypeOtherMouseDown:
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
    case NSEventTypeOtherMouseDragged:
    case NSEventTypeKeyDown:
    case NSEventTypeScrollWheel:
        hide();
        // The region is kept while spent, so moves within it change nothing until the pointer
        // leaves it.
        m_spent = true;
        return;
    default: return;
    }
}

void ToolTipManager::viewDidRemoveToolTip(NSView* view, NSToolTipTag tag)
{
    // Removing the tip of the region being watched forgets it, hiding any tip shown for it.
    if (m_region.view.get().get() == view && m_region.tag == tag) forget();
}

// The window is returned only while a tip is on screen.
Ref<NSWindow> ToolTipManager::tipWindow() const { return m_shownText ? m_tipWindow : nullptr; }

void ToolTipManager::forget()
{
    hide();
    m_window = nullptr;
    m_region = {};
    m_spent = false;
}

void ToolTipManager::hide()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
    }
    if (m_shownText && m_tipWindow) m_tipWindow->orderOut(nullptr);
    m_shownText = nullptr;
}

void ToolTipManager::show()
{
    auto window = m_window.get();
    auto view = m_region.view.get();
    // Nothing is shown once the region is spent, the window or view is gone, the view has moved to
    // another window, or the window is hidden.
    if (m_spent || !window || !view || view->window() != window || !window->isVisible()) return;
    Ref<NSString> text;
    const NSPoint local = view->convertPointFromView(m_location, nullptr);
    if (m_region.tag == 0) {
        text = view->toolTip();
    } else {
        const auto& rects = view->toolTipRects();
        auto it = std::find_if(rects.begin(), rects.end(), [&](const auto& r) { return r.tag == m_region.tag; });
        if (it == rects.end()) return;
        Id owner = it->owner.get();
        // A rect's own text comes first, then the owner's answer for this point, then the owner's
        // description.
        if (it->text) text = it->text;
        else if (auto* asker = dynamic_cast<NSViewToolTipOwner*>(owner.get()))
            text = asker->viewStringForToolTipPointUserData(view.get(), it->tag, local, it->userData);
        else if (owner) text = owner->description();
    }
    // An empty or missing text shows nothing, and m_shownText stays null.
    if (!text || text->length() == 0) return;

    // For example, text 100 points wide gives a tip 108 wide.
    const CGFloat width = std::ceil(ControlText::width(text->utf16(), kTipStyle)) + 2 * kPadding;
    const CGFloat height = std::ceil(ControlText::lineHeight(kTipStyle)) + kPadding;
    const NSPoint pointer = window->convertBaseToScreen(m_location);
    // Screen y grows upward, so the tip's frame is moved down by the gap and its own height.
    NSRect frame = NSMakeRect(pointer.x, pointer.y - kBelowPointer - height, width, height);
    if (auto screen = NSScreen::mainScreen()) {
        const NSRect s = screen->frame();
        // Clamped into the main screen; a tip wider than the screen keeps its left edge on the
        // screen's left edge, since max is applied last.
        frame.origin.x = std::max(NSMinX(s), std::min(frame.origin.x, NSMaxX(s) - width));
        frame.origin.y = std::max(NSMinY(s), std::min(frame.origin.y, NSMaxY(s) - height));
    }
    if (!m_tipWindow) {
        // Made on the first show only and then reused; it ignores mouse events so the pointer's
        // events reach the windows beneath it.
        m_tipWindow = NSObject::alloc<NSWindow>()->initWithContentRect(frame, NSBorderlessWindowMask,
                                                                       NSBackingStoreBuffered, false);
        m_tipWindow->setReleasedWhenClosed(false);
        m_tipWindow->setLevel(NSPopUpMenuWindowLevel);
        m_tipWindow->setIgnoresMouseEvents(true);
        auto face = NSObject::alloc<ToolTipView>();
        face->initWithFrame(NSMakeRect(0, 0, width, height));
        m_tipWindow->setContentView(face);
    }
    auto face = dynamic_ref_cast<ToolTipView>(m_tipWindow->contentView());
    face->text = text;
    m_tipWindow->setFrame(frame, false);
    // The face is resized on every show because the window is reused for texts of other sizes.
    face->setFrame(NSMakeRect(0, 0, width, height));
    face->setNeedsDisplay(true);
    m_shownText = text;
    m_tipWindow->orderFront(nullptr);
}
