/*
 * Checks how TBCTabBarControl lays out its cells: how the width left after the margins is shared,
 * when tabs move to the overflow menu and what that menu shows, the state flags of each cell, and
 * that cells follow tabs as they are added, closed and moved. Each test builds a bar with the
 * fixture's makeBar and adds tabs through the fixture's tabView, which lays the bar out again. It
 * then reads the cells, the controller's overflow menu and the bar's buttons. One test checks that
 * a layout that passes over unchanged hidden cells gives what a layout of every cell gives.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "AppKit/NSMenuItem.h"
#include "Foundation/NSClass.h"
#include "TabBarFixture.h"

namespace {

// An identifier with the values a tab can show: an icon and a count.
class TabIdentity : public NSObject {
    NS_OBJECT(TabIdentity, NSObject)
protected:
    TabIdentity() = default;

public:
    // Registers the two accessor pairs under the names "icon" and "objectCount". The overflow menu
    // test uses an instance as a tab's identifier and expects that tab's menu entry to show this
    // icon and a count of 3 as " (3)".
    static void describeClass(NSClassMembers<TabIdentity>& m)
    {
        m.property("icon", &TabIdentity::icon, &TabIdentity::setIcon);
        m.property("objectCount", &TabIdentity::objectCount, &TabIdentity::setObjectCount);
    }
    Ref<NSImage> icon() const { return m_icon; }
    void setIcon(const Ref<NSImage>& icon) { m_icon = icon; }
    NSInteger objectCount() const { return m_count; }
    void setObjectCount(NSInteger count) { m_count = count; }

private:
    Ref<NSImage> m_icon;
    NSInteger m_count = 0;
};
NS_CLASS_DEFINE(TabIdentity)

// Turns the first cell in the overflow menu on, the first time it hears of
// a tab going there: in the middle of a layout.
class MeddlingDelegate : public NSObject, public TBCTabBarControlDelegate {
    NS_OBJECT(MeddlingDelegate, NSObject)
protected:
    MeddlingDelegate() = default;

public:
    // Must be set before the delegate is installed, because the callback reads the bar's cells
    // through it.
    Ref<TBCTabBarControl> bar;
    bool meddled = false;
    void tabViewTabViewItemIsInOverflowMenu(NSTabView*, NSTabViewItem*, bool flag) override
    {
        // Calls with flag false report a tab leaving the overflow menu and are ignored, as is
        // every call after the first meddling.
        if (meddled || !flag) return;
        meddled = true;
        // Walks the cells in bar order, turns on only the first one already marked as in the
        // overflow menu, and returns; if none is marked yet, nothing changes.
        for (const auto& entry : bar->cells()->objects())
            if (auto* cell = static_cast<TBCTabBarCell*>(entry.get()); cell->isInOverflowMenu())
                return cell->setState(NSOnState);
    }
};
NS_CLASS_DEFINE(MeddlingDelegate)

std::vector<std::string> letters(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::string(1, char('A' + i)));
    return out;
}

using TabBarLayoutTest = TabBarTest;

TEST_F(TabBarLayoutTest, FixedWidthsShareTheRowAndOverflowBelowTheMinimum)
{
    // Each case gives the tab count, the widths of the shown cells in order, and how many tabs end
    // up in the menu. Three tabs keep 130 each because 390 fits in 500. Four would need 520, so
    // they share 500 as 125s. Ten can show only five at 100 each, and the other five go to the
    // menu.
    struct Case {
        int tabs;
        std::vector<double> widths;
        int overflowed;
    };
    // 500 points for cells: the bar's width less the margins of 10 and 24.
    for (const Case& c :
         {Case{3, {130, 130, 130}, 0}, Case{4, {125, 125, 125, 125}, 0}, Case{10, {100, 100, 100, 100, 100}, 5}}) {
        SCOPED_TRACE(c.tabs);
        // A fresh bar and tab view for each case, so nothing carries over from the previous case.
        auto bar = makeBar(534, letters(c.tabs));
        ASSERT_EQ(bar->availableCellWidth(), 500);
        EXPECT_EQ(widthsOf(bar), c.widths);
        auto menu = bar->controller()->overflowMenu();
        // The menu's first item is the pull-down's title item, so there is one entry fewer than
        // items; no menu counts as none.
        EXPECT_EQ(menu ? menu->numberOfItems() - 1 : 0, c.overflowed);
        // The pull-down must be visible exactly when at least one tab is hidden.
        EXPECT_EQ(bar->overflowPopUpButton()->isHidden(), c.overflowed == 0);
        if (menu) {
            // The pull-down must hold the very menu object the controller returns.
            EXPECT_EQ(bar->overflowPopUpButton()->menu().get(), menu.get());
        }
        EXPECT_EQ(bar->numberOfVisibleTabs(), NSInteger(c.widths.size()));
    }
}

TEST_F(TabBarLayoutTest, SizedCellsShrinkTowardTheMinimumAndShareTheLeftover)
{
    auto bar = makeBar(634, {});
    auto style = NSObject::make<TableWidthStyle>();
    style->widths = {{"a", 200}, {"b", 90}, {"c", 150}, {"d", 120}, {"e", 300}};
    bar->setStyle(style);
    // With sizeCellsToFit on, the widths come from the style's table, which is looked up by each
    // tab's title.
    bar->setSizeCellsToFit(true);
    for (auto l : {"a", "b", "c", "d", "e"}) addItem(l);
    // The desired widths add up to 860, more than the 600 points for cells. The result adds up to
    // exactly 600: 143 + 91 + 124 + 100 + 142.
    EXPECT_EQ(widthsOf(bar), (std::vector<double>{143, 91, 124, 100, 142}));

    std::vector<double> entries = {150, 120, 101};
    // The return is the total taken off: 150 down to 110 frees 40, and 120 down to 110 frees 10,
    // while 101 is left alone.
    EXPECT_EQ(TBCTabBarController::_shrinkWidths(entries, 110, 0), 40 + 10);
    EXPECT_EQ(entries, (std::vector<double>{110, 110, 101}));  // never below the minimum
}

TEST_F(TabBarLayoutTest, TwoTabsShowWhenThereIsRoomForOneAndOneWhenThereIsRoomForNone)
{
    auto style = NSObject::make<TableWidthStyle>();
    style->widths = {{"A", 80}, {"B", 80}, {"C", 80}};
    // 154 points leave 120 for cells, which is room for one tab at the minimum of 100. Yet two
    // tabs show, sharing the 120 as 60 each, and the third is hidden.
    auto two = makeBar(154, {});
    two->setStyle(style);
    for (auto l : {"A", "B", "C"}) addItem(l);
    EXPECT_EQ(widthsOf(two), (std::vector<double>{60, 60}));

    // A single tab in 60 points, below the minimum of 100, still shows.
    auto one = makeBar(94, {});
    one->setStyle(style);
    // addItem adds to the fixture's tabView, which makeBar has just replaced with the tab view of
    // one. So this tab goes to one, and two stays as it was.
    addItem("A");
    EXPECT_EQ(widthsOf(one), (std::vector<double>{60}));
}

TEST_F(TabBarLayoutTest, TabStatesMarkPositionsAndTheSelectedNeighbours)
{
    auto bar = makeBar(534, {"A", "B", "C"});
    tabView->selectTabViewItemAtIndex(1);
    // Lays the bar out again so the states are computed with the second tab selected.
    bar->update(false);
    // The values are compared as whole flag sets, so any added or missing flag fails the test.
    EXPECT_EQ(cellAt(bar, 0)->tabState(), 24);
    EXPECT_EQ(cellAt(bar, 1)->tabState(), 2);
    EXPECT_EQ(cellAt(bar, 2)->tabState(), 68);

    auto single = makeBar(534, {"A"});
    // A lone cell, both first and last, gets a value of its own.
    EXPECT_EQ(cellAt(single, 0)->tabState(), 210);
}

TEST_F(TabBarLayoutTest, OverflowMenuTitlesAreCutAndCountedAndIconsComeThroughItsDelegate)
{
    // 334 points leave 300 for cells: three tabs at the minimum of 100, so the fourth tab added
    // below goes to the overflow menu.
    auto bar = makeBar(334, {"A", "B", "C"});
    const std::string longTitle(70, 'x');
    auto identity = NSObject::make<TabIdentity>();
    identity->setIcon(NSImage::initWithSize(NSMakeSize(16, 16)));
    identity->setObjectCount(3);
    auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(identity);
    item->setLabel(NSString::stringWithUTF8String(longTitle.c_str()));
    tabView->addTabViewItem(item);

    auto menu = bar->controller()->overflowMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->numberOfItems(), 2);  // the pull-down's title item, then the long one
    EXPECT_EQ(menu->itemAtIndex(0)->title()->UTF8String(), "");
    auto entry = menu->itemAtIndex(1);
    // The 70-character title is cut to 59 characters plus an ellipsis, 60 in all, and the count
    // adds 4 more with " (3)".
    EXPECT_EQ(entry->title()->length(), 60u + 4u);
    EXPECT_EQ(std::string(entry->title()->UTF8String()), std::string(59, 'x') + "\u2026 (3)");
    EXPECT_EQ(entry->representedObject().get(), item.get());

    // The count includes the title item.
    EXPECT_EQ(bar->controller()->numberOfItemsInMenu(menu.get()), 2);
    // Once this update call has returned true, the entry must carry the identifier's icon.
    EXPECT_TRUE(bar->controller()->menuUpdateItemAtIndexShouldCancel(menu.get(), entry.get(), 1, false));
    EXPECT_EQ(entry->image().get(), identity->icon().get());

    // Validation enables the entry and sets its check mark from whether its tab is selected: off
    // before the action and on after it.
    EXPECT_EQ(bar->validateMenuItem(entry), true);
    EXPECT_EQ(entry->state(), NSOffState);
    bar->overflowMenuAction(entry);
    EXPECT_EQ(tabView->selectedTabViewItem().get(), item.get());
    EXPECT_EQ(bar->validateMenuItem(entry), true);
    EXPECT_EQ(entry->state(), NSOnState);
}

TEST_F(TabBarLayoutTest, NegativeCountsReadAsThemselves)
{
    // Four tabs in 300 points: three show and D is hidden, so D is the menu's last entry.
    auto bar = makeBar(334, {"A", "B", "C", "D"});
    // A count of -1 on the hidden cell must leave its entry titled just "D", with no count suffix.
    cellAt(bar, 3)->setCount(-1);
    bar->update(false);
    auto menu = bar->controller()->overflowMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemAtIndex(menu->numberOfItems() - 1)->title()->UTF8String(), "D");
    cellAt(bar, 0)->setCount(-1);
    // The cast reaches the Metal style's count text; for a count of -1 that text must read "-1".
    EXPECT_EQ(static_cast<TBCMetalTabStyle*>(bar->tabStyle())
                  ->attributedObjectCountValueForTabCell(cellAt(bar, 0).get())
                  ->string()
                  ->UTF8String(),
              "-1");
}

// Tabs added last, inserted first, closed while shown or hidden, added with
// the delegate away: the bar ends each time with one cell per tab and the
// hidden ones in its menu.
TEST_F(TabBarLayoutTest, TheBarKeepsOneCellPerTabAsTabsComeAndGo)
{
    // Six tabs in 500 points would get 83 each, which is under 100, so five show and one is
    // hidden. This keeps an overflow menu in every step below.
    auto bar = makeBar(534, letters(6));
    // Holds the cell taken out in the first step for the rest of the test.
    Id swappedOut;
    auto item = [&](const char* label) {
        auto made = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(label));
        made->setLabel(NSString::stringWithUTF8String(label));
        return made;
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a cell swapped for a stray one",
         [&] {
             // A cell for a tab the tab view does not have, put in place of a real one. After the
             // next tab is added, the check expects the stray cell gone and the replaced tab's
             // cell back.
             auto stray = NSObject::alloc<TBCTabBarCell>()->initWithControlView(bar);
             stray->setRepresentedObject(item("stray"));
             swappedOut = bar->cells()->objectAtIndex(1);  // alive, so only its place tells
             bar->cells()->replaceObjectAtIndex(1, stray);
             addItem("K");
         }},
        {"added last", [&] { addItem("G"); }},
        {"inserted first", [&] { tabView->insertTabViewItem(item("H"), 0); }},
        {"shown one closed", [&] { tabView->removeTabViewItem(tabView->tabViewItemAtIndex(2)); }},
        {"hidden one closed", [&] { tabView->removeTabViewItem(tabView->tabViewItemAtIndex(5)); }},
        {"added unheard",
         [&] {
             tabView->setDelegate(nullptr);
             tabView->addTabViewItem(item("I"));
             tabView->removeTabViewItem(tabView->tabViewItemAtIndex(1));
             tabView->setDelegate(bar);
             addItem("J");
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // Multisets ignore order but keep duplicates, so two cells for one tab, or a missing cell,
        // shows up as a mismatch.
        std::multiset<std::string> cells, hidden, listed;
        for (NSUInteger i = 0; i < bar->cells()->count(); ++i) {
            auto cell = cellAt(bar, i);
            const std::string label = static_ref_cast<NSTabViewItem>(cell->representedObject())->label()->UTF8String();
            cells.insert(label);
            if (cell->isInOverflowMenu()) hidden.insert(label);
        }
        const auto tabs = labels(tabView);
        EXPECT_EQ(cells, std::multiset<std::string>(tabs.begin(), tabs.end())) << name;
        auto menu = bar->controller()->overflowMenu();
        ASSERT_TRUE(menu) << name;
        // Starts at 1 to pass over the title item.
        for (NSInteger i = 1; i < menu->numberOfItems(); ++i)
            listed.insert(menu->itemAtIndex(i)->title()->UTF8String());
        EXPECT_EQ(listed, hidden) << name;
    }
}

// The layout passes over the cells it left in the overflow menu while they
// stay where they were; whatever moves or changes them must bring them back
// to what a layout of every cell gives.
TEST_F(TabBarLayoutTest, HiddenCellsChangedBetweenLayoutsAreLaidOutAgain)
{
    // Twelve tabs in 300 points: three show and nine are hidden.
    auto bar = makeBar(334, letters(12));
    // A snapshot of what a layout sets on a cell, compared field by field.
    struct Cell {
        std::string label;
        NSInteger state, tabState;
        bool hidden;
        NSRect frame;
        bool operator==(const Cell& o) const
        {
            return label == o.label && state == o.state && tabState == o.tabState && hidden == o.hidden &&
                   NSEqualRects(frame, o.frame);
        }
    };
    auto cellsOf = [&] {
        std::vector<Cell> out;
        for (NSUInteger i = 0; i < bar->cells()->count(); ++i) {
            auto cell = cellAt(bar, i);
            out.push_back({static_ref_cast<NSTabViewItem>(cell->representedObject())->label()->UTF8String(),
                           cell->state(), cell->tabState(), cell->isInOverflowMenu(), cell->frame()});
            // The controller's frame for each index must agree with the cell's own frame.
            EXPECT_TRUE(NSEqualRects(bar->controller()->cellFrameAtIndex(NSInteger(i)), cell->frame())) << i;
        }
        return out;
    };
    auto last = [&] { return cellAt(bar, bar->cells()->count() - 1); };
    // Removes the item, then inserts it at the given index of the list that no longer holds it.
    auto moveItem = [&](NSInteger from, NSInteger to) {
        Ref<NSTabViewItem> item = tabView->tabViewItemAtIndex(from);
        tabView->removeTabViewItem(item);
        tabView->insertTabViewItem(item, to);
    };
    // Numbers each new tab so that every label is distinct.
    int added = 0;
    auto meddling = NSObject::make<MeddlingDelegate>();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing", [] {}},
        {"a hidden cell turned on during a layout",
         [&] {
             meddling->bar = bar;
             bar->setDelegate(meddling);
             // Adding a tab lays the bar out. During that layout the delegate hears a tab go to
             // the menu and turns the first hidden cell on.
             addItem("new " + std::to_string(++added));
             ASSERT_TRUE(meddling->meddled);
             // Removed again so that later layouts run without the meddling.
             bar->setDelegate(nullptr);
             meddling->bar = nullptr;
         }},
        {"a hidden tab selected", [&] { tabView->selectTabViewItem(tabView->tabViewItemAtIndex(9)); }},
        {"a hidden cell moved", [&] { last()->setFrame(NSMakeRect(1, 2, 3, 4)); }},
        {"a hidden cell marked shown", [&] { last()->setIsInOverflowMenu(false); }},
        {"a hidden cell turned on", [&] { last()->setState(NSOnState); }},
        {"hidden tabs reordered", [&] { moveItem(10, 4); }},
        {"a hidden tab closed", [&] { tabView->removeTabViewItem(tabView->tabViewItemAtIndex(6)); }},
        {"a shown tab closed", [&] { tabView->removeTabViewItem(tabView->tabViewItemAtIndex(0)); }},
        {"cells reordered in the bar",
         [&] {
             Ref<NSObject> cell = bar->cells()->objectAtIndex(5);
             bar->cells()->removeObjectAtIndex(5);
             bar->cells()->insertObject(cell, 7);
         }},
        {"a hidden cell replaced",
         [&] {
             auto cell = NSObject::alloc<TBCTabBarCell>()->initWithControlView(bar);
             cell->setRepresentedObject(last()->representedObject());
             bar->cells()->replaceObjectAtIndex(bar->cells()->count() - 1, cell);
         }},
        // Wider cells, as many of them shown.
        {"the bar widened a little", [&] { bar->setFrameSize(NSMakeSize(360, 22)); }},
        {"the bar narrowed", [&] { bar->setFrameSize(NSMakeSize(300, 22)); }},
        {"turned vertical", [&] { bar->setOrientation(TBCVerticalOrientation); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // A tab added after every step makes a layout run over whatever the step changed.
        addItem("new " + std::to_string(++added));
        const auto laidOut = cellsOf();
        // Without a hidden cell, the step would test nothing about hidden cells.
        ASSERT_TRUE(std::any_of(laidOut.begin(), laidOut.end(), [](const Cell& c) { return c.hidden; })) << name;
        // After the records are forgotten, the update lays out every cell, giving the reference
        // the earlier layout must match.
        bar->forgetCellRecords();
        bar->update(false);
        EXPECT_TRUE(laidOut == cellsOf()) << name;
    }
}

TEST_F(TabBarLayoutTest, LayoutWaitsWhileCellsAndItemsDifferInNumber)
{
    auto bar = makeBar(534, {"A", "B", "C"});
    auto stray = NSObject::alloc<NSTabViewItem>()->initWithIdentifier("stray"_ns);
    bar->addTabViewItem(stray);
    // The item was added through the bar rather than the tab view, so cells and items now differ
    // in number. The new optimum width then leaves the first cell at the 130 of the last layout.
    bar->setCellOptimumWidth(50);
    EXPECT_EQ(widthsOf(bar)[0], 130);
}

TEST_F(TabBarLayoutTest, IndexesOutsideTheLayoutAreLoggedAndGiveTheZeroRectangle)
{
    auto bar = makeBar(534, {"A", "B"});
    auto controller = bar->controller();
    // -1 and 2 lie just outside the valid indexes 0 and 1.
    for (NSInteger index : {NSInteger(-1), NSInteger(2)}) {
        // Cleared for each index, so each pass sees only its own three messages, one per call, in
        // call order.
        logged.clear();
        EXPECT_TRUE(NSEqualRects(controller->cellTrackingRectAtIndex(index), NSZeroRect));
        EXPECT_TRUE(NSEqualRects(controller->closeButtonTrackingRectAtIndex(index), NSZeroRect));
        EXPECT_TRUE(NSEqualRects(controller->cellFrameAtIndex(index), NSZeroRect));
        const std::string n = std::to_string(index);
        EXPECT_EQ(logged, (std::vector<std::string>{"cellTrackingRectAtIndex: Invalid index (" + n + ")",
                                                    "closeButtonTrackingRectAtIndex: Invalid index (" + n + ")",
                                                    "cellFrameAtIndex: Invalid index (" + n + ")"}));
    }
}

TEST_F(TabBarLayoutTest, TheAddTabButtonFollowsTheLastCell)
{
    auto bar = makeBar(534, {"A", "B"});
    bar->setShowAddTabButton(true);
    // Asked for after the button is turned on, so that the layout has left room for it.
    const NSRect r = bar->controller()->addButtonRect();
    // Room for the button comes off the cells' width first.
    EXPECT_EQ(r.origin.x, 10 + 130 + 130 + 2);
    EXPECT_EQ(r.origin.y, 3);
    EXPECT_EQ(r.size.width, 16);
    EXPECT_FALSE(bar->addTabButton()->isHidden());
    EXPECT_TRUE(NSEqualRects(bar->addTabButton()->frame(), r));
}

}  // namespace

TEST_F(TabBarLayoutTest, TheOverflowMenuListsTheTabsOfTheLatestLayoutWhenItIsShownOrAskedFor)
{
    // Five tabs in 300 points: A, B and C show, and D and E are in the menu.
    auto bar = makeBar(334, {"A", "B", "C", "D", "E"});
    auto titles = [](const Ref<NSMenu>& menu) {
        std::vector<std::string> out;
        // Checks the menu first, so no menu gives an empty list; index 0, the title item, is
        // skipped.
        for (NSInteger i = 1; menu && i < menu->numberOfItems(); ++i)
            out.push_back(menu->itemAtIndex(i)->title()->UTF8String());
        return out;
    };
    EXPECT_EQ(titles(bar->controller()->overflowMenu()), (std::vector<std::string>{"D", "E"}));
    // Two layouts later, the menu the pull-down holds lists the tabs of the
    // second when it is about to show.
    addItem("F");
    // After F is added and D is closed, the tabs are A, B, C, E and F, with E and F hidden.
    tabView->removeTabViewItem(tabView->tabViewItemAtIndex(3));
    auto shown = bar->overflowPopUpButton()->menu();
    shown->update();
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"E", "F"}));
    EXPECT_EQ(titles(bar->controller()->overflowMenu()), (std::vector<std::string>{"E", "F"}));
    // Index 3 now holds E, so the first entry must represent that very tab item.
    EXPECT_EQ(shown->itemAtIndex(1)->representedObject().get(), tabView->tabViewItemAtIndex(3).get());

    // Closing F and then E leaves three tabs, which all fit, so there is no menu and the pull-down
    // hides.
    tabView->removeTabViewItem(tabView->tabViewItemAtIndex(4));
    tabView->removeTabViewItem(tabView->tabViewItemAtIndex(3));
    EXPECT_FALSE(bar->controller()->overflowMenu());
    EXPECT_TRUE(bar->overflowPopUpButton()->isHidden());
}
