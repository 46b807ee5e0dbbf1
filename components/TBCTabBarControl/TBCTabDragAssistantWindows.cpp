// The windows of a tab drag: the cross-fade between the tab and the picture
// of its whole view, the pictures themselves, and the torn-off window
// growing out of the pointer.
#include <algorithm>

#include "AppKit/CGSWindowTransform.h"
#include "AppKit/CGWindowCapture.h"
#include "AppKit/NSAnimation.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSScreen.h"
#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

namespace {

// Timers here tick 30 times a second.
constexpr NSTimeInterval kFrameInterval = 1.0 / 30.0;
// Each fade tick moves a window's alpha by 0.15; 0.75 is the highest the view picture fades in to
// and the level the tab window returns to.
constexpr CGFloat kFadeStep = 0.15;
constexpr CGFloat kFadeCeiling = 0.75;
// Added to the window offset when the picture's window has a title bar, that is, a non-zero style
// mask.
constexpr CGFloat kTitleBarHeight = 22;
constexpr NSTimeInterval kExpandDuration = 0.25;

// Added to both modes so the timer keeps firing while the mouse is tracked during the drag as well
// as otherwise.
void addToBothModes(const Ref<NSTimer>& timer)
{
    auto loop = NSRunLoop::currentRunLoop();
    loop->addTimer(timer, NSDefaultRunLoopMode);
    loop->addTimer(timer, NSEventTrackingRunLoopMode);
}

// A torn-off window goes where its tab was dropped, moved as little as it
// takes to lie within the visible frame of the screen under the drop point
// (left and top edges first when it is larger than that frame).
void keepOnScreen(const Ref<NSWindow>& window, NSPoint drop)
{
    Ref<NSScreen> screen;
    const auto screens = NSScreen::screens();
    // Where several screens contain the drop point, the last one in the list wins; with none, the
    // main screen is used, and without that the window stays put.
    for (const auto& s : screens->objects())
        if (auto candidate = static_ref_cast<NSScreen>(s); NSPointInRect(drop, candidate->frame())) screen = candidate;
    if (!screen) screen = NSScreen::mainScreen();
    if (!screen) return;
    const NSRect visible = screen->visibleFrame();
    NSRect f = window->frame();
    // Example: a visible x range from 0 to 1440 and a 400-wide window at x 1200 gives min(1200,
    // 1040) = 1040, inside the frame.
    f.origin.x = std::max(std::min(f.origin.x, NSMaxX(visible) - f.size.width), visible.origin.x);
    f.origin.y = std::min(std::max(f.origin.y, visible.origin.y), NSMaxY(visible) - f.size.height);
    // The window moves only when clamping changed its origin.
    if (!NSEqualPoints(f.origin, window->frame().origin)) window->setFrameOrigin(f.origin);
}

}  // namespace

void TBCTabDragAssistant::startFadeTimer(const SEL& selector)
{
    // A repeating timer that sends selector to this object with no user info.
    m_fadeTimer = NSTimer::timerWithTimeInterval(kFrameInterval, Id(this), selector, nullptr, true);
    addToBothModes(m_fadeTimer);
}

void TBCTabDragAssistant::stopFadeTimer()
{
    // Does nothing without a timer, so it may be called twice.
    if (!m_fadeTimer) return;
    m_fadeTimer->invalidate();
    m_fadeTimer = nullptr;
}

void TBCTabDragAssistant::fadeInDragWindow(const Id&)
{
    auto viewWindow = m_draggedView ? m_draggedView->window() : nullptr;
    auto tabWindow = m_draggedTab ? m_draggedTab->window() : nullptr;
    // Cross-fades towards the picture. Each tick the tab window loses 0.15 and the view window
    // gains it, until the view reaches 0.75 or either window is missing; then the timer stops.
    if (viewWindow && tabWindow && viewWindow->alphaValue() < kFadeCeiling) {
        tabWindow->setAlphaValue(tabWindow->alphaValue() - kFadeStep);
        viewWindow->setAlphaValue(viewWindow->alphaValue() + kFadeStep);
        return;
    }
    stopFadeTimer();
}

