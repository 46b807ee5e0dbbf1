// The bar in its window: the window's key state and toolbar, live resizing
// and frame changes, and whether a tab may leave for another window.
#include "AppKit/NSApplication.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "KQTabBarView/KQTabBarView.h"

namespace {

// Only the address of this variable matters: it tags this view's observation of the window's
// toolbar.visible, so the observer can tell it apart from observations made by NSView and remove
// exactly that one.
char kToolbarVisibleContext;

}  // namespace

// A key window counts as active. A panel also counts as active while the application is active,
// even when the panel is not key. Without a window or NSApp the result is false.
bool KQTabBarView::isWindowActive() const
{
    auto w = window();
    if (!w) return false;
    if (w->isKeyWindow()) return true;
    return dynamic_cast<NSPanel*>(w.get()) && NSApp && NSApp->isActive();
}

void KQTabBarView::refreshButtonImages()
{
    for (auto& b : allButtons()) b->updateImages();
    setNeedsDisplay(true);
}

// Becoming key, resigning key and moving all lead here, because a change of key state changes how
// the buttons are drawn.
void KQTabBarView::windowStatusDidChange(const Ref<NSNotification>&) { refreshButtonImages(); }

// Observations of the old window are dropped before any are added for the new one, so a view never
// observes two windows. Moving to no window just drops them.
void KQTabBarView::viewWillMoveToWindow(const Ref<NSWindow>& window)
{
    NSView::viewWillMoveToWindow(window);
    forgetWindow();
    if (window) observeWindow(window);
}

void KQTabBarView::observeWindow(const Ref<NSWindow>& window)
{
    auto centre = NSNotificationCenter::defaultCenter();
    Ref<NSObject> self(this);
    centre->addObserver(
        self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidBecomeKeyNotification), window);
    centre->addObserver(
        self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidResignKeyNotification), window);
    centre->addObserver(self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidMoveNotification),
                        window);
    // The same key path and context must be passed to removeObserver in forgetWindow, and the same
    // context is checked in the observe callback.
    window->addObserver(self, "toolbar.visible"_ns, NSKeyValueObservingOptionNew, &kToolbarVisibleContext);
    m_observedWindow = window;
}

void KQTabBarView::forgetWindow()
{
    // The member is cleared first; when no window was observed, nothing is removed. A null name
    // removes every notification this view gets from that window.
    auto window = m_observedWindow.get();
    m_observedWindow = nullptr;
    if (!window) return;
    Ref<NSObject> self(this);
    NSNotificationCenter::defaultCenter()->removeObserver(self, nullptr, window);
    window->removeObserver(self, "toolbar.visible"_ns, &kToolbarVisibleContext);
}

void KQTabBarView::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                               const Ref<NSDictionary>& change, void* context)
{
    // Changes observed under any other context belong to NSView.
    if (context != &kToolbarVisibleContext)
        return NSView::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    // A change in toolbar visibility only needs a redraw, not a new layout.
    setNeedsDisplay(true);
}

void KQTabBarView::viewWillStartLiveResize()
{
    NSView::viewWillStartLiveResize();
    // Spinning indicators stop for the whole live resize.
    for (auto& b : attachedButtons())
        if (auto i = b->indicator()) i->stopAnimation(nullptr);
}

void KQTabBarView::viewDidEndLiveResize()
{
    NSView::viewDidEndLiveResize();
    // Only buttons still processing get their indicator back. The layout is then redone at once,
    // without a slide.
    for (auto& b : attachedButtons())
        if (auto i = b->indicator(); i && b->isProcessing()) i->startAnimation(nullptr);
    update(false);
}

// The indicators stop while the frame changes and start again on the next
// turn of the run loop.
void KQTabBarView::setFrame(const NSRect& frame)
{
    // An unchanged frame returns early, so indicators are not restarted and no layout runs.
    if (NSEqualRects(frame, this->frame())) return;
    NSView::setFrame(frame);
    frameDidChange();
}

void KQTabBarView::setFrameSize(NSSize size)
{
    if (NSEqualSizes(size, frame().size)) return;
    NSView::setFrameSize(size);
    frameDidChange();
}

void KQTabBarView::frameDidChange()
{
    // Only processing buttons that have an indicator are touched. A weak reference means an
    // indicator released before the next run-loop turn is not started again.
    for (auto& b : attachedButtons()) {
        auto indicator = b->indicator();
        if (!indicator || !b->isProcessing()) continue;
        indicator->stopAnimation(nullptr);
        Weak<KQProgressIndicator> weak(indicator);
        NSOperationQueue::mainQueue()->addOperationWithBlock([weak] {
            if (auto i = weak.get()) i->startAnimation(nullptr);
        });
    }
    update(false);
    invalidateResizeCursor();
}

bool KQTabBarView::allowsDetachedDraggingOfTabViewItem(const Ref<NSTabViewItem>& item)
{
    auto* d = delegateProtocol();
    if (!d || !m_tabView) return false;
    // A missing delegate or tab view, or a delegate with no answer, keeps the tab in its bar.
    return d->tabViewShouldAllowTabViewItemToLeaveTabBarView(m_tabView.get(), item.get(), this).value_or(false);
}
