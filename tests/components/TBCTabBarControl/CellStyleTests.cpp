/*
 * Tests tab cells and the Metal style's geometry for them. It covers step clamping, placeholder
 * cells, overflow notices, where the close button, icon, indicator and counter go within a frame,
 * minimum and desired widths, and drag rectangles. It also checks the grey levels drawn on screen
 * for plain, selected, hovered and pressed states. Rectangles are compared exactly through same,
 * and screen checks read pixels at points in bar coordinates.
 */
#include "AppKit/NSStringDrawing.h"
#include "TabBarFixture.h"

namespace {

using TabCellTest = TabBarTest;

bool same(const NSRect& a, const NSRect& b) { return NSEqualRects(a, b); }

TEST_F(TabCellTest, StepsArePinnedBetweenZeroAndSeven)
{
    auto bar = makeBar(534, {"A"});
    auto cell = cellAt(bar, 0);
    // Values below 0 become 0 and values above 7 become 7; values inside the range pass through.
    for (auto [step, stored] : std::vector<std::pair<NSInteger, NSInteger>>{{-3, 0}, {12, 7}, {4, 4}}) {
        cell->setCurrentStep(step);
        EXPECT_EQ(cell->currentStep(), stored) << step;
    }
}

TEST_F(TabCellTest, APlaceholderStartsClosedAcrossTheBar)
{
    auto bar = makeBar(534, {"A"});
    const NSRect f = NSMakeRect(50, 0, 80, 22);
    struct Case {
        int32_t orientation;
        bool expanded;
        NSSize size;
        NSInteger step;
    };
    // A collapsed placeholder starts with zero width across a horizontal bar, or zero height
    // across a vertical one, at step 0. An expanded one keeps the full 80 x 22 frame at step 7,
    // the top of the step range.
    for (const Case& c : {Case{0, false, {0, 22}, 0}, Case{1, false, {80, 0}, 0}, Case{0, true, {80, 22}, 7}}) {
        bar->setOrientation(c.orientation);
        auto gap = NSObject::alloc<TBCTabBarCell>()->initPlaceholderWithFrame(f, c.expanded, bar);
        EXPECT_TRUE(gap->isPlaceholder());
        EXPECT_FALSE(gap->indicator());
        EXPECT_EQ(gap->frame().size.width, c.size.width);
        EXPECT_EQ(gap->frame().size.height, c.size.height);
        EXPECT_EQ(gap->currentStep(), c.step);
    }
}

TEST_F(TabCellTest, TheDelegateHearsOnlyChangesOfOverflow)
{
    auto bar = makeBar(534, {"A"});
    auto delegate = NSObject::make<RecordingTabBarDelegate>();
    bar->setDelegate(delegate);
    auto cell = cellAt(bar, 0);
    // Setting false when the cell is already false, then true twice, sends one notice only, for
    // the change to true.
    cell->setIsInOverflowMenu(false);
    cell->setIsInOverflowMenu(true);
    cell->setIsInOverflowMenu(true);
    EXPECT_EQ(delegate->overflowChanges, (std::vector<std::pair<std::string, bool>>{{"A", true}}));
}

TEST_F(TabCellTest, MetalPlacesTheButtonIconIndicatorAndCounter)
{
    auto bar = makeBar(534, {"A", "B"});
    auto cell = cellAt(bar, 1);
    auto* style = bar->tabStyle();
    // For a frame at x 10 and 120 wide, the right edge is 130. The counter sits at 130 - 6 - 20 =
    // 104, the close button at 10 + 6 = 16 and the icon at 16 + 12 + 4 = 32.
    const NSRect f = NSMakeRect(10, 0, 120, 22);
    cell->setFrame(f);
    cell->setHasIcon(true);
    cell->setCount(5);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        tabView->selectTabViewItemAtIndex(selected ? 1 : 0);
        cell->setFrame(f);
        ASSERT_EQ(cell->state(), selected ? NSOnState : NSOffState);
        // A selected cell moves the close button, icon and indicator up one point.
        const CGFloat up = selected ? 1 : 0;
        EXPECT_TRUE(same(cell->closeButtonRectForFrame(f), NSMakeRect(16, 5 - up, 12, 12)));
        EXPECT_TRUE(same(style->iconRectForTabCell(cell.get()), NSMakeRect(32, 3 - up, 16, 16)));
        // The badge keeps its place for the selected tab.
        EXPECT_TRUE(same(style->objectCounterRectForTabCell(cell.get()), NSMakeRect(104, 4, 20, 14)));
        EXPECT_TRUE(same(style->indicatorRectForTabCell(cell.get()), NSZeroRect));
        cell->indicator()->setHidden(false);  // the bar lays out again: the frame is set anew
        cell->setFrame(f);
        // A visible 16-point indicator takes the right end at 130 - 6 - 16 = 108 and pushes the
        // counter left to 108 - 4 - 20 = 84.
        EXPECT_TRUE(same(style->indicatorRectForTabCell(cell.get()), NSMakeRect(108, 3 - up, 16, 16)));
        EXPECT_TRUE(same(style->objectCounterRectForTabCell(cell.get()), NSMakeRect(84, 4, 20, 14)));
        cell->indicator()->setHidden(true);
        cell->setFrame(f);
    }
    cell->setCloseButtonSuppressed(true);
    EXPECT_TRUE(same(cell->closeButtonRectForFrame(f), NSZeroRect));
    // Without the close button the icon moves in to the left padding at 16. A count of 0 removes
    // the badge.
    EXPECT_EQ(style->iconRectForTabCell(cell.get()).origin.x, 16);
    cell->setCount(0);
    EXPECT_TRUE(same(style->objectCounterRectForTabCell(cell.get()), NSZeroRect));
}

