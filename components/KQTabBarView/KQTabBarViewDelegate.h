#pragma once
// What a tab bar view tells and asks its delegate. The first argument is
// always the bound tab view. Every method is optional: nullopt (or doing
// nothing) means "not implemented" and the bar uses its own default. The
// tab view's own delegate calls reach the bar's delegate through the bar,
// which is the tab view's delegate.
#include <optional>

#include "AppKit/NSDragging.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSTabViewDelegate.h"
#include "AppKit/NSTabViewItem.h"
#include "Foundation/NSArray.h"

class KQTabBarView;

class KQTabBarViewDelegate : public NSTabViewDelegate {
public:
    // --- Asked and told by the bar ---
    // Dragged types the bar accepts besides its own tab type.
    virtual std::optional<Ref<NSArray>> allowedDraggedTypesForTabView(NSTabView*) { return std::nullopt; }
    virtual void tabViewTabBarViewDidHide(NSTabView*, KQTabBarView*) { }
    virtual void tabViewTabBarViewDidUnhide(NSTabView*, KQTabBarView*) { }
    // A button whose item left the tab view, just before the button goes.
    virtual void tabViewDidDetachTabViewItem(NSTabView*, NSTabViewItem*) { }
    // The add-tab button was pressed.
    virtual void addNewTabToTabView(NSTabView*) { }
    // NO keeps the tab; YES by default.
    virtual std::optional<bool> tabViewShouldCloseTabViewItem(NSTabView*, NSTabViewItem*) { return std::nullopt; }
    virtual void tabViewWillCloseTabViewItem(NSTabView*, NSTabViewItem*) { }
    virtual void tabViewDidCloseTabViewItem(NSTabView*, NSTabViewItem*) { }
    // The context menu of a tab.
    virtual std::optional<Ref<NSMenu>> tabViewMenuForTabViewItem(NSTabView*, NSTabViewItem*) { return std::nullopt; }
    virtual std::optional<bool> tabViewValidateOverflowMenuItemForTabViewItem(NSTabView*, NSMenuItem*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // NO: the tab cannot be dragged.
    virtual std::optional<bool> tabViewShouldDragTabViewItemInTabBarView(NSTabView*, NSTabViewItem*, KQTabBarView*)
    {
        return std::nullopt;
    }
    // A foreign drag dropped on a tab; the answer is the drop's success (NO
    // by default).
    virtual std::optional<bool> tabViewAcceptedDraggingInfoOnTabViewItem(NSTabView*, NSDraggingInfo*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // NO by default: a tab cannot be torn off.
    virtual std::optional<bool> tabViewShouldAllowTabViewItemToLeaveTabBarView(NSTabView*, NSTabViewItem*,
                                                                               KQTabBarView*)
    {
        return std::nullopt;
    }

    // --- Asked by the layout and the buttons ---
    // YES hides the tab's close button.
    virtual std::optional<bool> tabViewDisableTabCloseForTabViewItem(NSTabView*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    virtual std::optional<Ref<NSString>> tabViewToolTipForTabViewItem(NSTabView*, NSTabViewItem*)
    {
        return std::nullopt;
    }
    // The tab went into (YES) or came out of (NO) the overflow menu.
    virtual void tabViewTabViewItemIsInOverflowMenu(NSTabView*, NSTabViewItem*, bool) { }

    // --- Asked and told by the drag engine ---
    virtual std::optional<NSUInteger> tabViewValidateDropProposedItemProposedIndexInTabBarView(
        NSTabView*, NSDraggingInfo*, NSTabViewItem*, NSUInteger, KQTabBarView*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSUInteger> tabViewValidateSlideOfProposedItemProposedIndexInTabBarView(NSTabView*,
                                                                                                  NSTabViewItem*,
                                                                                                  NSUInteger,
                                                                                                  KQTabBarView*)
    {
        return std::nullopt;
    }
    virtual void tabViewDidDropTabViewItemInTabBarView(NSTabView*, NSTabViewItem*, KQTabBarView*) { }
    virtual void tabViewCloseWindowForLastTabViewItem(NSTabView*, NSTabViewItem*) { }
    virtual std::optional<Ref<NSImage>> tabViewImageForTabViewItemOffsetStyleMask(NSTabView*, NSTabViewItem*,
                                                                                  NSSize* offset, NSUInteger* styleMask)
    {
        return std::nullopt;
    }
    virtual std::optional<Ref<KQTabBarView>> tabViewNewTabBarViewForDraggedTabViewItemAtPoint(NSTabView*,
                                                                                              NSTabViewItem*, NSPoint)
    {
        return std::nullopt;
    }
};
