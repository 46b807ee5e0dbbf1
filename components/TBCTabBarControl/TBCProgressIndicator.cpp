/*
 * Registers "animate" as a property and "stopAnimation:" as an action. The indicator holds its bar
 * weakly and reaches it through a checked cast, so a missing or foreign bar is never told
 * anything.
 */
#include "TBCTabBarControl/TBCProgressIndicator.h"

#include "Foundation/NSClass.h"

#include "TBCTabBarControl/TBCTabBarControl.h"

NS_CLASS_DEFINE(TBCProgressIndicator)

void TBCProgressIndicator::describeClass(NSClassMembers<TBCProgressIndicator>& m)
{
    m.property("animate", &TBCProgressIndicator::animate, &TBCProgressIndicator::setAnimate);
    m.action("stopAnimation:", &TBCProgressIndicator::stop);
}

Ref<TBCTabBarControl> TBCProgressIndicator::tabBar() const
{
    return dynamic_ref_cast<TBCTabBarControl>(m_tabBar.get());
}

void TBCProgressIndicator::setTabBar(const Ref<TBCTabBarControl>& bar) { m_tabBar = bar; }

void TBCProgressIndicator::setHidden(bool hidden)
{
    // Compared before the superclass call; after it, isHidden already equals the new value and no
    // change could be seen.
    const bool changed = hidden != isHidden();
    NSProgressIndicator::setHidden(hidden);
    if (!changed) return;
    if (auto bar = tabBar()) bar->update();
}

void TBCProgressIndicator::setAnimate(bool flag)
{
    if (flag) startAnimation(nullptr);
    else stop(nullptr);
}

void TBCProgressIndicator::stop(const Id& sender)
{
    // Drops startAnimation: requests queued for this indicator with a nil argument, then stops.
    NSObject::cancelPreviousPerformRequestsWithTarget(Id(this), "startAnimation:", nullptr);
    stopAnimation(sender);
}