TEST_F(TabCellTest, MetalWidthsAddEachPartAroundTheTitle)
{
    auto bar = makeBar(534, {"A", "B"});
    auto cell = cellAt(bar, 1);
    cell->setFrame(NSMakeRect(10, 0, 120, 22));
    auto* style = bar->tabStyle();
    // Each step changes the same cell, so the minimums add up. With the close button it is 6 + 12
    // + 4 + 30 + 6 = 58. The icon adds 20, the count 24 and the indicator 20, and dropping the
    // close button takes away 16.
    struct Step {
        const char* what;
        std::function<void()> apply;
        CGFloat minimum;
    };
    for (const Step& s :
         {Step{"close button", [] {}, 6 + 12 + 4 + 30 + 6}, Step{"icon", [&] { cell->setHasIcon(true); }, 78},
          Step{"count", [&] { cell->setCount(7); }, 102},
          Step{"indicator", [&] { cell->indicator()->setHidden(false); }, 122},
          Step{"no close button", [&] { cell->setCloseButtonSuppressed(true); }, 106}}) {
        SCOPED_TRACE(s.what);
        s.apply();
        EXPECT_EQ(style->minimumWidthOfTabCell(cell.get()), s.minimum);
        const CGFloat title = NSAttributedStringExt::size(cell->attributedStringValue()).width;
        // The desired width swaps the 30 points reserved for the title for the title's measured
        // width, rounded up.
        EXPECT_EQ(style->desiredWidthOfTabCell(cell.get()), std::ceil(s.minimum - 30 + title));
    }
}

TEST_F(TabCellTest, MetalDragRectanglesFollowSelectionAndOrientation)
{
    auto bar = makeBar(534, {"A", "B"});
    auto cell = cellAt(bar, 1);
    cell->setFrame(NSMakeRect(10, 0, 120, 22));
    auto* style = bar->tabStyle();
    struct Case {
        bool selected;
        int32_t orientation;
        NSRect rect;
    };
    // Unselected and horizontal, the rectangle is the frame one point wider. Selected, it is 20
    // high instead of 22. Vertically, the selected cell moves 2 right, narrows to 118 and reaches
    // one point higher at 23 tall; the unselected one starts one point further left.
    for (const Case& c : {Case{false, 0, {{10, 0}, {121, 22}}}, Case{true, 0, {{10, 0}, {121, 20}}},
                          Case{true, 1, {{12, -1}, {118, 23}}}, Case{false, 1, {{9, 0}, {121, 22}}}}) {
        cell->setState(c.selected ? NSOnState : NSOffState);
        EXPECT_TRUE(same(style->dragRectForTabCellOrientation(cell.get(), c.orientation), c.rect))
            << c.selected << " " << c.orientation;
    }
}

