// Hiding and showing the bar, and what it hears from its window.
//
// Hiding takes the bar down to one point (a horizontal bar loses 21 points
// of height, a vertical one its width) in three steps of 1/30 s; the
// partner view, or without one the window, takes the room the bar gives up,
// and gives it back when the bar shows again.
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

namespace {

// Each run moves the frames in this many equal steps. m_currentStep counts from 1 to 3 during a
// run and is -1 when no run is under way.
constexpr NSInteger kShowHideSteps = 3;
constexpr CGFloat kHorizontalTravel = 21;

// Blends two rectangles linearly, one component at a time: t = 0 gives a and t = 1 gives b. A bar
// going from 30 high to 9 is 23 high at t = 1/3 and 16 at t = 2/3.
NSRect mix(const NSRect& a, const NSRect& b, double t)
{
    return NSMakeRect(a.origin.x + (b.origin.x - a.origin.x) * t, a.origin.y + (b.origin.y - a.origin.y) * t,
                      a.size.width + (b.size.width - a.size.width) * t,
                      a.size.height + (b.size.height - a.size.height) * t);
}

Ref<NSString> nsString(const char* text) { return NSString::stringWithUTF8String(text); }

}  // namespace

void TBCTabBarControl::hideTabBar(bool hide, bool animate)
{
    // Nothing happens before the first window update sets m_awakenedFromNib, while a run is in
    // progress, or when the bar is already in the asked state. m_isHidden flips at once, before
    // any frame moves.
    if (!m_awakenedFromNib || m_currentStep != -1 || hide == m_isHidden) return;
    m_isHidden = hide;
    if (hide) {
        // The subviews are kept here while the bar is hidden. showHideStep adds them back only
        // when a show run finishes.
        m_hiddenSubviews = subviews();
        for (auto& view : m_hiddenSubviews) view->removeFromSuperview();
    }

    CGFloat travel = kHorizontalTravel;
    if (m_orientation == TBCVerticalOrientation) {
        // A vertical bar travels its own width, or the width its delegate asks for when it gives
        // one.
        travel = CGFloat(m_tabBarWidth);
        if (auto delegate = tabBarDelegate())
            if (auto width = delegate->desiredWidthForVerticalTabBar(this)) travel = *width;
    }
    const CGFloat sign = hide ? -1 : 1;
    m_showHideFrom = frame();
    m_showHideTo = m_showHideFrom;
    if (m_orientation == TBCVerticalOrientation) m_showHideTo.size.width += sign * travel;
    else m_showHideTo.size.height += sign * travel;

    // The room goes to the partner view beside the bar, or to the window.
    m_showHideMovesWindow = !m_partnerView && window();
    if (m_partnerView) {
        m_partnerFrom = m_partnerView->frame();
        m_partnerTo = m_partnerFrom;
        if (m_orientation == TBCVerticalOrientation) {
            m_partnerTo.origin.x -= sign * travel;
            m_partnerTo.size.width += sign * travel;
        } else {
            m_partnerTo.size.height -= sign * travel;
            // Horizontally the partner takes the height the bar gives up. A partner lying above
            // the bar also moves its origin by the travel, so its top edge stays where it was.
            if (m_partnerFrom.origin.y >= NSMaxY(m_showHideFrom)) m_partnerTo.origin.y += sign * travel;
        }
    } else if (m_showHideMovesWindow) {
        m_windowFrom = window()->frame();
        m_windowTo = m_windowFrom;
        if (m_orientation == TBCVerticalOrientation) {
            m_windowTo.size.width += sign * travel;
        } else {
            // The height and the origin change in opposite directions, which keeps the window's
            // top edge fixed. Hiding takes 21 off the height and adds 21 to origin.y.
            m_windowTo.size.height += sign * travel;
            m_windowTo.origin.y -= sign * travel;
        }
    }

    m_currentStep = 0;
    if (!animate) {
        // Without animation the counter starts one short of the end, so the single call below
        // reaches t = 1 and finishes the run.
        m_currentStep = kShowHideSteps - 1;
        showHideStep();
        return;
    }
    m_showHideAnimationTimer =
        NSTimer::scheduledTimerWithTimeInterval(1.0 / 30.0, Id(this), "animateShowHide:", nullptr, true);
    // The timer is also added for the event tracking mode, so the steps keep running during mouse
    // tracking.
    NSRunLoop::currentRunLoop()->addTimer(m_showHideAnimationTimer, NSEventTrackingRunLoopMode);
}

