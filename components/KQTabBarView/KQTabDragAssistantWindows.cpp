// The floating windows of a tab drag: the tab's image at the pointer, the
// translucent image of the tab's whole view outside every bar (tear-off
// style 0) or a miniature of the bar's window (style 1), the cross-fade
// between them, and the fade-in of a torn-off tab's new window.
#include <algorithm>

#include "AppKit/CGWindowCapture.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSViewAnimation.h"
#include "Foundation/NSRunLoop.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabBarViewDelegate.h"
#include "KQTabBarView/KQTabDragAssistant.h"

namespace {

constexpr NSTimeInterval kFadeInterval = 1.0 / 30;
constexpr CGFloat kFadeStep = 0.15;
constexpr CGFloat kViewWindowAlpha = 0.75;
constexpr NSTimeInterval kExpandDuration = 0.25;

// A torn-off window goes where its tab was dropped, moved as little as it
// takes to lie within the visible frame of the screen under the drop point
// (left and top edges first when it is larger than that frame).
void keepOnScreen(const Ref<NSWindow>& window, NSPoint drop)
{
    Ref<NSScreen> screen;
    const auto screens = NSScreen::screens();
    for (const auto& s : screens->objects())
        if (auto candidate = static_ref_cast<NSScreen>(s); NSPointInRect(drop, candidate->frame())) screen = candidate;
    if (!screen) screen = NSScreen::mainScreen();
    if (!screen) return;
    const NSRect visible = screen->visibleFrame();
    NSRect f = window->frame();
    f.origin.x = std::max(std::min(f.origin.x, NSMaxX(visible) - f.size.width), visible.origin.x);
    f.origin.y = std::min(std::max(f.origin.y, visible.origin.y), NSMaxY(visible) - f.size.height);
    if (!NSEqualPoints(f.origin, window->frame().origin)) window->setFrameOrigin(f.origin);
}

}  // namespace

Ref<NSImage> KQTabDragAssistant::imageOfView(const Ref<NSView>& view)
{
    if (!view) return nullptr;
    const NSRect bounds = view->bounds();
    if (bounds.size.width < 1 || bounds.size.height < 1) return nullptr;
    auto rep = view->bitmapImageRepForCachingDisplayInRect(bounds);
    if (!rep) return nullptr;
    view->cacheDisplayInRect(bounds, rep);
    auto image = NSImage::initWithSize(bounds.size);
    image->addRepresentation(rep);
    return image;
}

Ref<NSImage> KQTabDragAssistant::_miniwindowImageOfWindow(const Ref<NSWindow>& window)
{
    if (!window) return nullptr;
    const NSSize size = window->frame().size;
    auto image = NSImage::initWithSize(size);
    image->lockFocus();
    auto context = NSGraphicsContext::currentContext();
    const bool captured = context && CGContextCopyWindowCaptureContentsToRect(
                                         context->graphicsPort(), CGRectMake(0, 0, size.width, size.height),
                                         CGSMainConnectionID(), window->windowNumber(), 0);
    image->unlockFocus();
    return captured ? image : nullptr;
}

Ref<NSImage> KQTabDragAssistant::_imageForViewOfAttachedButton(const Ref<KQAttachedTabBarButton>& button,
                                                               const Ref<KQTabBarView>& bar, NSUInteger& styleMask)
{
    styleMask = 0;
    m_dragWindowOffset = NSZeroSize;
    auto item = button->tabViewItem();
    if (auto* d = bar->delegateProtocol()) {
        NSSize offset = NSZeroSize;
        NSUInteger mask = 0;
        if (auto image =
                d->tabViewImageForTabViewItemOffsetStyleMask(bar->tabView().get(), item.get(), &offset, &mask)) {
            m_dragWindowOffset = offset;
            styleMask = mask;
            return *image;
        }
    }
    // Without the delegate's picture: the tab's view as it is drawn now,
    // the tab image at its top left.
    return imageOfView(item ? item->view() : nullptr);
}

void KQTabDragAssistant::_beginDraggingWindowForPasteboardItem(const Ref<KQTabPasteboardItem>& item, NSPoint pointer)
{
    auto button = item->attachedTabBarButton();
    auto bar = item->sourceTabBar();
    auto image = imageOfView(button);
    if (!image) return;
    // The image stays under the pointer where the button was grabbed.
    const NSRect onScreen = bar->window()->convertRectToScreen(button->convertRectToView(button->bounds(), nullptr));
    m_pointerOffset = NSMakeSize(onScreen.origin.x - pointer.x, onScreen.origin.y - pointer.y);
    m_draggedTab = NSObject::alloc<KQTabDragWindowController>()->initWithImage(image, 0, m_currentTearOffStyle);
    m_draggedTab->window()->setFrameOrigin(onScreen.origin);
    m_draggedTab->window()->orderFront(nullptr);
    m_draggedTab->window()->displayIfNeeded();
}

