/*
 * Drives the drag window's image swap. initWithImage builds the window and keeps its view.
 * switchImages flips which image is the target and starts a quarter-second eased animation plus a
 * timer firing 30 times a second. animateTimer then resizes the window about the pointer and sets
 * the cross-fade on each tick until the animation ends. The timer targets the controller weakly
 * and is stopped when the animation finishes, on a new swap and in the destructor.
 */
#include "TBCTabBarControl/TBCTabDragWindowController.h"

#include "AppKit/NSColor.h"
#include "AppKit/NSEvent.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSRunLoop.h"

NS_CLASS_DEFINE(TBCTabDragWindowController)

namespace {

constexpr NSTimeInterval kFrameInterval = 1.0 / 30.0;
constexpr NSTimeInterval kSwitchDuration = 0.25;
constexpr CGFloat kWindowAlpha = 0.75;

}  // namespace

void TBCTabDragWindowController::describeClass(NSClassMembers<TBCTabDragWindowController>& m)
{
    // Registers the action that the swap timer sends.
    m.action("animateTimer:", &TBCTabDragWindowController::animateTimer);
}

TBCTabDragWindowController::~TBCTabDragWindowController()
{
    stopTimer();
    if (m_animation) m_animation->stopAnimation();
}

Ref<TBCTabDragWindowController> TBCTabDragWindowController::initWithImage(const Ref<NSImage>& image,
                                                                          NSUInteger styleMask, int32_t tearOffStyle)
{
    auto window = TBCTabDragWindow::dragWindowWithImage(image, styleMask);
    initWithWindow(window);
    m_view = window->dragView();
    m_tearOffStyle = tearOffStyle;
    if (tearOffStyle == TBCTearOffMiniwindow) {
        window->setBackgroundColor(NSColor::clearColor());
        window->setHasShadow(true);
    }
    // Every drag window starts at 0.75 alpha, whatever its style.
    window->setAlphaValue(kWindowAlpha);
    return this;
}

void TBCTabDragWindowController::stopTimer()
{
    if (!m_timer) return;
    m_timer->invalidate();
    m_timer = nullptr;
}

void TBCTabDragWindowController::switchImages()
{
    if (m_tearOffStyle != TBCTearOffMiniwindow || !m_view->alternateImage()) return;
    m_showingAlternate = !m_showingAlternate;

    // Turning round mid-way continues from the mirrored point.
    float progress = 0;
    if (m_animation) {
        // Example: reversing at progress 0.3 starts the new run at 0.7, where the eased fade value
        // mirrors the old one.
        progress = 1 - m_animation->currentProgress();
        m_animation->stopAnimation();
        m_animation = nullptr;
    }
    m_animation = NSObject::alloc<NSAnimation>()->initWithDuration(kSwitchDuration, NSAnimationEaseInOut);
    m_animation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_animation->setCurrentProgress(progress);
    m_animation->startAnimation();
    // The size interpolation runs from this frame.
    m_originalWindowFrame = window()->frame();

    stopTimer();
    // Held weakly, so a controller let go in mid-animation goes away.
    m_timer = NSTimer::timerWithTimeIntervalWeakTarget(kFrameInterval, Id(this), "animateTimer:", nullptr, true);
    auto loop = NSRunLoop::currentRunLoop();
    loop->addTimer(m_timer, NSDefaultRunLoopMode);
    loop->addTimer(m_timer, NSEventTrackingRunLoopMode);
}

void TBCTabDragWindowController::animateTimer(const Id&)
{
    if (!m_animation) return stopTimer();
    auto target = m_showingAlternate ? m_view->alternateImage() : m_view->image();
    const NSSize targetSize = target ? target->size() : NSZeroSize;
    const double v = m_animation->currentValue();
    const NSSize start = m_originalWindowFrame.size;
    // Example: going from 100 by 20 towards a 300 by 200 image at v 0.5 gives 200 by 110, centred
    // on the pointer.
    const NSSize size = NSMakeSize(start.width + v * (targetSize.width - start.width),
                                   start.height + v * (targetSize.height - start.height));
    const NSPoint mouse = NSEvent::mouseLocation();
    m_view->setFadeValue(m_showingAlternate ? 1 - v : v);
    window()->setFrame(NSMakeRect(mouse.x - size.width / 2, mouse.y - size.height / 2, size.width, size.height), true);
    // Once the animation ends, isAnimating turns false and the timer stops.
    if (!m_animation->isAnimating()) {
        m_animation = nullptr;
        stopTimer();
    }
}
