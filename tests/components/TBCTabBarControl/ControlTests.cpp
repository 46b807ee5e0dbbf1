/*
 * Tests the tab bar control as a whole: its defaults, how a window's resize corner narrows the
 * room for cells, keyed archiving and unarchiving, style choice by name, selecting and closing
 * tabs with the mouse, tool tips, the overflow pull-down, moving an overflowed selection to the
 * front, and accessibility. The archiving test uses an archiver subclass that notes each key and
 * then forwards the call to NSKeyedArchiver, so the bar's key order can be checked without
 * changing what is written. Clicks and keys go through the fixture's server. The overflow test
 * reads the menu from a run-loop observer while the menu tracks.
 */
#include "AppKit/MenuWindow.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "TabBarFixture.h"
#include "WindowServer/USKeyboardLayout.h"

namespace {

// Records the top-level keys the bar writes, in order.
class KeyRecordingArchiver : public NSKeyedArchiver {
    NS_OBJECT(KeyRecordingArchiver, NSKeyedArchiver)
protected:
    KeyRecordingArchiver() = default;

public:
    std::vector<std::string> keys;
    // Only keys starting with TBC are kept, so the root key and any key without the prefix stay
    // out of the list.
    void note(const Ref<NSString>& key)
    {
        if (key->hasPrefix("TBC"_ns)) keys.push_back(key->UTF8String());
    }
    // Every override notes the key first and then calls the base method, so the archive written
    // matches plain NSKeyedArchiver output.
    void encodeObject(const Id& o, const Ref<NSString>& key) override
    {
        note(key);
        NSKeyedArchiver::encodeObject(o, key);
    }
    void encodeConditionalObject(const Id& o, const Ref<NSString>& key) override
    {
        note(key);
        NSKeyedArchiver::encodeConditionalObject(o, key);
    }
    void encodeBool(bool v, const Ref<NSString>& key) override
    {
        note(key);
        NSKeyedArchiver::encodeBool(v, key);
    }
    void encodeInt(int v, const Ref<NSString>& key) override
    {
        note(key);
        NSKeyedArchiver::encodeInt(v, key);
    }
    void encodeInteger(NSInteger v, const Ref<NSString>& key) override
    {
        note(key);
        NSKeyedArchiver::encodeInteger(v, key);
    }
};
NS_CLASS_DEFINE(KeyRecordingArchiver)

using TabBarControlTest = TabBarTest;

TEST_F(TabBarControlTest, StartsWithTheDocumentedDefaults)
{
    auto bar = makeBar(534, {});
    EXPECT_EQ(bar->cellMinWidth(), 100);
    EXPECT_EQ(bar->cellMaxWidth(), 280);
    EXPECT_EQ(bar->cellOptimumWidth(), 130);
    EXPECT_EQ(bar->styleName()->UTF8String(), "Metal");
    EXPECT_EQ(bar->orientation(), 0);
    EXPECT_TRUE(bar->useOverflowMenu());
    EXPECT_TRUE(bar->allowsBackgroundTabClosing());
    EXPECT_FALSE(bar->canCloseOnlyTab() || bar->disableTabClose() || bar->hideForSingleTab() ||
                 bar->showAddTabButton() || bar->sizeCellsToFit() || bar->selectsTabsOnMouseDown());
    EXPECT_EQ(bar->currentStep(), -1);
    EXPECT_TRUE(bar->isFlipped());
    // From creation, the bar is its own target and the tab view's delegate.
    EXPECT_EQ(bar->target().get(), bar.get());
    EXPECT_TRUE(bar->registeredDraggedTypes()->containsObject("TBCTabBarControlItemPBType"_ns));
    EXPECT_TRUE(bar->addTabButton()->isHidden());
    EXPECT_TRUE(bar->overflowPopUpButton()->isHidden());
    EXPECT_EQ(tabView->delegate().get(), bar.get());
}

TEST_F(TabBarControlTest, TheResizeCornerTakesRoomFromTheCells)
{
    struct Case {
        NSUInteger style;
        bool atBottom;
        double compensation;
    };
    // A titled window takes no room from the cells, a resizable one takes 8 and a textured
    // resizable one 20. This holds only for a bar at the window's bottom, so at y 150 the
    // compensation is 0.
    for (const Case& c : {Case{NSTitledWindowMask, true, 0}, Case{NSTitledWindowMask | NSResizableWindowMask, true, 8},
                          Case{NSTitledWindowMask | NSResizableWindowMask | NSTexturedBackgroundWindowMask, true, 20},
                          Case{NSTitledWindowMask | NSResizableWindowMask, false, 0}}) {
        SCOPED_TRACE(c.style);
        SCOPED_TRACE(c.atBottom);
        auto bar = makeBar(534, {"A"});
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 534, 200), c.style,
                                                                  NSBackingStoreBuffered, false);
        bar->setFrameOrigin(NSMakePoint(0, c.atBottom ? 0 : 150));
        w->contentView()->addSubview(bar);
        EXPECT_EQ(bar->resizeAreaCompensation(), c.compensation);
        // The available width is 534 minus 34 minus the compensation, for example 492 in a
        // resizable window. The overflow button moves left by the same amount, from 511 to 503.
        EXPECT_EQ(bar->availableCellWidth(), 534 - 34 - c.compensation);
        EXPECT_EQ(bar->overflowPopUpButton()->frame().origin.x, 534 - 24 + 1 - c.compensation);
    }
}

