/*
 * Covers the KQTabBarView core: default options, the style registry and naming, per-button state
 * masks, and coalesced updates that follow the tab view. It also checks the order of buttons whose
 * items have gone, delegate tool tips, keyed archiving with and without the tab view, and mouse
 * resizing of a vertical bar against its partner view. The fixture adds two test styles to the
 * registry before each test and removes them afterwards, so the registry does not carry test
 * styles from one test into another.
 */
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRunLoop.h"
#include "KQTabBarView/KQMetalTabStyle.h"
#include "KQTabBarView/KQTabBarController.h"
#include "TabBarFixture.h"

namespace {

class TabBarViewTest : public TabBarTest {
protected:
    void SetUp() override
    {
        // Base setup runs first so the windowing state exists, and in TearDown the styles are
        // removed before the base teardown runs, mirroring this order.
        TabBarTest::SetUp();
        KQTabBarView::registerTabStyleClass(NameOnlyStyle::staticClass());
        KQTabBarView::registerTabStyleClass(HorizontalOnlyStyle::staticClass());
    }
    void TearDown() override
    {
        KQTabBarView::unregisterTabStyleClass(NameOnlyStyle::staticClass());
        KQTabBarView::unregisterTabStyleClass(HorizontalOnlyStyle::staticClass());
        TabBarTest::TearDown();
    }
};

TEST_F(TabBarViewTest, NewBarsHaveTheDocumentedOptions)
{
    auto bar = static_ref_cast<KQTabBarView>(NSObject::alloc<KQTabBarView>()->initWithFrame(NSMakeRect(0, 0, 300, 22)));
    EXPECT_EQ(bar->orientation(), 0u);
    EXPECT_EQ(bar->buttonMinWidth(), 100);
    EXPECT_EQ(bar->buttonMaxWidth(), 280);
    EXPECT_EQ(bar->buttonOptimumWidth(), 130);
    EXPECT_EQ(bar->tearOffStyle(), 0u);
    EXPECT_EQ(bar->destinationIndexForDraggedItem(), NSUInteger(NSNotFound));
    struct Flag {
        const char* name;
        bool value, expected;
    };
    // Each flag travels with its name, so a failing comparison reports which option had the wrong
    // default.
    for (const Flag& f : {Flag{"onlyShowCloseOnHover", bar->onlyShowCloseOnHover(), false},
                          Flag{"canCloseOnlyTab", bar->canCloseOnlyTab(), false},
                          Flag{"disableTabClose", bar->disableTabClose(), false},
                          Flag{"hideForSingleTab", bar->hideForSingleTab(), false},
                          Flag{"showAddTabButton", bar->showAddTabButton(), false},
                          Flag{"sizeButtonsToFit", bar->sizeButtonsToFit(), false},
                          Flag{"useOverflowMenu", bar->useOverflowMenu(), true},
                          Flag{"allowsBackgroundTabClosing", bar->allowsBackgroundTabClosing(), true},
                          Flag{"allowsResizing", bar->allowsResizing(), true},
                          Flag{"selectsTabsOnMouseDown", bar->selectsTabsOnMouseDown(), true},
                          Flag{"automaticallyAnimates", bar->automaticallyAnimates(), false},
                          Flag{"alwaysShowActiveTab", bar->alwaysShowActiveTab(), false},
                          Flag{"allowsScrubbing", bar->allowsScrubbing(), false}})
        EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(bar->heightOfTabBarButtons(), 22);
    // A null item is not found and gives NSNotFound rather than failing.
    EXPECT_EQ(bar->indexOfTabViewItem(nullptr), NSUInteger(NSNotFound));
}

// Asked before any bar exists, the registry already knows the default
// styles: nothing has made a bar in this test's process.
TEST(TabBarViewStyles, TheDefaultStylesAreRegisteredBeforeTheFirstBarIsMade)
{
    // This uses plain TEST, with no fixture and so no bar made, and compares class identities by
    // address.
    EXPECT_EQ(KQTabBarView::registeredClassForStyleName("Metal"_ns), &KQMetalTabStyle::staticClass());
}

TEST_F(TabBarViewTest, StylesResolveByRegisteredNameOnly)
{
    auto bar = barWithTabs(2);
    bar->setStyleNamed("NameOnly"_ns);
    ASSERT_TRUE(bar->styleName());
    EXPECT_EQ(bar->styleName()->UTF8String(), std::string("NameOnly"));
    auto style = bar->style();
    // Every attached button must hold the very same style object as the bar, compared by pointer.
    for (auto& b : bar->attachedButtons()) EXPECT_EQ(b->style().get(), style.get());

    // An unknown name is ignored and the current style stays, rather than being cleared.
    bar->setStyleNamed("NoSuchStyle"_ns);
    EXPECT_EQ(bar->style().get(), style.get());

    // A known class that has been unregistered is no longer found by name, so the request is
    // ignored too. The class is registered again so that the orientation case below can use it and
    // TearDown's removal still finds it.
    KQTabBarView::unregisterTabStyleClass(HorizontalOnlyStyle::staticClass());
    EXPECT_FALSE(KQTabBarView::registeredClassForStyleName("HorizontalOnly"_ns));
    bar->setStyleNamed("HorizontalOnly"_ns);
    EXPECT_EQ(bar->style().get(), style.get());
    KQTabBarView::registerTabStyleClass(HorizontalOnlyStyle::staticClass());

    bar->setOrientation(KQTabBarVerticalOrientation);
    ASSERT_EQ(bar->orientation(), 1u);
    bar->setStyleNamed("HorizontalOnly"_ns);
    EXPECT_EQ(bar->styleName()->UTF8String(), std::string("HorizontalOnly"));
    // A style that cannot draw vertically wins over the orientation: choosing it turns the
    // vertical bar back to horizontal.
    EXPECT_EQ(bar->orientation(), 0u);
}

TEST_F(TabBarViewTest, StateMasksTellPositionAndSelectedNeighbours)
{
    auto single = barWithTabs(1);
    ASSERT_EQ(single->numberOfAttachedButtons(), 1u);
    // A lone tab gets mask 0x800, which none of the three tabs below has.
    EXPECT_EQ(single->orderedAttachedButtons()[0]->tabState(), 0x800u);

    auto bar = barWithTabs(3);
    tabView->selectTabViewItemAtIndex(1);
    auto buttons = bar->orderedAttachedButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // With the middle tab selected, the left, selected and right tabs get 0x108, 0x200 and 0x404.
    EXPECT_EQ(buttons[0]->tabState(), 0x108u);
    EXPECT_EQ(buttons[1]->tabState(), 0x200u);
    EXPECT_EQ(buttons[2]->tabState(), 0x404u);
    EXPECT_EQ(buttons[1]->state(), NSOnState);

    bar->setDestinationIndexForDraggedItem(2);
    // The buttons are fetched again after the drop index is set, and the test then reads each
    // button's tab state.
    buttons = bar->orderedAttachedButtons();
    EXPECT_EQ(buttons[1]->tabState() & 0xC0u, 0x80u);  // its right neighbour is where the drop goes
    EXPECT_EQ(buttons[2]->tabState() & 0xC0u, 0u);
}

TEST_F(TabBarViewTest, ButtonsFollowTheTabViewAndRequestsForUpdatesCoalesce)
{
    auto bar = barWithTabs(2);
    auto delegate = NSObject::make<BarDelegate>();
    bar->setDelegate(delegate);
    auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(nullptr);
    item->setLabel("new"_ns);
    const NSUInteger before = bar->updateCount();
    tabView->addTabViewItem(item);
    // The tab view's change and both requests fold into one pending update, which runs on the next
    // pump: the update count rises by exactly one, and the delegate hears "count" only once.
    bar->setNeedsUpdate(true);
    bar->setNeedsUpdate(true);
    EXPECT_TRUE(bar->needsUpdate());
    pump();
    EXPECT_EQ(bar->updateCount(), before + 1);
    EXPECT_FALSE(bar->needsUpdate());
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"t0", "t1", "new"}));
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"count"}));

    delegate->heard.clear();
    // Moving an item through the bar neither schedules an update nor reports a count change, so
    // the buttons keep their old order until update(false) runs.
    bar->moveTabViewItem(item, 0);
    EXPECT_FALSE(bar->needsUpdate());
    EXPECT_EQ(std::count(delegate->heard.begin(), delegate->heard.end(), "count"), 0);
    bar->update(false);
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"new", "t0", "t1"}));
    EXPECT_EQ(tabView->selectedTabViewItem().get(), item.get());
}