void TBCTabBarControl::animateShowHide(const Ref<NSTimer>&) { showHideStep(); }

void TBCTabBarControl::showHideStep()
{
    if (m_currentStep < 0) return;
    ++m_currentStep;
    const double t = double(m_currentStep) / double(kShowHideSteps);
    setFrame(mix(m_showHideFrom, m_showHideTo, t));
    if (m_partnerView) m_partnerView->setFrame(mix(m_partnerFrom, m_partnerTo, t));
    if (m_showHideMovesWindow && window()) window()->setFrame(mix(m_windowFrom, m_windowTo, t), true);
    if (auto parent = superview()) parent->setNeedsDisplay(true);
    // Only the third step, at t = 1, goes on to end the run. On a show, the kept subviews return
    // unless something else has already given them a parent.
    if (m_currentStep < kShowHideSteps) return;

    if (m_showHideAnimationTimer) m_showHideAnimationTimer->invalidate();
    m_showHideAnimationTimer = nullptr;
    m_currentStep = -1;
    if (!m_isHidden) {
        for (auto& view : m_hiddenSubviews)
            if (!view->superview()) addSubview(view);
        m_hiddenSubviews.clear();
    }
    update(false);
    if (auto delegate = tabBarDelegate()) {
        if (m_isHidden) delegate->tabViewTabBarDidHide(m_tabView.get(), this);
        else delegate->tabViewTabBarDidUnhide(m_tabView.get(), this);
    }
}

void TBCTabBarControl::viewWillMoveToWindow(const Ref<NSWindow>& newWindow)
{
    auto center = NSNotificationCenter::defaultCenter();
    if (auto old = m_observedWindow.get()) {
        // The old window's notifications are dropped first, so a bar moved between windows hears
        // only from the window it is in.
        for (const char* name : {NSWindowDidBecomeKeyNotification, NSWindowDidResignKeyNotification,
                                 NSWindowDidUpdateNotification, NSWindowDidMoveNotification})
            center->removeObserver(Id(this), nsString(name), old);
    }
    if (m_showHideAnimationTimer) {
        // A run cut short here leaves the frames part way and m_isHidden at its new value.
        // Resetting the counter lets the next hideTabBar call through.
        m_showHideAnimationTimer->invalidate();
        m_showHideAnimationTimer = nullptr;
        m_currentStep = -1;
    }
    m_observedWindow = newWindow;
    if (!newWindow) return;
    center->addObserver(Id(this), "windowStatusDidChange:", nsString(NSWindowDidBecomeKeyNotification), newWindow);
    center->addObserver(Id(this), "windowStatusDidChange:", nsString(NSWindowDidResignKeyNotification), newWindow);
    if (!m_awakenedFromNib)
        center->addObserver(Id(this), "windowDidUpdate:", nsString(NSWindowDidUpdateNotification), newWindow);
    center->addObserver(Id(this), "windowDidMove:", nsString(NSWindowDidMoveNotification), newWindow);
}

void TBCTabBarControl::windowStatusDidChange(const Ref<NSNotification>&) { setNeedsDisplay(true); }

void TBCTabBarControl::windowDidMove(const Ref<NSNotification>&) { setNeedsDisplay(true); }

void TBCTabBarControl::windowDidUpdate(const Ref<NSNotification>& note)
{
    if (m_awakenedFromNib) return;
    // This is set before hideTabBar runs, because hideTabBar does nothing until it is.
    m_awakenedFromNib = true;
    NSNotificationCenter::defaultCenter()->removeObserver(Id(this), nsString(NSWindowDidUpdateNotification),
                                                          note ? note->object() : nullptr);
    if (!m_hideForSingleTab || m_cells->count() >= 2) return;
    // A bar that starts with a single tab starts collapsed.
    hideTabBar(true, false);
}
