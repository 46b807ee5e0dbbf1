// Item sizes, the row's constraints and the perspective layout about the
// selection.
#include <cmath>

#include "CoverFlowFixture.h"

// The fixture's model and target classes.
NS_CLASS_DEFINE(CoverItem)
NS_CLASS_DEFINE(CoverTarget)

namespace {

using CoverFlowLayout = CoverFlowTest;

// At 800×400 autoresized items measure 345×246 without the scroller and 300×214 with it.
TEST_F(CoverFlowLayout, ItemSizeFollowsTheViewHeightAndTheReservedRoom)
{
    struct Case {
        bool scroller;
        NSSize expected;
    } cases[] = {{false, {345, 246}}, {true, {300, 214}}};
    for (const auto& c : cases) {
        makeView(NSMakeSize(800, 400));
        view->setShowsScrollbar(c.scroller);
        EXPECT_EQ(view->itemSize().width, c.expected.width) << c.scroller;
        EXPECT_EQ(view->itemSize().height, c.expected.height) << c.scroller;
    }
    // Without autoresizing the stored size answers; a size not above 0 takes
    // the default in that dimension.
    view->setAutoresizesItems(false);
    // A width of 0 falls back to 140 while the valid height of 50 is kept; then −3 and 0 both fall
    // back, giving 140×100.
    view->setItemSize(NSMakeSize(0, 50));
    EXPECT_EQ(view->itemSize().width, 140);
    EXPECT_EQ(view->itemSize().height, 50);
    view->setItemSize(NSMakeSize(-3, 0));
    EXPECT_EQ(view->itemSize().width, 140);
    EXPECT_EQ(view->itemSize().height, 100);
}

// The container is inset 10 on the left, the right and the top (x 10, width 780, max y 390), and
// its bottom hangs at −0.75 × 246 = −184.5. The side shades leave a gap one item wide in the
// middle: the left ends at 390 − 172.5 = 217.5 and the right starts at 562.5.
TEST_F(CoverFlowLayout, TheRowAndItsShadesArePlacedByConstraints)
{
    makeView(NSMakeSize(800, 400));
    const CGRect body = view->containerLayer()->frame();
    EXPECT_EQ(body.origin.x, 10);
    EXPECT_EQ(body.size.width, 780);
    EXPECT_DOUBLE_EQ(body.origin.y, -0.75 * 246);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(body), 390);
    EXPECT_EQ(view->containerLayer()->name()->UTF8String(), std::string("body"));
    EXPECT_EQ(view->scrollLayer()->bounds().size.width, 780);
    EXPECT_EQ(view->edgeShadeLayer()->bounds().size.width, 780);

    const CGRect left = view->leftShadeLayer()->frame(), right = view->rightShadeLayer()->frame();
    const CGRect bottom = view->bottomShadeLayer()->frame();
    EXPECT_EQ(left.origin.x, 0);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(left), 0.5 * 780 - 0.5 * 345);
    EXPECT_DOUBLE_EQ(right.origin.x, 0.5 * 780 + 0.5 * 345);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(right), 780);
    EXPECT_DOUBLE_EQ(left.size.height, body.size.height);
    EXPECT_EQ(bottom.origin.y, 0);
    EXPECT_EQ(bottom.size.height, 32);
    EXPECT_EQ(bottom.size.width, 780);
    EXPECT_TRUE(view->bottomShadeLayer()->masksToBounds());
    // The side shades are view-sized bitmaps, the bottom one 32 points high.
    ASSERT_TRUE(view->leftShadeLayer()->contents());
    // The side shade bitmap is as wide as the view (800), not the 780 container.
    EXPECT_EQ(view->leftShadeLayer()->contents()->width(), 800u);
    EXPECT_EQ(view->bottomShadeLayer()->contents()->height(), 32u);

    // A new size renews the shade constraints for the new item width.
    view->setItemSize(NSMakeSize(100, 100));
    settle();
    const double w = view->itemSize().width;
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(view->leftShadeLayer()->frame()), 0.5 * 780 - 0.5 * w);
    // A resized view redraws its side shades at the new size.
    window->setContentSize(NSMakeSize(600, 400));
    settle();
    // After the resize to 600 the side shade bitmap is redrawn 600 wide.
    EXPECT_EQ(view->leftShadeLayer()->contents()->width(), 600u);
}

TEST_F(CoverFlowLayout, OneObjectStandsInTheMiddleWithNoIncrements)
{
    makeView(NSMakeSize(800, 400));
    view->setContent(solids(1));
    settle();
    const double b = view->scrollLayer()->bounds().size.width, w = view->itemSize().width;
    // x = floor((780 − 345) × 0.5 + 12) = floor(229.5) = 229.
    EXPECT_EQ(view->itemLayers()[0]->frame().origin.x, std::floor((b - w) * 0.5 + 12));
    EXPECT_EQ(view->scroller()->numberOfIncrements(), 0u);
    EXPECT_EQ(view->scroller()->integerValue(), 0);
    EXPECT_EQ(view->scroller()->knobProportion(), 1.0);
    // With no increments the knob fills the slot and a value of 3 is ignored.
    view->scroller()->setIntegerValue(3);
    EXPECT_EQ(view->scroller()->doubleValue(), 0);
    EXPECT_EQ(view->scroller()->integerValue(), 0);
}