TEST_F(TabBarViewTest, ItemsMissingFromTheTabViewSortLastInTheirOrder)
{
    auto bar = barWithTabs(3);
    auto items = tabView->tabViewItems();
    // Take two items out behind the bar's back (no update runs).
    bar->setIsReorderingTabViewItems(true);
    tabView->removeTabViewItem(dynamic_ref_cast<NSTabViewItem>(items->objectAtIndex(1)));
    tabView->removeTabViewItem(dynamic_ref_cast<NSTabViewItem>(items->objectAtIndex(0)));
    bar->setIsReorderingTabViewItems(false);
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"t2", "t0", "t1"}));
}

TEST_F(TabBarViewTest, ButtonsTakeTheirToolTipFromTheDelegate)
{
    auto bar = barWithTabs(2);
    auto delegate = NSObject::make<BarDelegate>();
    delegate->answersToolTip = true;
    bar->setDelegate(delegate);
    // The explicit update makes the buttons ask the delegate, which now answers, for their tool
    // tips.
    bar->update(false);
    auto buttons = bar->orderedAttachedButtons();
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(buttons[1]->toolTip());
    EXPECT_EQ(buttons[1]->toolTip()->UTF8String(), std::string("tip t1"));
}

}  // namespace

#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"

namespace {

TEST_F(TabBarViewTest, AnArchivedBarComesBackWithItsOptionsAndTabView)
{
    auto bar = barWithTabs(3);
    bar->setSizeButtonsToFit(true);
    bar->setButtonMinWidth(80);
    bar->setShowAddTabButton(true);
    bar->setTearOffStyle(1);
    tabView->selectTabViewItemAtIndex(2);
    // The tab view and the bar are archived together in one array, so the unarchived bar can be
    // linked to the unarchived tab view.
    auto data = NSKeyedArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({tabView, bar}));
    auto list = dynamic_ref_cast<NSArray>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    auto tabs = dynamic_ref_cast<NSTabView>(list->objectAtIndex(0));
    auto back = dynamic_ref_cast<KQTabBarView>(list->objectAtIndex(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame(), bar->frame());
    EXPECT_TRUE(back->sizeButtonsToFit());
    EXPECT_EQ(back->buttonMinWidth(), 80);
    EXPECT_TRUE(back->showAddTabButton());
    EXPECT_EQ(back->tearOffStyle(), 1u);
    EXPECT_TRUE(back->useOverflowMenu());
    EXPECT_EQ(std::string(back->styleName()->UTF8String()), "Metal");
    // The link, the delegate and the buttons are checked only after the run loop has turned once.
    pump();
    ASSERT_EQ(back->tabView().get(), tabs.get());
    EXPECT_EQ(tabs->delegate().get(), back.get());
    EXPECT_EQ(labels(back), (std::vector<std::string>{"t0", "t1", "t2"}));
    EXPECT_EQ(back->orderedAttachedButtons().at(2)->state(), NSOnState);

    // Alone, the bar keeps no tab view (that is its owner's to archive).
    auto alone = dynamic_ref_cast<KQTabBarView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(bar)));
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->tabView());
    EXPECT_EQ(alone->numberOfAttachedButtons(), 0u);
}