// What a user sees: the bar's wash, the selected tab cut out of it, the
// hover wash on unselected tabs only, and the close button's three faces.
TEST_F(TabCellTest, StatesShowOnScreen)
{
    auto bar = makeBar(534, {"A", "B", "C"});
    show(bar);
    auto a = cellAt(bar, 0), b = cellAt(bar, 1);
    ASSERT_EQ(a->state(), NSOnState);
    auto body = [&](const Ref<TBCTabBarCell>& c) {
        return grey(pixelAt(bar, NSMakePoint(NSMaxX(c->frame()) - 4, 11)));
    };
    const NSRect close = b->closeButtonRectForFrame(b->frame());
    const NSPoint face = NSMakePoint(close.origin.x + 6.5, close.origin.y + 2.5);  // inside the ring, off the cross
    auto move = [&](NSPoint p) {
        server().injectPointer(onScreen(bar, p));
        pump();
    };

    // The pointer is parked away from the bar first, so no cell starts highlighted.
    move(NSMakePoint(500, 40));
    const int plain = body(b), selected = body(a), closeFace = grey(pixelAt(bar, face));
    EXPECT_NEAR(plain, int(0.8 * 0.8 * 255), 2);  // a fifth of black over the window
    EXPECT_GT(selected, plain + 20);              // the window's background
    EXPECT_NEAR(closeFace, plain, 1);             // a bare cross, no face

    move(NSMakePoint(NSMaxX(b->frame()) - 4, 11));
    EXPECT_TRUE(b->isHighlighted());
    const int hovered = body(b);
    // Hovering an unselected tab darkens it by a further tenth.
    EXPECT_NEAR(hovered, int(0.9 * plain), 2);

    move(NSMakePoint(NSMaxX(a->frame()) - 4, 11));
    EXPECT_TRUE(a->isHighlighted());
    EXPECT_EQ(body(a), selected);  // never a wash on the selected tab

    move(NSMakePoint(NSMidX(close), NSMidY(close)));
    EXPECT_TRUE(b->closeButtonOver());
    const int over = grey(pixelAt(bar, face));
    // Over the close button the face fills at about half grey. Pressed, it darkens to about a
    // fifth.
    EXPECT_NEAR(over, int(0.5 * 255), 3);

    server().injectMouse(NSEventTypeLeftMouseDown, onScreen(bar, NSMakePoint(NSMidX(close), NSMidY(close))));
    pump();
    EXPECT_TRUE(b->closeButtonPressed());
    const int pressed = grey(pixelAt(bar, face));
    EXPECT_NEAR(pressed, int(0.2 * 255), 3);
    server().injectMouse(NSEventTypeLeftMouseUp, onScreen(bar, NSMakePoint(500, 11)));
    pump();
    EXPECT_FALSE(b->closeButtonPressed());
    EXPECT_EQ(tabView->numberOfTabViewItems(), 3);  // released off the button: nothing closes
}

TEST_F(TabCellTest, APlaceholderWashesItsGap)
{
    auto bar = makeBar(534, {"A", "B"});
    show(bar);
    const int background = grey(pixelAt(bar, NSMakePoint(350, 11)));
    auto gap = NSObject::alloc<TBCTabBarCell>()->initPlaceholderWithFrame(NSMakeRect(300, 0, 100, 22), true, bar);
    bar->cells()->addObject(gap);
    bar->setNeedsDisplay(true);
    pump();
    // Inside the gap, from x 300 to 400, the wash darkens the background to 0.8 of its grey. At x
    // 450, past the gap, it is unchanged.
    EXPECT_NEAR(grey(pixelAt(bar, NSMakePoint(350, 11))), int(0.8 * background), 2);
    EXPECT_EQ(grey(pixelAt(bar, NSMakePoint(450, 11))), background);
    bar->cells()->removeObjectIdenticalTo(gap);
}

}  // namespace