void TBCTabDragAssistant::fadeOutDragWindow(const Id&)
{
    auto viewWindow = m_draggedView ? m_draggedView->window() : nullptr;
    auto tabWindow = m_draggedTab ? m_draggedTab->window() : nullptr;
    // Once faded out, or with no view window, the alphas are set to exactly 0 and 0.75, absorbing
    // any overshoot of the steps, and the timer stops.
    if (!viewWindow || viewWindow->alphaValue() <= 0) {
        if (viewWindow) viewWindow->setAlphaValue(0);
        if (tabWindow) tabWindow->setAlphaValue(kFadeCeiling);
        stopFadeTimer();
        return;
    }
    // Otherwise the tab window climbs back towards 0.75 while the view window drops by 0.15.
    if (tabWindow && tabWindow->alphaValue() < kFadeCeiling)
        tabWindow->setAlphaValue(tabWindow->alphaValue() + kFadeStep);
    viewWindow->setAlphaValue(viewWindow->alphaValue() - kFadeStep);
}

// Makes the picture of the tab's view for the drag window: the delegate's answer with the tab
// drawn in, or else a snapshot of the item's view. The style mask is zeroed first so an early null
// return leaves it defined, and m_dragWindowOffset is set on every path past those returns.
Ref<NSImage> TBCTabDragAssistant::_imageForViewOfCell(const Ref<TBCTabBarCell>& cell, NSUInteger* styleMask)
{
    *styleMask = 0;
    auto source = m_sourceTabBar;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    if (!source || !item) return nullptr;

    Ref<NSImage> viewImage;
    auto* delegate = source->tabBarDelegate();
    NSSize offset = NSZeroSize;
    std::optional<Ref<NSImage>> answer;
    if (delegate)
        answer = delegate->tabViewImageForTabViewItemOffsetStyleMask(source->tabView().get(), item.get(), &offset,
                                                                     styleMask);
    // An answer from the delegate is taken even if it holds no image; only with no answer is the
    // view snapshotted.
    if (answer) {
        viewImage = *answer;
        auto tabImage = m_draggedTab ? m_draggedTab->image() : nullptr;
        if (viewImage && tabImage) {
            // The tab is drawn into the picture where its bar shows it.
            NSPoint at = NSMakePoint(offset.width, viewImage->size().height - offset.height);
            auto* style = source->tabStyle();
            if (source->orientation() == TBCHorizontalOrientation) {
                // A tab image shorter than the cells is raised by the difference, and the offset
                // shrinks by it: a cell height of 22 and a tab of 20 give 2.
                const CGFloat lower = (style ? style->tabCellHeight() : 0) - tabImage->size().height;
                at.y += lower;
                offset.height -= lower;
            } else {
                // In a vertical bar the tab sits at the bar's right edge.
                at.x += source->frame().size.width - tabImage->size().width;
            }
            viewImage->lockFocus();
            NSImageAppKitExt::drawAtPoint(tabImage, at, NSCompositeSourceOver);
            viewImage->unlockFocus();
        }
    } else if (auto view = item->view()) {
        // The tab's view as it shows now, subviews included.
        const NSRect bounds = view->bounds();
        // Without a bitmap the result stays null.
        auto rep = view->bitmapImageRepForCachingDisplayInRect(bounds);
        if (rep) {
            view->cacheDisplayInRect(bounds, rep);
            viewImage = NSImage::initWithSize(view->frame().size);
            viewImage->addRepresentation(rep);
        }
    }
    // A title bar pushes the offset down by its height.
    if (*styleMask != 0) offset.height += kTitleBarHeight;
    m_dragWindowOffset = offset;
    return viewImage;
}