TEST_F(TabBarControlTest, ArchivesItsKeysInOrderAndReadsThemBack)
{
    auto bar = makeBar(534, {"A", "B", "C"});
    bar->setCellMinWidth(90);
    bar->setSizeCellsToFit(true);
    bar->setCanCloseOnlyTab(true);
    bar->setAlwaysShowActiveTab(true);
    auto delegate = NSObject::make<RecordingTabBarDelegate>();
    bar->setDelegate(delegate);

    // Encoding through the recording archiver captures the TBC keys in the order the bar writes
    // them. The list must match exactly, with nothing extra or missing.
    auto archiver = NSObject::alloc<KeyRecordingArchiver>();
    archiver->encodeObject(bar, "root"_ns);
    archiver->finishEncoding();
    EXPECT_EQ(archiver->keys, (std::vector<std::string>{"TBCcells",
                                                        "TBCtabView",
                                                        "TBCoverflowPopUpButton",
                                                        "TBCaddTabButton",
                                                        "TBCstyle",
                                                        "TBCorientation",
                                                        "TBCcanCloseOnlyTab",
                                                        "TBCdisableTabClose",
                                                        "TBChideForSingleTab",
                                                        "TBCallowsBackgroundTabClosing",
                                                        "TBCallowsResizing",
                                                        "TBCselectsTabsOnMouseDown",
                                                        "TBCshowAddTabButton",
                                                        "TBCsizeCellsToFit",
                                                        "TBCcellMinWidth",
                                                        "TBCcellMaxWidth",
                                                        "TBCcellOptimumWidth",
                                                        "TBCcurrentStep",
                                                        "TBCisHidden",
                                                        "TBCpartnerView",
                                                        "TBCawakenedFromNib",
                                                        "TBClastMouseDownEvent",
                                                        "TBCdelegate",
                                                        "TBCuseOverflowMenu",
                                                        "TBCautomaticallyAnimates",
                                                        "TBCalwaysShowActiveTab"}));

    // A separate plain archive of the same bar is unarchived to check that the values come back.
    auto copy = dynamic_ref_cast<TBCTabBarControl>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(bar)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->cellMinWidth(), 90);
    EXPECT_TRUE(copy->sizeCellsToFit());
    EXPECT_TRUE(copy->canCloseOnlyTab());
    EXPECT_TRUE(copy->alwaysShowActiveTab());
    EXPECT_TRUE(copy->useOverflowMenu());
    EXPECT_FALSE(copy->delegate());  // conditional: nothing else archived it
    EXPECT_EQ(copy->currentStep(), -1);
    ASSERT_EQ(copy->cells()->count(), 3u);
    ASSERT_TRUE(copy->tabView());
    EXPECT_EQ(labels(copy->tabView()), (std::vector<std::string>{"A", "B", "C"}));
    // Each unarchived cell points back to the new bar, not to the original.
    EXPECT_EQ(cellAt(copy, 1)->controlView().get(), copy.get());
    EXPECT_EQ(cellAt(copy, 1)->stringValue()->UTF8String(), "B");
    EXPECT_EQ(copy->styleName()->UTF8String(), "Metal");
    ASSERT_TRUE(copy->overflowPopUpButton());
    EXPECT_TRUE(copy->overflowPopUpButton()->image());
}

