/*
 * Tests how the tab bar lays out its buttons and fills its overflow menu. The bars are built by
 * the shared fixture's barWithTabs with tabs labelled t0, t1 and on, and read back through
 * stackingFrames and the fixture's labels and labelOf. Some cases have fixed widths, some are
 * sized to fit their titles, and one shares the row without an overflow menu. Others cover a
 * vertical bar, the only tab's close button, menu titles cut short and the active tab taking the
 * overflow button's place. The rest cover keeping hidden buttons for reuse and following the tab
 * view through changes. A last test exercises the controller's static width-shrinking helper on
 * plain numbers.
 */
#include <functional>

#include "AppKit/MenuWindow.h"
#include "AppKit/NSMenuItem.h"
#include "Foundation/NSClass.h"
#include "KQTabBarView/KQTabBarController.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"
#include "LogCapture.h"
#include "TabBarFixture.h"

namespace {

// An identifier that answers an icon by key-value coding.
class IconIdentifier : public NSObject {
    // Gives the overflow menu's delegate an icon to find through key-value coding: describeClass
    // registers icon as a readable property.
    NS_OBJECT(IconIdentifier, NSObject)
protected:
    IconIdentifier() = default;

public:
    Ref<NSImage> image = NSImage::initWithSize(NSMakeSize(3, 3));
    Ref<NSImage> icon() const { return image; }
    static void describeClass(NSClassMembers<IconIdentifier>& m) { m.property("icon", &IconIdentifier::icon); }
};
NS_CLASS_DEFINE(IconIdentifier)

using LayoutTest = TabBarTest;

// Collects the frames the layout assigned to each attached button, in the bar's order.
std::vector<NSRect> stackingFrames(const Ref<KQTabBarView>& bar)
{
    std::vector<NSRect> out;
    for (auto& b : bar->orderedAttachedButtons()) out.push_back(b->stackingFrame());
    return out;
}

TEST_F(LayoutTest, FixedWidthTabsThatDoNotFitGoToTheOverflowMenu)
{
    auto bar = barWithTabs(10);
    tabView->tabViewItemAtIndex(9)->setIdentifier(NSObject::make<IconIdentifier>());
    auto buttons = bar->orderedAttachedButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // Each fixed-width button is 119 wide with no gap, so the four start at 10, 129, 248 and 367.
    const double xs[] = {10, 129, 248, 367};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->frame(), NSMakeRect(xs[i], 0, 119, 22)) << i;
        EXPECT_EQ(buttons[i]->isOverflowButton(), i == 3) << i;
    }
    auto menu = bar->overflowMenu();
    ASSERT_TRUE(menu);
    // The 8 items are an empty-titled first item plus t3 to t9, which is the overflow button's own
    // tab and the six hidden ones, that is 10 - 4 + 2.
    EXPECT_EQ(bar->controller()->numberOfItemsInMenu(menu.get()), 8);
    EXPECT_EQ(menu->itemAtIndex(0)->title()->length(), 0u);
    std::vector<std::string> titles;
    for (NSInteger i = 1; i < menu->numberOfItems(); ++i) titles.push_back(menu->itemAtIndex(i)->title()->UTF8String());
    EXPECT_EQ(titles, (std::vector<std::string>{"t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
    EXPECT_FALSE(bar->overflowPopUpButton()->isHidden());
    // The pull-down sits right after the fourth button, at 367 + 119 = 486.
    EXPECT_EQ(bar->overflowPopUpButton()->frame().origin.x, 486);

    // The menu asks before it shows; an identifier with an icon lends it.
    menu->update();
    // Item 7 is t9, whose identifier supplies an icon once the menu updates; item 1, t3, has none.
    EXPECT_TRUE(menu->itemAtIndex(7)->image());
    EXPECT_FALSE(menu->itemAtIndex(1)->image());

    // Choosing an overflowed tab selects it.
    bar->_overflowMenuAction(menu->itemAtIndex(5));
    EXPECT_EQ(tabView->selectedTabViewItem().get(), tabView->tabViewItemAtIndex(7).get());
}

// Clicked, the overflow button shows the list as the menu's delegate leaves
// it (an identifier's icon on its item) and as the bar validates it (the
// selected tab checked), and choosing from it selects.
TEST_F(LayoutTest, TheOverflowPullDownShowsTheItemsItsDelegateFilled)
{
    auto bar = barWithTabs(10);
    tabView->tabViewItemAtIndex(9)->setIdentifier(NSObject::make<IconIdentifier>());
    show(bar, NSMakeSize(520, 22));
    tabView->selectTabViewItem(tabView->tabViewItemAtIndex(5));
    auto button = bar->overflowPopUpButton();
    ASSERT_FALSE(button->isHidden());
    std::vector<std::string> shown;
    std::vector<bool> icons;
    std::vector<NSInteger> states;
    auto loop = NSRunLoop::currentRunLoop();
    // Runs while the click below tracks the menu; the empty check makes it record the list and
    // type keys only the first time a menu window is visible.
    auto observer = loop->addObserver({NSEventTrackingRunLoopMode}, [&] {
        for (auto& w : NSWindow::allWindows())
            if (auto list = dynamic_ref_cast<MenuWindow>(w); list && list->isVisible() && shown.empty()) {
                for (auto& item : list->menuView()->menu()->items()) {
                    shown.push_back(item->title()->UTF8String());
                    icons.push_back(item->image() != nullptr);
                    states.push_back(item->state());
                }
                // The expected result shows two Down presses land on t4, the second item listed,
                // which Return then chooses.
                for (auto k : {kVK_DownArrow, kVK_DownArrow, kVK_Return}) {
                    server().injectKey(k, 0, true);
                    server().injectKey(k, 0, false);
                }
            }
    });
    const NSRect f = button->frame();
    click(onScreen(bar, NSMakePoint(NSMidX(f), NSMidY(f))));
    // Removed so the observer stops running once this test is done.
    loop->removeSource(observer);
    EXPECT_EQ(shown, (std::vector<std::string>{"t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
    EXPECT_EQ(icons, (std::vector<bool>{false, false, false, false, false, false, true}));
    // Only t5, the selected tab, is checked.
    EXPECT_EQ(states, (std::vector<NSInteger>{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(tabView->selectedTabViewItem().get(), tabView->tabViewItemAtIndex(4).get());
}

TEST_F(LayoutTest, AVerticalBarStacksFullWidthButtonsDownwards)
{
    auto bar = barWithTabs(12, NSMakeRect(0, 0, 150, 200));
    bar->setOrientation(KQTabBarVerticalOrientation);
    auto frames = stackingFrames(bar);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_LT(frames.size(), 12u);
    // Buttons take the bar's full 150-point width and stack 22 points apart from y = 10.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], NSMakeRect(0, 10 + 22.0 * double(i), 150, 22)) << i;
    for (auto& f : frames) EXPECT_LE(NSMaxY(f), bar->availableHeightForButtons());
    // Not all twelve fit in 200 points, so the rest are in the overflow menu.
    EXPECT_TRUE(bar->overflowMenu());
}

TEST_F(LayoutTest, WidthsWhenEverythingFitsAndWithoutAnOverflowMenu)
{
    struct Case {
        const char* what;
        size_t tabs;
        double width;
        bool sizeToFit, useOverflow;
        std::vector<double> widths;
    };
    // Three fixed-width tabs of 130 fit in 520. Without an overflow menu, seven tabs split the 500
    // points between the margins into 71 each.
    for (const Case& c : {
             Case{"fixed widths that fit", 3, 520, false, true, {130, 130, 130}},
             Case{"no overflow menu shares the row", 7, 520, false, false, {71, 71, 71, 71, 71, 71, 71}},
             Case{"two tabs in a bar too narrow for one", 2, 100, false, true, {}},
         }) {
        SCOPED_TRACE(c.what);
        auto bar = barWithTabs(c.tabs, NSMakeRect(0, 0, c.width, 22));
        bar->setSizeButtonsToFit(c.sizeToFit);
        bar->setUseOverflowMenu(c.useOverflow);
        std::vector<double> widths;
        for (auto& f : stackingFrames(bar)) widths.push_back(f.size.width);
        if (c.widths.empty()) {
            // First: at most half of what is there; the second fills the rest.
            ASSERT_EQ(widths.size(), 2u);
            EXPECT_LE(widths[0], 0.5 * bar->availableWidthForButtons());
            EXPECT_LT(widths[0] + widths[1], bar->availableWidthForButtons());
        } else {
            EXPECT_EQ(widths, c.widths);
            EXPECT_FALSE(bar->overflowMenu());
        }
    }
}

TEST_F(LayoutTest, ABarWithoutRoomForItsOnlyTabShowsItAtTheWidthThereIs)
{
    // The bar keeps a 40-wide button rather than dropping its only tab.
    auto bar = barWithTabs(1, NSMakeRect(0, 0, 60, 22));  // 40 between the margins
    auto frames = stackingFrames(bar);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size.width, 40);
    EXPECT_FALSE(bar->overflowMenu());
}

TEST_F(LayoutTest, SizedToFitTabsTakeTheirTitlesWidths)
{
    auto bar = barWithTabs(3);
    tabView->tabViewItemAtIndex(1)->setLabel("a much longer title"_ns);
    bar->setSizeButtonsToFit(true);
    auto buttons = bar->orderedAttachedButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_GT(buttons[1]->frame().size.width, buttons[0]->frame().size.width);
    // A fitted button is its desired width rounded up, and each starts where the previous ends.
    for (auto& b : buttons) EXPECT_EQ(b->frame().size.width, std::ceil(b->desiredWidth()));
    EXPECT_EQ(buttons[1]->frame().origin.x, NSMaxX(buttons[0]->frame()));
    EXPECT_FALSE(bar->overflowMenu());
}

TEST_F(LayoutTest, TheOnlyTabShowsNoCloseButtonUnlessItMayClose)
{
    auto bar = barWithTabs(1);
    auto button = bar->orderedAttachedButtons().at(0);
    // The only tab hides its close button by default. canCloseOnlyTab lifts that, but
    // disableTabClose suppresses it again.
    EXPECT_TRUE(button->suppressCloseButton());
    bar->setCanCloseOnlyTab(true);
    EXPECT_FALSE(button->suppressCloseButton());
    bar->setDisableTabClose(true);
    EXPECT_TRUE(button->suppressCloseButton());
}

TEST_F(LayoutTest, LongTitlesAreCutInTheOverflowMenu)
{
    auto bar = barWithTabs(6, NSMakeRect(0, 0, 300, 22));
    std::string title(70, 'x');
    tabView->tabViewItemAtIndex(5)->setLabel(NSString::stringWithUTF8String(title.c_str()));
    bar->update(false);
    auto menu = bar->overflowMenu();
    ASSERT_TRUE(menu);
    // t5 is the last tab, so its item is last in the menu. Its 70 characters are cut to 60, the
    // last of them an ellipsis.
    auto last = menu->itemAtIndex(menu->numberOfItems() - 1)->title();
    EXPECT_EQ(last->length(), 60u);
    EXPECT_EQ(last->characterAtIndex(59), u'\u2026');
}

// Tabs sized to fit that need shrinking: the total the layout checks counts
// a point between buttons, so the shrinking must make room for those points
// too; a row that fits is laid out whole and is no failure.
TEST_F(LayoutTest, SizedToFitTabsShrinkIntoTheRowWithoutReportingAFailure)
{
    struct Case {
        size_t tabs;
        double room;  // the available width in desired widths
    };
    // room is the available width measured in desired button widths, for example 4.5 widths for 5
    // tabs, so every case needs some shrinking.
    for (const Case c : {Case{5, 4.5}, Case{9, 8.2}, Case{12, 11.6}}) {
        auto bar = barWithTabs(c.tabs);
        // The numbers 10 and up keep every title the same length, so the first button's desired
        // width stands for all of them.
        for (size_t i = 0; i < c.tabs; ++i)
            tabView->tabViewItemAtIndex(NSInteger(i))
                ->setLabel(NSString::stringWithUTF8String(("a tab with a title " + std::to_string(10 + i)).c_str()));
        // Anything the layout logs while the frame changes counts as a test failure below.
        LogCapture logged;
        // A low minimum keeps shrinking from being blocked, so every tab can fit.
        bar->setButtonMinWidth(20);
        bar->setSizeButtonsToFit(true);
        const double desired = std::ceil(bar->orderedAttachedButtons().at(0)->desiredWidth());
        const double margins = bar->frame().size.width - bar->availableWidthForButtons();
        // Sets the available width to floor(desired * room) by adding back the margins measured
        // just above.
        bar->setFrameSize(NSMakeSize(std::floor(desired * c.room) + margins, 22));
        const double available = bar->availableWidthForButtons();
        for (const auto& line : logged.lines()) ADD_FAILURE() << c.tabs << " tabs: " << line;
        const auto frames = stackingFrames(bar);
        EXPECT_EQ(frames.size(), c.tabs);
        EXPECT_FALSE(bar->overflowMenu()) << c.tabs;
        // The span from the first button's left edge to the last one's right edge must fit in the
        // available width.
        EXPECT_LE(NSMaxX(frames.back()) - frames.front().origin.x, available) << c.tabs;
        EXPECT_LT(frames.back().size.width, desired) << c.tabs << " tabs: shrunk";
    }
}

// With alwaysShowActiveTab a selected tab that does not fit stands in as the
// overflow button (listed first in the menu, as that button's tab always
// is) and gives the place back once another tab is selected.
TEST_F(LayoutTest, TheActiveTabTakesTheOverflowButtonsPlaceWhenAsked)
{
    struct Case {
        bool always, fit;
        NSInteger selected;  // after t7 was
        std::vector<std::string> shown;
    };
    // t7 is always selected first, so each case also checks that the overflow slot is given back
    // when selection moves on. When the bar fits everything the exact labels are not checked.
    const Case cases[] = {
        {false, false, 7, {"t0", "t1", "t2", "t3"}}, {true, false, 7, {"t0", "t1", "t2", "t7"}},
        {true, false, 1, {"t0", "t1", "t2", "t3"}},  {true, false, 3, {"t0", "t1", "t2", "t3"}},
        {true, false, 9, {"t0", "t1", "t2", "t9"}},  {true, true, 7, {}},
    };
    for (const auto& c : cases) {
        auto bar = barWithTabs(10);
        if (c.fit) {
            bar->setFrameSize(NSMakeSize(300, 22));
            bar->setSizeButtonsToFit(true);
        }
        bar->setAlwaysShowActiveTab(c.always);
        tabView->selectTabViewItemAtIndex(7);
        tabView->selectTabViewItemAtIndex(c.selected);
        const auto shown = labels(bar);
        const std::string selected = "t" + std::to_string(c.selected);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown) << c.always << " " << c.selected;
        }
        ASSERT_FALSE(shown.empty());
        auto last = bar->orderedAttachedButtons().back();
        EXPECT_TRUE(last->isOverflowButton());
        if (c.always) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), selected), shown.end()) << c.selected;
            // The first item after the empty one belongs to whatever tab the overflow button
            // shows.
            EXPECT_EQ(std::string(bar->overflowMenu()->itemAtIndex(1)->title()->UTF8String()), labelOf(last));
        }
        // Tabs t0 to t2 fit without help, so only a selection of t3 or later ends up on the
        // overflow button.
        if (c.always && c.selected >= 3) {
            EXPECT_EQ(labelOf(last), selected);
        }
        // The menu holds the hidden tabs, the overflow button's tab and the empty first item, for
        // example 10 - 4 + 2 = 8.
        EXPECT_EQ(bar->overflowMenu()->numberOfItems(), NSInteger(10 - shown.size() + 2));
        EXPECT_EQ(bar->numberOfAttachedButtons(), shown.size());
    }
}

// The buttons of tabs that do not fit leave the bar but are kept, bound to
// their items, and come back when there is room: the bar shows the same
// buttons, the overflow menu follows the items meanwhile, and a tab that
// left the tab view while hidden does not come back.
TEST_F(LayoutTest, HiddenTabsKeepTheirButtonsUntilThereIsRoom)
{
    auto bar = barWithTabs(10);
    bar->setFrameSize(NSMakeSize(1400, 22));
    ASSERT_EQ(bar->numberOfAttachedButtons(), 10u);
    const auto wide = bar->orderedAttachedButtons();

    bar->setFrameSize(NSMakeSize(520, 22));
    bar->update(false);
    EXPECT_EQ(bar->numberOfAttachedButtons(), 4u);
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"t0", "t1", "t2", "t3"}));
    // The labels are single-digit, so the string comparison picks t0 to t3, the only buttons still
    // in the bar.
    for (auto& b : wide) EXPECT_EQ(b->superview().get() == bar.get(), labelOf(b) <= "t3") << labelOf(b);

    // A hidden tab renamed, another closed, while they are out of the bar.
    tabView->tabViewItemAtIndex(6)->setLabel("renamed"_ns);
    tabView->removeTabViewItem(tabView->tabViewItemAtIndex(8));
    // Renaming t6 and removing t8 happen while both are out of the bar; the menu must still show
    // the new title and drop t8.
    bar->update(false);
    auto menu = bar->overflowMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    for (NSInteger i = 1; i < menu->numberOfItems(); ++i) titles.push_back(menu->itemAtIndex(i)->title()->UTF8String());
    EXPECT_EQ(titles, (std::vector<std::string>{"t3", "t4", "t5", "renamed", "t7", "t9"}));

    bar->setFrameSize(NSMakeSize(1400, 22));
    EXPECT_EQ(labels(bar), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "renamed", "t7", "t9"}));
    auto shown = bar->orderedAttachedButtons();
    ASSERT_EQ(shown.size(), 9u);
    // The same button objects return. From index 8 on, wide is offset by one because t8's button
    // was dropped with its tab.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].get(), wide[i < 8 ? i : 9].get()) << i;
    EXPECT_EQ(std::string(shown[6]->title()->UTF8String()), "renamed");
    EXPECT_FALSE(bar->overflowMenu());
}