// Seven items with 3 selected: the selection is 0.9875 × w from each neighbour and the stacked
// items are 0.35 × w apart, which is 340.69 and 120.75 for w = 345.
TEST_F(CoverFlowLayout, TheSelectionFacesFrontAndItsNeighboursStackOnBothSides)
{
    makeView(NSMakeSize(800, 400));
    view->setContent(solids(7));
    view->setSelectionIndex(3);
    settle();
    const double w = view->itemSize().width, h = view->itemSize().height;
    const auto& items = view->itemLayers();
    auto x = [&](size_t i) { return items[i]->frame().origin.x; };
    EXPECT_NEAR(x(3) - x(2), 0.9875 * w, 1e-3);
    EXPECT_NEAR(x(4) - x(3), 0.9875 * w, 1e-3);
    EXPECT_NEAR(x(2) - x(1), 0.35 * w, 1e-3);
    EXPECT_NEAR(x(1) - x(0), 0.35 * w, 1e-3);
    EXPECT_NEAR(x(6) - x(5), 0.35 * w, 1e-3);
    // The selection's centre is the middle of the visible width.
    const CGRect scroll = view->scrollLayer()->bounds();
    EXPECT_NEAR(CGRectGetMidX(items[3]->frame()) - scroll.origin.x, scroll.size.width / 2, 1e-3);
    // The item's origin y equals the item height.
    EXPECT_EQ(items[3]->frame().origin.y, h);
    struct Expect {
        size_t i;
        double itemZ, imageZ;
        int side;  // -1 turned left, 0 facing, 1 turned right
    } expects[] = {{0, -0.3, 0, -1}, {2, -0.1, 0, -1}, {3, 0, 100, 0}, {4, -0.1, 0, 1}, {6, -0.3, 0, 1}};
    for (const auto& e : expects) {
        EXPECT_NEAR(items[e.i]->zPosition(), e.itemZ, 1e-9) << e.i;
        EXPECT_EQ(imageLayer(e.i)->zPosition(), e.imageZ) << e.i;
        const CATransform3D t = imageLayer(e.i)->transform();
        const CATransform3D want = e.side < 0   ? view->leftTransform()
                                   : e.side > 0 ? view->rightTransform()
                                                : CATransform3DIdentity;
        EXPECT_TRUE(CATransform3DEqualToTransform(t, want)) << e.i;
    }
    // m34 of −1/420 in the sublayer transform gives the perspective.
    EXPECT_NEAR(items[0]->sublayerTransform().m34, -1.0 / 420, 1e-15);
    // The reflection hangs mirrored below its image.
    auto reflection = imageLayer(3)->sublayers().front();
    EXPECT_EQ(reflection->name()->UTF8String(), std::string("reflection"));
    // The reflection starts one item height below its image and is flipped (m22 = −1).
    EXPECT_EQ(reflection->frame().origin.y, -h);
    EXPECT_EQ(reflection->transform().m22, -1);
}

// The selected item projects to 452.81×322.88 centred at (400, 184.5), and indices outside 0 to 4
// give NSZeroRect.
TEST_F(CoverFlowLayout, ItemRectanglesAreProjectedAndHitTestedSelectionFirst)
{
    makeView(NSMakeSize(800, 400));
    view->setContent(solids(5));
    view->setSelectionIndex(2);
    settle();
    const NSRect selected = view->rectForItemAtIndex(2);
    EXPECT_NEAR(selected.size.width, 452.81, 0.01);
    EXPECT_NEAR(selected.size.height, 322.88, 0.01);
    EXPECT_NEAR(NSMidX(selected), 400, 0.01);
    EXPECT_NEAR(NSMidY(selected), 184.5, 0.01);
    for (NSInteger outside : {-1, 5, 99}) EXPECT_TRUE(NSEqualRects(view->rectForItemAtIndex(outside), NSZeroRect));

    // Where rectangles overlap the selection wins, then the nearer neighbour.
    const NSRect left = view->rectForItemAtIndex(1), farLeft = view->rectForItemAtIndex(0);
    const NSRect right = view->rectForItemAtIndex(3);
    // Turned neighbours overlap each other, not the selection.
    ASSERT_GT(NSMaxX(farLeft), NSMinX(left));
    ASSERT_LT(NSMaxX(left), NSMinX(selected));
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMidX(selected), NSMidY(selected))), 2u);
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMinX(selected) + 1, NSMidY(selected))), 2u);
    // One point left of the selection falls in the gap before item 1, so nothing is hit.
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMinX(selected) - 1, NSMidY(selected))), NSUInteger(NSNotFound));
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMaxX(left) - 1, NSMidY(left))), 1u);
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMinX(left) + 1, NSMidY(left))), 1u);
    // Just left of item 1 lies only item 0; just inside item 1, where item 0 still overlaps, item
    // 1 wins as the nearer one.
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMinX(left) - 1, NSMidY(left))), 0u);
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMaxX(right) - 1, NSMidY(right))), 3u);
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(NSMaxX(right) + 1, NSMidY(right))), 4u);
    // Near the top edge, above every item, nothing is hit.
    EXPECT_EQ(view->indexOfItemAtPoint(NSMakePoint(400, 395)), NSUInteger(NSNotFound));
}

}  // namespace