TEST_F(TabBarControlTest, StyleNamesWithoutAStyleOfTheirOwnGiveMetal)
{
    auto bar = makeBar(534, {"A"});
    // Each of these names, including nil, an unknown one and Metal itself, produces a new Metal
    // style object, so the style is replaced every time and falls back to Metal.
    for (Ref<NSString> name : {"Slate"_ns, Ref<NSString>(), "Unknown"_ns, "Metal"_ns, "Aqua"_ns}) {
        SCOPED_TRACE(name ? name->UTF8String() : "nil");
        const Id before = bar->style();
        bar->setStyleNamed(name);
        EXPECT_NE(bar->style().get(), before.get());
        EXPECT_TRUE(dynamic_ref_cast<TBCMetalTabStyle>(bar->style()));
        EXPECT_EQ(bar->styleName()->UTF8String(), "Metal");
    }
}

TEST_F(TabBarControlTest, AClickSelectsOnReleaseOrOnPressWhenAsked)
{
    // Until the release, the first tab stays selected unless selectsTabsOnMouseDown is set. After
    // the release the third tab is selected either way, and the cell states follow.
    for (bool onPress : {false, true}) {
        SCOPED_TRACE(onPress);
        auto bar = makeBar(534, {"A", "B", "C"});
        bar->setSelectsTabsOnMouseDown(onPress);
        show(bar);
        const NSRect f = cellAt(bar, 2)->frame();
        const NSPoint p = onScreen(bar, NSMakePoint(NSMidX(f) + 20, NSMidY(f)));
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        pump();
        EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), onPress ? 2 : 0);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
        pump();
        EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 2);
        EXPECT_EQ(cellAt(bar, 2)->state(), NSOnState);
        EXPECT_EQ(cellAt(bar, 0)->state(), NSOffState);
    }
}

TEST_F(TabBarControlTest, TheCloseButtonRemovesATabUnlessRefusedOrTheOnlyOne)
{
    auto bar = makeBar(534, {"A", "B", "C"});
    auto delegate = NSObject::make<RecordingTabBarDelegate>();
    // The delegate refuses to close C. After B closes, cell 1 is C, so the second click on its
    // close button leaves the tabs unchanged.
    delegate->refuseClose = {"C"};
    bar->setDelegate(delegate);
    show(bar);
    auto clickClose = [&](NSUInteger i) {
        auto cell = cellAt(bar, i);
        const NSRect r = cell->closeButtonRectForFrame(cell->frame());
        click(onScreen(bar, NSMakePoint(NSMidX(r), NSMidY(r))));
    };
    clickClose(1);
    EXPECT_EQ(labels(tabView), (std::vector<std::string>{"A", "C"}));
    EXPECT_NE(std::find(delegate->heard.begin(), delegate->heard.end(), "didClose B"), delegate->heard.end());
    EXPECT_EQ(bar->cells()->count(), 2u);
    clickClose(1);
    EXPECT_EQ(labels(tabView), (std::vector<std::string>{"A", "C"}));

    struct Case {
        bool canCloseOnlyTab;
        NSInteger left;
    };
    // A lone tab's close button is suppressed unless canCloseOnlyTab is set, and closeTabClick
    // then keeps the tab or removes it. tabView refers to the single bar's tab view here, as the
    // expected counts of 1 and 0 show.
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        auto single = makeBar(534, {"A"});
        single->setCanCloseOnlyTab(c.canCloseOnlyTab);
        EXPECT_EQ(cellAt(single, 0)->isCloseButtonSuppressed(), !c.canCloseOnlyTab);
        single->closeTabClick(cellAt(single, 0));
        EXPECT_EQ(tabView->numberOfTabViewItems(), c.left);
    }
}

TEST_F(TabBarControlTest, ToolTipRectanglesCoverTheVisibleCells)
{
    // Only the three visible cells get tool-tip rectangles, each equal to its cell's frame. The
    // tip text comes from the delegate through the rectangle's tag, and A, which has no text in
    // the delegate, gets none.
    auto bar = makeBar(334, {"A", "B", "C", "D"});
    auto delegate = NSObject::make<RecordingTabBarDelegate>();
    delegate->toolTips = {{"B", "the second"}};
    bar->setDelegate(delegate);
    show(bar);
    const auto& tips = bar->toolTipRects();
    ASSERT_EQ(tips.size(), 3u);  // D is in the overflow menu
    for (size_t i = 0; i < tips.size(); ++i) EXPECT_TRUE(NSEqualRects(tips[i].rect, cellAt(bar, i)->frame()));
    const NSRect b = cellAt(bar, 1)->frame();
    auto tip = bar->viewStringForToolTipPointUserData(bar.get(), tips[1].tag, NSMakePoint(NSMidX(b), 10), nullptr);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->UTF8String(), "the second");
    EXPECT_FALSE(bar->viewStringForToolTipPointUserData(bar.get(), tips[0].tag, NSMakePoint(20, 10), nullptr));
}

