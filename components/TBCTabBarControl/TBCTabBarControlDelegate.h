#pragma once
// What a tab bar control tells and asks its delegate, on top of the tab
// view's own delegate calls, which the control passes on. Every method is
// optional: nullopt (or doing nothing) means "not implemented", and the
// control then uses its own default. The delegate is not retained.
#include <optional>

#include "AppKit/NSDragging.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSTabView.h"

class TBCTabBarControl;

class TBCTabBarControlDelegate : public NSTabViewDelegate {
public:
    // tabView:didCloseTabViewItem: — the item left the bar.
    virtual void tabViewDidCloseTabViewItem(NSTabView*, NSTabViewItem*) { }
    // tabView:shouldCloseTabViewItem: — NO keeps the tab.
    virtual std::optional<bool> tabViewShouldCloseTabViewItem(NSTabView*, NSTabViewItem*) { return std::nullopt; }
    // tabView:disableTabCloseForTabViewItem: — YES hides the close button.
    virtual std::optional<bool> tabViewDisableTabCloseForTabViewItem(NSTabView*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // tabView:menuForTabViewItem: — the context menu of a tab.
    virtual std::optional<Ref<NSMenu>> tabViewMenuForTabViewItem(NSTabView*, NSTabViewItem*) { return std::nullopt; }
    // tabView:toolTipForTabViewItem:
    virtual std::optional<Ref<NSString>> tabViewToolTipForTabViewItem(NSTabView*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // tabView:validateOverflowMenuItem:forTabViewItem:
    virtual std::optional<bool> tabViewValidateOverflowMenuItemForTabViewItem(NSTabView*, NSMenuItem*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // tabView:shouldDragTabViewItem:fromTabBar: and
    // tabView:shouldDropTabViewItem:inTabBar: — YES when not implemented.
    virtual std::optional<bool> tabViewShouldDragTabViewItemFromTabBar(NSTabView*, NSTabViewItem*, TBCTabBarControl*)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> tabViewShouldDropTabViewItemInTabBar(NSTabView*, NSTabViewItem*, TBCTabBarControl*)
    {
        return std::nullopt;
    }
    // tabView:acceptedDraggingInfo:onTabViewItem: — other data dropped on a tab.
    virtual void tabViewAcceptedDraggingInfoOnTabViewItem(NSTabView*, NSDraggingInfo*, NSTabViewItem*) { }
    // allowedDraggedTypesForTabView: — types the bar accepts besides its tabs.
    virtual std::optional<Ref<NSArray>> allowedDraggedTypesForTabView(NSTabView*) { return std::nullopt; }
    // desiredWidthForVerticalTabBar:
    virtual std::optional<CGFloat> desiredWidthForVerticalTabBar(TBCTabBarControl*) { return std::nullopt; }
    // tabView:tabBarDidHide: / tabView:tabBarDidUnhide:
    virtual void tabViewTabBarDidHide(NSTabView*, TBCTabBarControl*) { }
    virtual void tabViewTabBarDidUnhide(NSTabView*, TBCTabBarControl*) { }
    // tabView:tabViewItem:isInOverflowMenu:
    virtual void tabViewTabViewItemIsInOverflowMenu(NSTabView*, NSTabViewItem*, bool) { }
    // accessibilityStringForTabView:objectCount: — the noun after a count.
    virtual std::optional<Ref<NSString>> accessibilityStringForTabViewObjectCount(NSTabView*, NSInteger)
    {
        return std::nullopt;
    }

    // --- Asked by the tab drag engine ---
    // tabView:shouldAllowTabViewItem:toLeaveTabBar:
    virtual std::optional<bool> tabViewShouldAllowTabViewItemToLeaveTabBar(NSTabView*, NSTabViewItem*,
                                                                           TBCTabBarControl*)
    {
        return std::nullopt;
    }
    // tabView:didDropTabViewItem:inTabBar:
    virtual void tabViewDidDropTabViewItemInTabBar(NSTabView*, NSTabViewItem*, TBCTabBarControl*) { }
    // tabView:newTabBarForDraggedTabViewItem:atPoint: — the bar of a new
    // window for a torn-off tab.
    virtual std::optional<Ref<TBCTabBarControl>> tabViewNewTabBarForDraggedTabViewItemAtPoint(NSTabView*,
                                                                                              NSTabViewItem*, NSPoint)
    {
        return std::nullopt;
    }
    // tabView:closeWindowForLastTabViewItem:
    virtual void tabViewCloseWindowForLastTabViewItem(NSTabView*, NSTabViewItem*) { }
    // tabView:imageForTabViewItem:offset:styleMask: — the picture of the
    // window a torn-off tab will make.
    virtual std::optional<Ref<NSImage>> tabViewImageForTabViewItemOffsetStyleMask(NSTabView*, NSTabViewItem*,
                                                                                  NSSize* offset, NSUInteger* styleMask)
    {
        return std::nullopt;
    }
};
