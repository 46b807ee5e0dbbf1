#pragma once
// The spinning indicator of a tab. Showing or hiding it changes the widths
// of the tabs, so it asks its bar to lay out again. A start asked for with a
// delay is dropped by a stop that comes first. "animate" is a key-value
// property (start or stop), so the indicator can follow a bound flag.
#include "AppKit/NSProgressIndicator.h"

class TBCTabBarControl;

class TBCProgressIndicator : public NSProgressIndicator {
    NS_OBJECT(TBCProgressIndicator, NSProgressIndicator)
protected:
    TBCProgressIndicator() = default;

public:
    static void describeClass(NSClassMembers<TBCProgressIndicator>& m);

    // The bar told about changes (not retained).
    Ref<TBCTabBarControl> tabBar() const;
    void setTabBar(const Ref<TBCTabBarControl>& bar);

    void setHidden(bool hidden) override;
    bool animate() const { return isAnimating(); }
    void setAnimate(bool flag);
    // stopAnimation: that also cancels a delayed startAnimation:.
    void stop(const Id& sender);

private:
    Weak<NSObject> m_tabBar;
};
