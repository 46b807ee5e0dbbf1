/*
 * Checks how a tab bar talks to its delegate and behaves without one. The TabBarDelegateTest
 * fixture adds two helpers to the shared fixture: clickClose sends a real mouse click to a close
 * button, and tabLabels reads the tab view's items rather than the bar's buttons. Together they
 * show the model changing at once while the bar's buttons catch up only after the run loop is
 * pumped. The BarDelegate tests record each callback as a string in heard. They then compare the
 * exact sequence, covering refused closes, close notices, selection, the add-tab button and hiding
 * for a single tab.
 */
#include "AppKit/NSMenu.h"
#include "Foundation/NSClass.h"
#include "TabBarFixture.h"

namespace {

class TabBarDelegateTest : public TabBarTest {
protected:
    // Clicks the close button of the tab at the index.
    void clickClose(const Ref<KQTabBarView>& bar, size_t index)
    {
        // The index counts attached buttons in the order they are shown, not tab view items, so it
        // can be out of range when tabs sit in the overflow menu.
        auto button = bar->orderedAttachedButtons().at(index);
        auto close = button->closeButton();
        // An ASSERT in a void helper returns only from the helper, so the calling test carries on
        // after a hidden close button fails here.
        ASSERT_FALSE(close->isHidden());
        const NSRect f = close->frame();
        // The close button's frame is in its parent button's coordinates, which is why the point
        // is converted from the button and not from the bar.
        click(onScreen(button, NSMakePoint(NSMidX(f), NSMidY(f))));
    }
    // Lists the tab view's own items, so it reflects a close immediately, before the bar has
    // rebuilt its buttons.
    std::vector<std::string> tabLabels() const
    {
        std::vector<std::string> out;
        for (NSInteger i = 0; i < tabView->numberOfTabViewItems(); ++i)
            out.push_back(tabView->tabViewItemAtIndex(i)->label()->UTF8String());
        return out;
    }
};

TEST_F(TabBarDelegateTest, WithoutADelegateTheBarClosesSelectsAndOffersNoMenus)
{
    auto bar = barWithTabs(3);
    show(bar, NSMakeSize(520, 40));
    auto types = bar->registeredDraggedTypes();
    ASSERT_TRUE(types);
    ASSERT_EQ(types->count(), 1u);
    EXPECT_TRUE(KQTabBarViewAttachedButtonPboardType->isEqual(types->objectAtIndex(0).get()));

    auto second = bar->orderedAttachedButtons().at(1);
    EXPECT_FALSE(bar->menuForTabBarButton(second, nullptr));
    // The point (60, 11) falls inside the second 119-by-22 button, away from its close button.
    click(onScreen(second, NSMakePoint(60, 11)));
    EXPECT_EQ(tabView->selectedTabViewItem().get(), second->tabViewItem().get());

    clickClose(bar, 0);
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{"t1", "t2"}));
    // The tab view already lost t0 above; the bar's buttons follow only once the run loop has
    // processed the change.
    pump();
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"t1", "t2"}));
}

TEST_F(TabBarDelegateTest, TheDelegateMayRefuseACloseAndHearsOfTheOthers)
{
    auto bar = barWithTabs(3);
    auto delegate = NSObject::make<BarDelegate>();
    bar->setDelegate(delegate);
    show(bar, NSMakeSize(520, 40));

    delegate->allowClose = false;
    clickClose(bar, 1);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"should-close t1"}));
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{"t0", "t1", "t2"}));

    delegate->heard.clear();
    delegate->allowClose = true;
    clickClose(bar, 1);
    // Only the first two and the last notices are checked, since other notices may come between
    // will-close and did-close.
    ASSERT_GE(delegate->heard.size(), 3u);
    EXPECT_EQ(delegate->heard[0], "should-close t1");
    EXPECT_EQ(delegate->heard[1], "will-close t1");
    EXPECT_EQ(delegate->heard.back(), "did-close t1");
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{"t0", "t2"}));
}