// A vertical bar beside a partner view: its right edge, dragged with the
// mouse, changes its width within the button widths' limits and moves the
// partner's left edge with it; without the option, a partner or a vertical
// bar the edge is an ordinary part of the tab under it.
TEST_F(TabBarViewTest, AVerticalBarResizesAgainstItsPartnerByItsRightEdge)
{
    struct Case {
        const char* name;
        bool allows, partner, vertical;
        double width, partnerX;  // after dragging the edge 40 points right
    };
    for (const Case c :
         {Case{"resizes", true, true, true, 160, 160}, Case{"not allowed", false, true, true, 120, 120},
          Case{"no partner", true, false, true, 120, 120}, Case{"horizontal", true, true, false, 120, 120}}) {
        // The bar is 120 points wide, and the partner sits beside it from x 120 to 320 in the same
        // content view.
        auto bar = barWithTabs(3, NSMakeRect(0, 0, 120, 180));
        bar->setOrientation(c.vertical ? KQTabBarVerticalOrientation : KQTabBarHorizontalOrientation);
        bar->setAllowsResizing(c.allows);
        auto partner = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(120, 0, 200, 180));
        auto content = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 320, 180));
        content->addSubview(bar);
        content->addSubview(partner);
        if (c.partner) bar->setPartnerView(partner);
        show(content, NSMakeSize(320, 180));
        tabView->selectTabViewItemAtIndex(1);

        // The resize edge exists only when the option is on, a partner is set and the bar is
        // vertical; any one of these missing turns it off.
        const bool edge = c.allows && c.partner && c.vertical;
        moveTo(bar, NSMakePoint(60, 90));  // the window sets its cursor rectangles
        ASSERT_EQ(bar->cursorRects().size(), edge ? 1u : 0u) << c.name;
        if (edge) {
            // The edge strip covers the last 3 points of the bar, from x 117 to 120, over its full
            // height.
            EXPECT_EQ(bar->cursorRects()[0].rect, NSMakeRect(117, 0, 3, 180)) << c.name;
        }

        // A point from the right edge: on the first tab of a vertical bar,
        // below the row of a horizontal one (where moving would drag a tab).
        const NSPoint start = onScreen(bar, NSMakePoint(118.5, c.vertical ? 10 : 100));
        server().injectMouse(NSEventTypeLeftMouseDown, start, 0);
        // Four pointer steps of 10 points move the mouse 40 points right before the release.
        for (int dx = 10; dx <= 40; dx += 10) server().injectPointer(NSMakePoint(start.x + dx, start.y), 0);
        server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(start.x + 40, start.y), 0);
        pump();
        // Off the edge the press dragged the tab, which slides back.
        NSRunLoop::currentRunLoop()->advance(0.1);
        pump();
        // When resizing, the bar becomes 120 + 40 = 160 wide and the partner starts at 160. Its
        // right edge stays at 320, so it narrows from 200 to 160.
        EXPECT_EQ(bar->frame().size.width, c.width) << c.name;
        EXPECT_EQ(partner->frame().origin.x, c.partnerX) << c.name;
        EXPECT_EQ(NSMaxX(partner->frame()), 320) << c.name;
        EXPECT_FALSE(bar->isResizing()) << c.name;
        // Only a press that did not resize reaches the tab under it.
        if (c.vertical) {
            // A press on the edge never reaches the first tab, so tab 1 stays selected; otherwise
            // the press lands on tab 0 and selects it.
            EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), edge ? 1 : 0) << c.name;
        }
        if (!edge) continue;
        EXPECT_EQ(bar->tabBarWidth(), 160) << c.name;
        EXPECT_EQ(bar->orderedAttachedButtons().at(0)->frame().size.width, 160) << c.name;
        // The cursor strip follows the new width and now covers x 157 to 160.
        EXPECT_EQ(bar->cursorRects().at(0).rect, NSMakeRect(157, 0, 3, 180)) << c.name;

        // Far past either limit the width stops just inside it.
        for (const auto& [to, width] : {std::pair{400.0, 279.0}, std::pair{-400.0, 101.0}}) {
            // Each drag starts 1 point left of the current right edge, inside the edge strip, at y
            // 10.
            const NSPoint from = onScreen(bar, NSMakePoint(bar->frame().size.width - 1, 10));
            server().injectMouse(NSEventTypeLeftMouseDown, from, 0);
            server().injectPointer(NSMakePoint(from.x + to / 2, from.y), 0);
            server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(from.x + to, from.y), 0);
            pump();
            EXPECT_EQ(bar->frame().size.width, width) << to;
            EXPECT_EQ(partner->frame().origin.x, width) << to;
        }
    }
}

}  // namespace