// Copies what the window server holds for window into an image of its size; a zero-sized frame, no
// context or a failed copy gives null.
Ref<NSImage> TBCTabDragAssistant::_miniwindowImageOfWindow(const Ref<NSWindow>& window)
{
    const NSRect frame = window->frame();
    if (frame.size.width <= 0 || frame.size.height <= 0) return nullptr;
    auto image = NSImage::initWithSize(frame.size);
    image->lockFocus();
    auto context = NSGraphicsContext::currentContext();
    const bool copied = context && CGContextCopyWindowCaptureContentsToRect(
                                       context->graphicsPort(), CGRectMake(0, 0, frame.size.width, frame.size.height),
                                       CGSMainConnectionID(), window->windowNumber(), 0);
    image->unlockFocus();
    return copied ? image : nullptr;
}

void TBCTabDragAssistant::showTornOffWindow(const Ref<NSWindow>& window, NSPoint point)
{
    // Only the alpha-window style places the window directly; every other style grows it from the
    // point.
    if (m_currentTearOffStyle != TBCTearOffAlphaWindow) return _expandWindow(window, point);
    keepOnScreen(window, point);
    window->makeKeyAndOrderFront(nullptr);
}

void TBCTabDragAssistant::_expandWindow(const Ref<NSWindow>& window, NSPoint point)
{
    const NSSize size = window->frame().size;
    // Centres the window on the point before clamping it on screen.
    window->setFrameTopLeftPoint(NSMakePoint(point.x - size.width / 2, point.y + size.height / 2));
    keepOnScreen(window, point);
    window->setAlphaValue(0);
    window->makeKeyAndOrderFront(nullptr);
    auto animation = NSObject::alloc<NSAnimation>()->initWithDuration(kExpandDuration, NSAnimationEaseInOut);
    animation->setAnimationBlockingMode(NSAnimationNonblocking);
    // The animation begins a tenth of the way in.
    animation->setCurrentProgress(0.1f);
    animation->startAnimation();
    // The timer carries the window and the animation under the keys that the timer method reads
    // back.
    auto info = NSDictionary::dictionaryWithObjectsAndKeys({window, "Window"_ns, animation, "Animation"_ns});
    auto timer = NSTimer::timerWithTimeInterval(kFrameInterval, Id(this), "_expandWindowTimerFired:", info, true);
    addToBothModes(timer);
}

void TBCTabDragAssistant::_expandWindowTimerFired(const Id& sender)
{
    auto timer = dynamic_ref_cast<NSTimer>(sender);
    auto info = timer ? dynamic_ref_cast<NSDictionary>(timer->userInfo()) : nullptr;
    auto window = info ? dynamic_ref_cast<NSWindow>(info->objectForKey("Window"_ns)) : nullptr;
    auto animation = info ? dynamic_ref_cast<NSAnimation>(info->objectForKey("Animation"_ns)) : nullptr;
    // With its user info lost, the timer is stopped.
    if (!window || !animation) {
        if (timer) timer->invalidate();
        return;
    }
    // The window shows scaled about its centre by the animation's value.
    const double v = std::max(double(animation->currentValue()), 0.01);
    const NSRect f = window->frame();
    const CGFloat screenHeight = NSScreen::mainScreen() ? NSScreen::mainScreen()->frame().size.height : 0;
    CGAffineTransform t = CGAffineTransformMakeTranslation(f.size.width / 2, f.size.height / 2);
    t = CGAffineTransformScale(t, 1 / v, 1 / v);
    t = CGAffineTransformTranslate(t, -f.size.width / 2, -f.size.height / 2);
    // Moves into window-server coordinates, with y measured from the top of the main screen: a
    // screen 900 high, origin y 300 and height 200 give -400.
    t = CGAffineTransformTranslate(t, -f.origin.x, (f.origin.y + f.size.height) - screenHeight);
    CGSSetWindowTransform(CGSMainConnectionID(), window->windowNumber(), t);
    // The window fades in as it grows.
    window->setAlphaValue(v);
    if (animation->isAnimating()) return;
    timer->invalidate();
    // Grown: the window shows as drawn wherever it goes next.
    CGSSetWindowTransform(CGSMainConnectionID(), window->windowNumber(), CGAffineTransformIdentity);
}
