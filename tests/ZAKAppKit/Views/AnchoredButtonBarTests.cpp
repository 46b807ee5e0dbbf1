/*
 * Checks the anchored button bar and its buttons: which archived keys the bar writes and how a
 * decoded selected index overrides its flags, how bar and button heights follow the at-bottom
 * setting, how a resizable bar in a vertical split view becomes the split view's delegate and
 * hands its questions on to a delegate of its own, and how the bar draws its handle, edge lines
 * and inset line. The fixture opens a 400 by 200 window for each test. barInSplitView builds a
 * fresh two-pane split view in that window and wakes a bar inside one pane, which is the point at
 * which the tests see the bar take over the split view. Pixel checks read the screen only after
 * pump() has let the window draw.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../Themes/ThemedCellRecording.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSSplitView.h"
#include "Foundation/NSAutoreleasePool.h"
#include "ViewPixels.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButton.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKAnchoredPopUpButton.h"
#include "ZAKAppKit/ZAKViewExtensions/NSView+ZAKNSViewExtension.h"

namespace {

// Answers every split-view question with values of its own.
class Answering : public NSObject, public NSSplitViewDelegate {
    NS_OBJECT(Answering, NSObject)
protected:
    Answering() = default;

public:
    // Counts calls to the resize hook, so a test can tell that the bar handed the call on exactly
    // once.
    int resized = 0;
    std::optional<NSRect> splitViewAdditionalEffectiveRectOfDividerAtIndex(NSSplitView*, NSInteger) override
    {
        // Each answer differs from the bar's own answers in the delegate test, so a forwarded
        // answer can be told apart; this rect reads back as "1,2,3,4" through text().
        return NSMakeRect(1, 2, 3, 4);
    }
    std::optional<CGFloat> splitViewConstrainMinCoordinateOfSubviewAt(NSSplitView*, CGFloat, NSInteger) override
    {
        return 11;
    }
    std::optional<CGFloat> splitViewConstrainMaxCoordinateOfSubviewAt(NSSplitView*, CGFloat, NSInteger) override
    {
        return 12;
    }
    std::optional<CGFloat> splitViewConstrainSplitPositionOfSubviewAt(NSSplitView*, CGFloat, NSInteger) override
    {
        return 13;
    }
    bool splitViewResizeSubviewsWithOldSize(NSSplitView*, NSSize) override
    {
        ++resized;
        return true;
    }
    std::optional<bool> splitViewCanCollapseSubview(NSSplitView*, NSView*) override { return true; }
    std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(NSSplitView*, NSView*,
                                                                                     NSInteger) override
    {
        return true;
    }
    std::optional<bool> splitViewShouldHideDividerAtIndex(NSSplitView*, NSInteger) override { return true; }
    std::optional<NSRect> splitViewEffectiveRectForDrawnRectOfDividerAtIndex(NSSplitView*, const NSRect&, const NSRect&,
                                                                             NSInteger) override
    {
        return NSMakeRect(5, 6, 7, 8);
    }
};
NS_CLASS_DEFINE(Answering)

std::string text(const NSRect& r)
{
    // Each value is cut to an int before joining, so rects and numbers share one string column in
    // the case table; a width of 198.7 reads as 198.
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + "," +
           std::to_string(int(r.size.width)) + "," + std::to_string(int(r.size.height));
}

Ref<ZAKAnchoredButtonBar> makeBar(const NSRect& frame)
{
    return dynamic_ref_cast<ZAKAnchoredButtonBar>(NSObject::alloc<ZAKAnchoredButtonBar>()->initWithFrame(frame));
}

Ref<ZAKAnchoredButton> makeButton(const NSRect& frame)
{
    return dynamic_ref_cast<ZAKAnchoredButton>(NSObject::alloc<ZAKAnchoredButton>()->initWithFrame(frame));
}

class AnchoredBarTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // The drag helper adds this origin of 100, 100 back when it turns window points into
        // screen points.
        window = makeWindow(NSMakeRect(100, 100, 400, 200), NSColor::whiteColor());
    }

    // A vertical split view of two panes filling the window, the bar along
    // the bottom of the pane at the index.
    Ref<ZAKAnchoredButtonBar> barInSplitView(bool vertical, int pane)
    {
        split =
            dynamic_ref_cast<NSSplitView>(NSObject::alloc<NSSplitView>()->initWithFrame(NSMakeRect(0, 0, 400, 200)));
        split->setVertical(vertical);
        for (int i = 0; i < 2; ++i)
            split->addSubview(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 200, 200)));
        // Lays the two panes out before the bar reads its pane's width; without it the bar would
        // take the 200-point width each pane was made with.
        split->adjustSubviews();
        window->contentView()->addSubview(split);
        auto holder = split->subviews()[size_t(pane)];
        // The bar spans its whole pane and is 23 high, the at-bottom height the button test
        // expects.
        auto bar = makeBar(NSMakeRect(0, 0, holder->frame().size.width, 23));
        holder->addSubview(bar);
        // Called by hand once the bar sits in the pane; the tests only see the split view's
        // delegate change after this call.
        bar->awakeFromNib();
        return bar;
    }

    Ref<NSWindow> window;
    // Replaced on each barInSplitView call, so a second call leaves the earlier split view in the
    // window but out of reach here.
    Ref<NSSplitView> split;
};

}

TEST(AnchoredBar, TheStyleIndexWinsOverTheArchivedFlags)
{
    // The bar writes exactly these four keys of its own, in this order.
    EXPECT_EQ(themed_cells::ownKeys(makeBar(NSMakeRect(0, 0, 100, 23)), "ZAKAnchoredButtonBar"),
              (std::vector<std::string>{"ZAKABBIsResizable", "ZAKABBIsAtBottom", "ZAKABBHandleIsRightAligned",
                                        "ZAKABBSelectedIndex"}));
    // Each case gives the archived flags and index, then what the bar ends up with: index 0 means
    // resizable and at the bottom, 1 fixed at the bottom, 2 fixed at the top, and any other index,
    // such as 7 or -1, keeps the archived flags; so {true, false, 1} yields not resizable but at
    // the bottom.
    struct Case {
        bool resizable, atBottom;
        int index;
        bool expectResizable, expectAtBottom;
    } cases[] = {
        {true, true, 2, false, false}, {false, false, 0, true, true},  {true, false, 1, false, true},
        {true, false, 7, true, false}, {false, true, -1, false, true},
    };
    for (const auto& c : cases) {
        auto bar = dynamic_ref_cast<ZAKAnchoredButtonBar>(
            themed_cells::decode("ZAKAnchoredButtonBar", {{"NSFrame", {{"$rect", {0, 0, 100, 30}}}},
                                                          {"ZAKABBIsResizable", c.resizable},
                                                          {"ZAKABBIsAtBottom", c.atBottom},
                                                          {"ZAKABBHandleIsRightAligned", true},
                                                          {"ZAKABBSelectedIndex", c.index}}));
        ASSERT_TRUE(bar) << c.index;
        EXPECT_EQ(bar->isResizable(), c.expectResizable) << c.index;
        EXPECT_EQ(bar->isAtBottom(), c.expectAtBottom) << c.index;
        EXPECT_TRUE(bar->handleIsRightAligned());
        // The index is kept as archived, even outside the 0 to 2 range.
        EXPECT_EQ(bar->selectedIndex(), c.index);
        // The plain setters leave the frame.
        EXPECT_EQ(bar->frame().size.height, 30) << c.index;
    }
    // A bar made in code starts resizable, at the bottom and at index 0, matching index 0 from an
    // archive.
    auto bar = makeBar(NSMakeRect(0, 0, 100, 30));
    EXPECT_TRUE(bar->isResizable());
    EXPECT_TRUE(bar->isAtBottom());
    EXPECT_EQ(bar->selectedIndex(), 0);
}

TEST(AnchoredBar, ButtonsAreTwentyFourHighAndRememberTheLastBar)
{
    // Whatever height is asked for, a new button is 24 high; only the width is kept.
    auto button = makeButton(NSMakeRect(0, 0, 30, 40));
    EXPECT_EQ(button->frame().size.height, 24);
    EXPECT_EQ(button->frame().size.width, 30);
    auto bar = makeBar(NSMakeRect(0, 0, 100, 40));
    for (bool atBottom : {true, false}) {
        bar->setIsAtBottom(atBottom);
        // Setting the side resizes the bar: 23 high at the bottom, 24 at the top.
        EXPECT_EQ(bar->frame().size.height, atBottom ? 23 : 24);
        // The button was never added to the bar, yet the inset it decodes with follows the side
        // last set on a bar: 1, 1 after the bottom, zero after the top.
        auto back = dynamic_ref_cast<ZAKAnchoredButton>(
            NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(button)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->topAndLeftInset(), atBottom ? NSMakePoint(1, 1) : NSZeroPoint);
    }
}

TEST_F(AnchoredBarTest, InTheLastPaneOfAVerticalSplitViewTheBarDrivesTheDivider)
{
    auto bar = barInSplitView(true, 1);
    EXPECT_EQ(split->delegate(), Id(bar));
    EXPECT_TRUE(bar->isInLastSubview());
    EXPECT_TRUE(bar->handleIsRightAligned());
    EXPECT_EQ(bar->splitView(), split);
    // The bar is brought in front of its siblings.
    EXPECT_EQ(bar->superview()->subviews().back(), Ref<NSView>(bar));

    const auto strip = bar->splitViewAdditionalEffectiveRectOfDividerAtIndex(split.get(), 0);
    ASSERT_TRUE(strip);
    // The grab strip is 15 points wide and as tall as the bar; its x of 400 minus the bar's width
    // is the bar's left end in split-view coordinates, as the last pane ends at x 400.
    EXPECT_EQ(*strip, NSMakeRect(400 - bar->bounds().size.width, 200 - 23, 15, 23));
    // The split view grabs the divider there.
    EXPECT_EQ(
        split->hitTest(split->convertPointToView(NSMakePoint(NSMidX(*strip), NSMidY(*strip)), split->superview())),
        Ref<NSView>(split));

    // The handle is drawn at x 4: three dark grooves, 3 points apart.
    pump();
    const int row = 23 - 11;
    // Each groove column is darker than the point 2 to its right, which falls between grooves.
    for (int x : {4, 7, 10}) EXPECT_LT(screenGrey(bar, x, row), screenGrey(bar, x + 2, row)) << x;

    // In the first pane the strip lies at the bar's right end.
    auto first = barInSplitView(true, 0);
    EXPECT_FALSE(first->handleIsRightAligned());
    const auto firstStrip = first->splitViewAdditionalEffectiveRectOfDividerAtIndex(split.get(), 0);
    // In the first pane the strip starts 15 points short of the bar's right end, beside the
    // divider.
    EXPECT_EQ(firstStrip->origin.x, first->bounds().size.width - 15);

    // A bar that goes leaves the split view without a delegate.
    ASSERT_EQ(split->delegate(), Id(first));
    {
        // The pool is drained when this block ends, so the bar is released before the check below
        // instead of lingering through it.
        NSAutoreleasePool pool;
        first->removeFromSuperview();
        first = nullptr;
    }
    EXPECT_FALSE(split->delegate());
}

TEST_F(AnchoredBarTest, OnlyAResizableBarInAVerticalSplitViewTakesItOver)
{
    // A horizontal split view is not taken over, even by a resizable bar in its last pane.
    auto horizontal = barInSplitView(false, 1);
    EXPECT_FALSE(split->delegate());
    auto fixed = makeBar(NSMakeRect(0, 0, 100, 23));
    // Index 1 makes the bar not resizable, as the decoding test shows.
    fixed->setSelectedIndex(1);
    // Builds a fresh split view in place of the horizontal one, which stays in the window.
    auto vertical = barInSplitView(true, 0);
    EXPECT_EQ(split->delegate(), Id(vertical));
    // Cleared so that the check below shows the fixed bar, once woken in pane 1, did not claim it.
    split->setDelegate(nullptr);
    split->subviews()[1]->addSubview(fixed);
    fixed->awakeFromNib();
    EXPECT_FALSE(split->delegate());
}

TEST_F(AnchoredBarTest, DelegateQuestionsGoFirstToTheForwardingDelegate)
{
    auto bar = barInSplitView(true, 0);
    NSSplitView* s = split.get();
    NSView* pane = split->subviews()[0].get();
    const NSRect drawn = NSMakeRect(200, 0, 9, 200);
    const NSRect proposed = NSMakeRect(198, 0, 13, 200);
    // Read up front as the bar's own answer, before any forwarding delegate is set.
    const NSRect strip = *bar->splitViewAdditionalEffectiveRectOfDividerAtIndex(s, 0);
    // Each case asks one question and gives the bar's own answer and the answer with Answering as
    // forwarding delegate; alone, the bar passes proposed coordinates and rects through, refuses
    // collapsing and hiding, and offers its grab strip, while the resize hook returns true both
    // ways.
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string byDefault, forwarded;
    } cases[] = {
        {"additional rect", [&] { return text(*bar->splitViewAdditionalEffectiveRectOfDividerAtIndex(s, 0)); },
         text(strip), "1,2,3,4"},
        {"min", [&] { return std::to_string(int(*bar->splitViewConstrainMinCoordinateOfSubviewAt(s, 50, 0))); }, "50",
         "11"},
        {"max", [&] { return std::to_string(int(*bar->splitViewConstrainMaxCoordinateOfSubviewAt(s, 60, 0))); }, "60",
         "12"},
        {"position", [&] { return std::to_string(int(*bar->splitViewConstrainSplitPositionOfSubviewAt(s, 70, 0))); },
         "70", "13"},
        {"resize", [&] { return std::to_string(bar->splitViewResizeSubviewsWithOldSize(s, NSMakeSize(300, 200))); },
         "1", "1"},
        {"can collapse", [&] { return std::to_string(*bar->splitViewCanCollapseSubview(s, pane)); }, "0", "1"},
        {"double click",
         [&] { return std::to_string(*bar->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(s, pane, 0)); },
         "0", "1"},
        {"hide divider", [&] { return std::to_string(*bar->splitViewShouldHideDividerAtIndex(s, 0)); }, "0", "1"},
        {"effective rect",
         [&] { return text(*bar->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(s, proposed, drawn, 0)); },
         text(proposed), "5,6,7,8"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.ask(), c.byDefault) << c.name;
    // Without a forwarding delegate the resize hook lays the panes out.
    split->subviews()[0]->setFrameSize(NSMakeSize(100, 200));
    bar->splitViewResizeSubviewsWithOldSize(s, NSMakeSize(400, 200));
    EXPECT_NE(split->subviews()[0]->frame().size.width, 100);

    auto answering = NSObject::make<Answering>();
    bar->setSplitViewDelegate(answering);
    for (const auto& c : cases) EXPECT_EQ(c.ask(), c.forwarded) << c.name;
    // Only the forwarded resize case reached Answering; the direct call above came before it was
    // set.
    EXPECT_EQ(answering->resized, 1);
}

TEST_F(AnchoredBarTest, TheBarMarksItsEdgeButtonsAndInsetsAfterTheLast)
{
    // A free-standing bar at the content view's origin, outside any split view.
    auto bar = makeBar(NSMakeRect(0, 0, 200, 23));
    window->contentView()->addSubview(bar);
    auto left = makeButton(NSMakeRect(0, 0, 30, 23));
    // Half a point off x 0 is enough for a button not to count as the left edge.
    auto middle = makeButton(NSMakeRect(0.5, 0, 30, 23));
    auto popUp = NSObject::alloc<ZAKAnchoredPopUpButton>();
    popUp->initWithFrame(NSMakeRect(60, 0, 40, 23));
    auto right = makeButton(NSMakeRect(170, 0, 30, 23));
    // The right button is held back so the bar is first drawn with the pop-up as its last item.
    for (auto& view : {Ref<NSView>(left), Ref<NSView>(middle), Ref<NSView>(popUp)}) bar->addSubview(view);

    pump();
    EXPECT_TRUE(left->isAtLeftEdgeOfBar());
    EXPECT_FALSE(middle->isAtLeftEdgeOfBar());
    EXPECT_FALSE(popUp->isAtLeftEdgeOfBar());
    EXPECT_FALSE(popUp->isAtRightEdgeOfBar());
    // The light inset line stands at the pop-up's right edge.
    const int row = 12;
    // Brighter at x 100, the pop-up's right edge, than 10 points further right.
    EXPECT_GT(screenGrey(bar, 100, row), screenGrey(bar, 110, row));

    bar->addSubview(right);
    // Marked dirty so the next pump redraws with the new last button in place.
    bar->setNeedsDisplay(true);
    pump();
    EXPECT_TRUE(right->isAtRightEdgeOfBar());

    // Only other views: no inset line.
    auto plain = makeBar(NSMakeRect(0, 40, 200, 23));
    // Not resizable, so no handle grooves fall in the columns compared below.
    plain->setResizable(false);
    window->contentView()->addSubview(plain);
    plain->addSubview(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 50, 23)));
    pump();
    // Columns 40 to 59 straddle the plain view's right edge at 50, yet all match the grey at 80.
    for (int x = 40; x < 60; ++x) EXPECT_EQ(screenGrey(plain, x, row), screenGrey(plain, 80, row)) << x;
}

TEST_F(AnchoredBarTest, TheEdgeLinesAreOnePixelInTheirGreys)
{
    // Each case gives the top line's grey and, for a bar at the top, the grey of its bottom and
    // side lines; for a bar at the bottom no lower lines are checked.
    struct Case {
        bool atBottom;
        CGFloat top;
        std::optional<CGFloat> bottom;
    } cases[] = {{true, 202.0 / 255, std::nullopt}, {false, 190.0 / 255, 170.0 / 255}};
    for (const auto& c : cases) {
        auto bar = makeBar(NSMakeRect(0, 0, 200, 23));
        // Not resizable, so the handle does not darken the sampled points.
        bar->setResizable(false);
        window->contentView()->addSubview(bar);
        bar->setIsAtBottom(c.atBottom);
        // Either 23 or 24, as setIsAtBottom has just resized the bar.
        const int h = int(bar->frame().size.height);
        pump();
        EXPECT_NEAR(screenGrey(bar, 100, 0), c.top, 0.01) << c.atBottom;
        // Row 1 differs from the top line, so that line is one pixel thick.
        EXPECT_GT(std::abs(screenGrey(bar, 100, 1) - c.top), 0.01) << c.atBottom;
        if (c.bottom) {
            EXPECT_NEAR(screenGrey(bar, 100, h - 1), *c.bottom, 0.01);
            // The side lines, a pixel short of either end.
            EXPECT_NEAR(screenGrey(bar, 0, h / 2), *c.bottom, 0.01);
            EXPECT_NEAR(screenGrey(bar, 199, h / 2), *c.bottom, 0.01);
            // Column 1 differs from the side line, so it is one pixel wide.
            EXPECT_GT(std::abs(screenGrey(bar, 1, h / 2) - *c.bottom), 0.01);
        }
        // Removed so the next case's bar is drawn alone in the same place.
        bar->removeFromSuperview();
    }
}

TEST_F(AnchoredBarTest, EachBarsGripDragsTheDividerWhicheverBarIsTheDelegate)
{
    // The left bar wakes first and becomes the delegate; the right bar, woken afterwards in the
    // last pane, takes that over.
    auto left = barInSplitView(true, 0);
    auto holder = split->subviews()[1];
    auto right = makeBar(NSMakeRect(0, 0, holder->frame().size.width, 23));
    holder->addSubview(right);
    right->awakeFromNib();
    ASSERT_EQ(split->delegate(), Id(right));
    pump();
    // The divider's position is read as the first pane's width.
    auto dividerX = [&] { return split->subviews()[0]->frame().size.width; };
    // A drag from a grip, in window points (the window's origin is 100, 100).
    auto drag = [&](const Ref<NSView>& bar, CGFloat x, CGFloat by) {
        // Row 11 is the middle of the 23-high bar; nullptr converts the point to window
        // coordinates.
        const NSPoint start = bar->convertPointToView(NSMakePoint(x, 11), nullptr);
        const NSPoint s = NSMakePoint(start.x + 100, start.y + 100);
        server().injectMouse(NSEventTypeLeftMouseDown, s);
        // Two drag events, halfway and then the full distance, before the mouse goes up where the
        // drag ends.
        server().injectMouse(NSEventTypeLeftMouseDragged, NSMakePoint(s.x + by / 2, s.y));
        server().injectMouse(NSEventTypeLeftMouseDragged, NSMakePoint(s.x + by, s.y));
        server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(s.x + by, s.y));
        pump();
    };
    const CGFloat before = dividerX();
    // The left bar's grip at its right end, 7 points in.
    drag(left, left->bounds().size.width - 7, -40);
    EXPECT_EQ(dividerX(), before - 40);
    // The right bar's grip at its left end.
    drag(right, 7, 25);
    // 25 right after 40 left leaves the divider 15 left of where it began.
    EXPECT_EQ(dividerX(), before - 15);
    // Elsewhere on the bar nothing moves.
    drag(left, 40, 30);
    EXPECT_EQ(dividerX(), before - 15);
}