TEST_F(TabBarDelegateTest, TheOnlyTabIsNotClosedUnlessAllowed)
{
    auto bar = barWithTabs(1);
    auto delegate = NSObject::make<BarDelegate>();
    bar->setDelegate(delegate);
    bar->setCanCloseOnlyTab(true);  // shows the close button...
    show(bar, NSMakeSize(520, 40));
    auto button = bar->orderedAttachedButtons().at(0);
    bar->setCanCloseOnlyTab(false);  // ...which a click now finds refused
    // With closing the only tab now refused, the close button is forced visible and wired to the
    // bar's own action so the click reaches the bar's handler; the delegate must not even be
    // asked.
    button->closeButton()->setHidden(false);
    button->closeButton()->setTarget(bar);
    button->closeButton()->setAction("_didClickCloseButton:");
    const NSRect f = button->closeButton()->frame();
    click(onScreen(button, NSMakePoint(NSMidX(f), NSMidY(f))));
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(tabView->numberOfTabViewItems(), 1);
}

TEST_F(TabBarDelegateTest, TheVisibleTabClosesWhileOthersWaitInTheOverflowMenu)
{
    auto bar = barWithTabs(3, NSMakeRect(0, 0, 160, 22));
    show(bar, NSMakeSize(160, 40));
    // A 160-point bar has room for one button, so t1 and t2 are only in the overflow menu.
    ASSERT_EQ(bar->numberOfAttachedButtons(), 1u);
    clickClose(bar, 0);
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{"t1", "t2"}));
}

TEST_F(TabBarDelegateTest, TheTabViewsCallsReachTheBarsDelegate)
{
    auto bar = barWithTabs(2);
    auto delegate = NSObject::make<BarDelegate>();
    bar->setDelegate(delegate);
    tabView->selectTabViewItemAtIndex(1);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"did-select t1"}));
    EXPECT_EQ(bar->orderedAttachedButtons().at(1)->state(), NSOnState);
    EXPECT_EQ(bar->orderedAttachedButtons().at(0)->state(), NSOffState);
}

// Counts the add-tab requests and hide notices.
class HideAndAddDelegate : public BarDelegate {
    NS_OBJECT(HideAndAddDelegate, BarDelegate)
protected:
    HideAndAddDelegate() = default;

public:
    void addNewTabToTabView(NSTabView*) override { heard.push_back("add"); }
    void tabViewTabBarViewDidHide(NSTabView*, KQTabBarView*) override { heard.push_back("hid"); }
    void tabViewTabBarViewDidUnhide(NSTabView*, KQTabBarView*) override { heard.push_back("unhid"); }
};
NS_CLASS_DEFINE(HideAndAddDelegate)

TEST_F(TabBarDelegateTest, TheAddButtonAsksForATabAndASingleTabHidesTheBar)
{
    auto bar = barWithTabs(2);
    auto delegate = NSObject::make<HideAndAddDelegate>();
    bar->setDelegate(delegate);
    bar->setShowAddTabButton(true);
    show(bar, NSMakeSize(520, 40));
    auto add = bar->addTabButton();
    ASSERT_FALSE(add->isHidden());
    // The add button sits at or after the right edge of the last tab button.
    EXPECT_GE(add->frame().origin.x, NSMaxX(bar->orderedAttachedButtons().back()->frame()));
    click(onScreen(add, NSMakePoint(NSMidX(add->bounds()), NSMidY(add->bounds()))));
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"add"}));

    delegate->heard.clear();
    bar->setHideForSingleTab(true);
    // Two tabs remain, so hiding for a single tab has no effect yet.
    EXPECT_FALSE(bar->isTabBarHidden());
    tabView->removeTabViewItem(tabView->tabViewItemAtIndex(1));
    pump();
    EXPECT_TRUE(bar->isTabBarHidden());
    EXPECT_TRUE(bar->isHidden());
    tabView->addTabViewItem(NSObject::alloc<NSTabViewItem>()->initWithIdentifier(nullptr));
    pump();
    EXPECT_FALSE(bar->isTabBarHidden());
    EXPECT_FALSE(bar->isHidden());
    // The "count" entries are not recorded by this class; only the add, hide and unhide notices
    // are its own.
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"count", "hid", "count", "unhid"}));
}

}  // namespace