void KQTabDragAssistant::placeDragWindows()
{
    if (!m_draggedTab) return;
    auto tab = m_draggedTab->window();
    const NSSize size = tab->frame().size;
    const NSPoint p = m_currentMouseLocation;
    NSPoint origin = m_centersDragWindows ? NSMakePoint(p.x - size.width / 2, p.y - size.height / 2)
                                          : NSMakePoint(p.x + m_pointerOffset.width, p.y + m_pointerOffset.height);
    tab->setFrameOrigin(origin);
    tab->displayIfNeeded();
    if (!m_draggedView) return;
    // The view image holds the tab image at the offset from its top left.
    auto view = m_draggedView->window();
    const NSRect vf = view->frame();
    const NSPoint topLeft =
        NSMakePoint(origin.x - m_dragWindowOffset.width, origin.y + size.height + m_dragWindowOffset.height);
    view->setFrameOrigin(NSMakePoint(topLeft.x, topLeft.y - vf.size.height));
    view->displayIfNeeded();
}

void KQTabDragAssistant::startFade(bool towardsView)
{
    if (m_fadeTimer) m_fadeTimer->invalidate();
    m_fadingTowardsView = towardsView;
    Weak<KQTabDragAssistant> weak(this);
    m_fadeTimer = NSTimer::timerWithTimeInterval(kFadeInterval, true, [weak](const Ref<NSTimer>& timer) {
        if (auto self = weak.get()) self->fadeDragWindow(timer);
    });
    // The platform's drag loop runs the tracking mode.
    NSRunLoop::currentRunLoop()->addTimer(m_fadeTimer, NSRunLoopCommonModes);
}

void KQTabDragAssistant::fadeDragWindow(const Ref<NSTimer>& timer)
{
    if (!m_draggedTab || !m_draggedView) {
        timer->invalidate();
        m_fadeTimer = nullptr;
        return;
    }
    auto tab = m_draggedTab->window();
    auto view = m_draggedView->window();
    bool done;
    if (m_fadingTowardsView) {
        view->setAlphaValue(std::min(kViewWindowAlpha, view->alphaValue() + kFadeStep));
        tab->setAlphaValue(std::max<CGFloat>(0, tab->alphaValue() - kFadeStep));
        done = view->alphaValue() >= kViewWindowAlpha;
    } else {
        view->setAlphaValue(std::max<CGFloat>(0, view->alphaValue() - kFadeStep));
        tab->setAlphaValue(std::min<CGFloat>(1, tab->alphaValue() + kFadeStep));
        done = view->alphaValue() <= 0 && tab->alphaValue() >= 1;
    }
    if (!done) return;
    timer->invalidate();
    m_fadeTimer = nullptr;
}

void KQTabDragAssistant::_endDraggingWindowForPasteboardItem(const Ref<KQTabPasteboardItem>&)
{
    if (m_fadeTimer) m_fadeTimer->invalidate();
    m_fadeTimer = nullptr;
    for (auto* controller : {&m_draggedTab, &m_draggedView}) {
        if (*controller) (*controller)->window()->orderOut(nullptr);
        *controller = nullptr;
    }
}

void KQTabDragAssistant::showTornOffWindow(const Ref<NSWindow>& window, NSPoint point)
{
    if (m_currentTearOffStyle == 1) return _expandWindow(window, point);
    keepOnScreen(window, point);
    window->makeKeyAndOrderFront(nullptr);
}

void KQTabDragAssistant::_expandWindow(const Ref<NSWindow>& window, NSPoint point)
{
    const NSSize size = window->frame().size;
    window->setFrameTopLeftPoint(NSMakePoint(point.x - size.width / 2, point.y + size.height / 2));
    keepOnScreen(window, point);
    window->setAlphaValue(0);
    window->makeKeyAndOrderFront(nullptr);
    // A window has no animator of its own: a view animation fades it in.
    auto track = NSMutableDictionary::dictionary();
    track->setObject(window, NSString::stringWithUTF8String(NSViewAnimationTargetKey));
    track->setObject(NSString::stringWithUTF8String(NSViewAnimationFadeInEffect),
                     NSString::stringWithUTF8String(NSViewAnimationEffectKey));
    auto animation = NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(NSArray::arrayWithObject(track));
    animation->setDuration(kExpandDuration);
    animation->setAnimationBlockingMode(NSAnimationNonblocking);
    animation->startAnimation();
}
