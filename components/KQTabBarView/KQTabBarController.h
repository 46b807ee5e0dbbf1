#pragma once
// The layout engine of one tab bar view. Each pass computes one number per
// button (its width in a horizontal bar, its y origin in a vertical one),
// decides how many buttons fit, gives each visible button its stacking
// frame, target and actions, and takes the buttons that do not fit out of
// the bar into the overflow menu (their tabs stay in the tab view). It is
// the overflow menu's delegate.
#include <vector>

#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuDelegate.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"

class KQTabBarView;

class KQTabBarController : public NSObject, public NSMenuDelegate {
    NS_OBJECT(KQTabBarController, NSObject)
protected:
    KQTabBarController() = default;

public:
    Ref<KQTabBarController> initWithTabBarView(const Ref<KQTabBarView>& view);

    // nil while every tab shows. Its items are made as it is asked for here
    // or by the menu before it shows, not by every layout.
    Ref<NSMenu> overflowMenu();
    // The same menu without making its items: what the pull-down is given.
    Ref<NSMenu> overflowMenuToShow() const { return m_overflowMenu; }
    void layoutButtons();

    using Buttons = std::vector<Ref<KQAttachedTabBarButton>>;
    std::vector<double> _generateWidthsFromAttachedButtons(const Buttons& buttons);
    void _setupAttachedButtons(const Buttons& buttons, const std::vector<double>& widths);
    // Lowers entries by a point at a time, last to first, while they stay at
    // or above the minimum and the sum exceeds the available width; answers
    // the points taken off.
    static NSInteger _shrinkWidths(std::vector<double>& widths, NSInteger minimum, double available);
    // Appends an item for the tab to the menu as it stands (made when
    // needed) and tells the delegate the tab is in it.
    void _addItemToOverflowMenu(const Ref<NSTabViewItem>& item, const Ref<NSString>& title);

    // --- NSMenuDelegate ---
    std::optional<NSInteger> numberOfItemsInMenu(NSMenu* menu) override;
    bool menuUpdateItemAtIndexShouldCancel(NSMenu* menu, NSMenuItem* item, NSInteger index, bool cancel) override;

private:
    void listInOverflowMenu(const Buttons& buttons, size_t shown);
    // One item per listed button, after the title item.
    void fillOverflowMenu();

    Weak<KQTabBarView> m_tabBarView;
    Ref<NSMenu> m_overflowMenu;
    // The buttons the menu lists, as of the last layout.
    Buttons m_listed;
    bool m_overflowMenuFilled = false;
};