// The bar keeps the order of its buttons between updates; whatever happens
// to the tab view, with the bar told or not, the next update shows the first
// four tabs in the tab view's order and lists the others.
TEST_F(LayoutTest, TheBarFollowsItsTabViewThroughAdditionsRemovalsAndMoves)
{
    auto bar = barWithTabs(10);
    auto item = [&](const char* label) {
        auto made = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(nullptr);
        made->setLabel(NSString::stringWithUTF8String(label));
        return made;
    };
    auto at = [&](NSInteger i) { return tabView->tabViewItemAtIndex(i); };
    // Each step changes the tab view in one way, either through the bar or behind its back, and
    // the same checks follow every step.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"appended", [&] { tabView->addTabViewItem(item("a")); }},
        {"inserted first", [&] { tabView->insertTabViewItem(item("b"), 0); }},
        {"shown one removed", [&] { tabView->removeTabViewItem(at(2)); }},
        {"hidden one removed", [&] { tabView->removeTabViewItem(at(7)); }},
        {"moved by the bar", [&] { bar->moveTabViewItem(at(8), 1); }},
        {"moved unheard",
         [&] {
             Ref<NSTabViewItem> moved = at(5);
             // Clearing the tab view's delegate keeps the bar from hearing the move, and the
             // delegate is restored afterwards.
             tabView->setDelegate(nullptr);
             tabView->removeTabViewItem(moved);
             tabView->insertTabViewItem(moved, 0);
             tabView->setDelegate(bar);
         }},
        {"appended unheard",
         [&] {
             tabView->setDelegate(nullptr);
             tabView->addTabViewItem(item("c"));
             tabView->setDelegate(bar);
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        bar->update(false);
        std::vector<std::string> tabs;
        for (NSInteger i = 0; i < tabView->numberOfTabViewItems(); ++i) tabs.push_back(at(i)->label()->UTF8String());
        // The bar shows the first four tabs of the tab view's current order.
        EXPECT_EQ(labels(bar), std::vector<std::string>(tabs.begin(), tabs.begin() + 4)) << name;
        EXPECT_EQ(bar->numberOfAttachedButtons(), 4u) << name;
        auto menu = bar->overflowMenu();
        ASSERT_TRUE(menu) << name;
        std::vector<std::string> titles;
        for (NSInteger i = 1; i < menu->numberOfItems(); ++i)
            titles.push_back(menu->itemAtIndex(i)->title()->UTF8String());
        // The menu lists the overflow button's tab (the fourth) and every tab after it.
        EXPECT_EQ(titles, std::vector<std::string>(tabs.begin() + 3, tabs.end())) << name;
    }
}

TEST(TabBarShrinking, LowersFromTheLastWhileAboveTheMinimum)
{
    std::vector<double> widths{120, 110, 101};
    // The widths start at 331 and must come down to 310. From the last: 101 to 100, 110 to 100,
    // then 120 to 110, and the 21 returned equals the points taken off.
    EXPECT_EQ(KQTabBarController::_shrinkWidths(widths, 100, 310), 21);
    EXPECT_EQ(widths, (std::vector<double>{110, 100, 100}));
}

}  // namespace