TEST_F(TabBarControlTest, TheOverflowPullDownOffersTheTabsThatDoNotFit)
{
    auto bar = makeBar(334, {"A", "B", "C", "D", "E", "F"});
    show(bar);
    auto button = bar->overflowPopUpButton();
    ASSERT_FALSE(button->isHidden());
    std::vector<std::string> shown;
    auto loop = NSRunLoop::currentRunLoop();
    bool seen = false;
    // The menu tracks in its own loop, so the observer runs in event-tracking mode. On the first
    // pass with a visible menu window it reads the titles and queues two down arrows and a return,
    // and the seen flag keeps that to a single pass.
    auto observer = loop->addObserver({NSEventTrackingRunLoopMode}, [&] {
        if (seen) return;
        for (auto& w : NSWindow::allWindows())
            if (auto menu = dynamic_ref_cast<MenuWindow>(w); menu && menu->isVisible()) {
                seen = true;
                auto items = button->menu();
                // Index 0 is skipped because a pull-down's first item is its title, not a tab.
                for (NSInteger i = 1; i < items->numberOfItems(); ++i)
                    shown.push_back(items->itemAtIndex(i)->title()->UTF8String());
                for (auto k : {kVK_DownArrow, kVK_DownArrow, kVK_Return}) {
                    server().injectKey(k, 0, true);
                    server().injectKey(k, 0, false);
                }
                return;
            }
    });
    const NSRect f = button->frame();
    // By the time click returns the menu has already been seen and answered, so the observer can
    // be removed right away.
    click(onScreen(bar, NSMakePoint(NSMidX(f), NSMidY(f))));
    loop->removeSource(observer);
    EXPECT_TRUE(seen);
    EXPECT_EQ(shown, (std::vector<std::string>{"D", "E", "F"}));
    // Two down arrows and a return end on E, the second of the overflowed tabs.
    EXPECT_EQ(tabView->selectedTabViewItem()->label()->UTF8String(), "E");
}

TEST_F(TabBarControlTest, AnOverflowedSelectionMovesToTheFrontWhenAlwaysShown)
{
    // At 334 points D does not fit. With alwaysShowActiveTab set, selecting D moves its item to
    // the front of the tab view (D, A, B, C) and pushes C into the overflow menu, while the bar
    // stays the tab view's delegate.
    auto bar = makeBar(334, {"A", "B", "C", "D"});
    bar->setAlwaysShowActiveTab(true);
    tabView->selectTabViewItemAtIndex(3);
    EXPECT_EQ(labels(tabView), (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(tabView->selectedTabViewItem()->label()->UTF8String(), "D");
    EXPECT_EQ(tabView->delegate().get(), bar.get());
    EXPECT_EQ(cellAt(bar, 0)->stringValue()->UTF8String(), "D");
    EXPECT_FALSE(cellAt(bar, 0)->isInOverflowMenu());
    EXPECT_TRUE(cellAt(bar, 3)->isInOverflowMenu());
    EXPECT_EQ(cellAt(bar, 0)->state(), NSOnState);
}

// The bar reports a group role with one child per cell. Each cell is a button whose press action
// selects its tab.
TEST_F(TabBarControlTest, IsAGroupOfButtonsToAccessibility)
{
    auto bar = makeBar(534, {"A", "B"});
    EXPECT_TRUE(
        bar->accessibilityAttributeValue(NSAccessibilityRoleAttribute)->isEqual(NSAccessibilityGroupRole.get()));
    auto children = dynamic_ref_cast<NSArray>(bar->accessibilityAttributeValue(NSAccessibilityChildrenAttribute));
    ASSERT_TRUE(children);
    EXPECT_EQ(children->count(), 2u);
    auto cell = cellAt(bar, 1);
    EXPECT_TRUE(
        cell->accessibilityAttributeValue(NSAccessibilityRoleAttribute)->isEqual(NSAccessibilityButtonRole.get()));
    cell->accessibilityPerformAction(NSAccessibilityPressAction);
    EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 1);
}

}  // namespace
