// Spring-loaded tabs: a drag of anything but tabs that rests over a tab
// selects it after the Finder's spring-loading delay. And foreign drops on a
// tab, which the delegate may accept.
#include <cmath>

#include "AppKit/NSPasteboard.h"
#include "Foundation/CFPreferences.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "KQTabBarView/KQTabBarView.h"

bool KQTabBarView::pasteboardHoldsTabs(const Ref<NSDraggingInfo>& info)
{
    auto pasteboard = info ? info->draggingPasteboard() : nullptr;
    return pasteboard && pasteboard->canReadItemWithDataConformingToTypes(
                             NSArray::arrayWithObject(KQTabBarViewAttachedButtonPboardType));
}

// A number, or a string holding only a number, of 0 to 10,000 milliseconds;
// anything else (the preference belongs to another program) is the default.
NSTimeInterval KQTabBarView::springingDelay()
{
    constexpr NSTimeInterval fallback = 0.668;
    Id value = CFPreferencesCopyAppValue("SpringingDelayMilliseconds"_ns, "com.apple.finder"_ns);
    double ms = NAN;
    if (auto n = dynamic_ref_cast<NSNumber>(value)) {
        // A flag is no number of milliseconds.
        if (n->kind() != NSNumber::Kind::Bool) ms = n->doubleValue();
    } else if (auto s = dynamic_ref_cast<NSString>(value)) {
        const std::string text = s->UTF8String();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (!text.empty() && end && *end == '\0') ms = parsed;
    }
    if (!std::isfinite(ms) || ms < 0 || ms > 10000) return fallback;
    return ms / 1000.0;
}

Ref<KQAttachedTabBarButton> KQTabBarView::attachedButtonAtPoint(NSPoint point) const
{
    for (auto& b : orderedAttachedButtons())
        if (NSMouseInRect(point, b->frame(), isFlipped())) return b;
    return nullptr;
}

void KQTabBarView::updateSpringLoadingForDrag(const Ref<NSDraggingInfo>& info)
{
    if (!info || pasteboardHoldsTabs(info)) return cancelSpringLoading();
    auto button = attachedButtonAtPoint(convertPointFromView(info->draggingLocation(), nullptr));
    auto item = button ? button->tabViewItem() : nullptr;
    if (!item) return cancelSpringLoading();
    if (m_springTimer && item == m_tabViewItemWithSpring) return;
    cancelSpringLoading();
    m_tabViewItemWithSpring = item;
    // Drags run their loop in the tracking mode: the timer must fire there.
    m_springTimer = NSTimer::timerWithTimeInterval(springingDelay(), Ref<NSObject>(this), "fireSpring:", info, false);
    NSRunLoop::currentRunLoop()->addTimer(m_springTimer, NSRunLoopCommonModes);
}

void KQTabBarView::cancelSpringLoading()
{
    if (m_springTimer) m_springTimer->invalidate();
    m_springTimer = nullptr;
    m_tabViewItemWithSpring = nullptr;
}

void KQTabBarView::fireSpring(const Ref<NSTimer>&)
{
    Ref<NSTabViewItem> item = m_tabViewItemWithSpring;
    m_springTimer = nullptr;
    m_tabViewItemWithSpring = nullptr;
    if (item && indexOfTabViewItem(item) != NSNotFound) selectTabViewItem(item);
}

bool KQTabBarView::performForeignDrop(const Ref<NSDraggingInfo>& info)
{
    cancelSpringLoading();
    if (!info || !m_tabView) return false;
    auto button = attachedButtonAtPoint(convertPointFromView(info->draggingLocation(), nullptr));
    auto* d = delegateProtocol();
    if (!button || !d) return false;
    return d->tabViewAcceptedDraggingInfoOnTabViewItem(m_tabView.get(), info.get(), button->tabViewItem().get())
        .value_or(false);
}
