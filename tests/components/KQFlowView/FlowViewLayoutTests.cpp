/*
 * Checks the flow view's geometry and motion: clamped setters, an empty view, where items stand
 * and how they stack about the selection, the scroll with its visible range and knob, the scroll's
 * easing, no animation during a live resize, and animated changes through the animator. Most
 * expected numbers follow from an 800 x 300 scroll layer holding items 250 points wide, with 70
 * and 50 as the other terms of the offset formula.
 */
#include "FlowViewFixture.h"

#include "AppKit/NSAnimationContext.h"
#include "AppKit/NSViewAnimator.h"
#include "Foundation/NSClass.h"

// The fixture's classes are defined once, here.
NS_CLASS_DEFINE(RecordingView)
NS_CLASS_DEFINE(FlowItem)
NS_CLASS_DEFINE(FlowSource)

TEST_F(FlowViewTest, SettersClampTheirValues)
{
    auto view = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, 800, 400)));
    const struct {
        // Member pointers pair each setter with its getter, so one loop checks every clamp.
        void (KQFlowView::*set)(double);
        double (KQFlowView::*get)() const;
        double given, stored;
    } cases[] = {
        {&KQFlowView::setStackedAngle, &KQFlowView::stackedAngle, 120, 90},
        {&KQFlowView::setStackedAngle, &KQFlowView::stackedAngle, -10, 0},
        {&KQFlowView::setItemScale, &KQFlowView::itemScale, 5, 1},
        {&KQFlowView::setPreviewScale, &KQFlowView::previewScale, 0, 0.01},
        {&KQFlowView::setReflectionOffset, &KQFlowView::reflectionOffset, 0.3, 0},
        {&KQFlowView::setReflectionOffset, &KQFlowView::reflectionOffset, -2, -1},
    };
    // The table shows the ranges kept: the angle from 0 to 90, item scale at most 1, preview scale
    // at least 0.01 and the reflection offset from -1 to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ((*view).*c.set)(c.given);
        EXPECT_EQ(((*view).*c.get)(), c.stored);
    }
    // The angle rotates the stacks by what was stored.
    view->setStackedAngle(120);
    // 120 was stored as 90. A 90-degree turn has cos 0 in m11 and sends the x axis to -z, so m13
    // is -1; the right stack turns the other way, to +1.
    const CATransform3D left = view->leftTransform();
    EXPECT_NEAR(left.m11, 0, 1e-12);
    EXPECT_NEAR(left.m13, -1, 1e-12);  // (1, 0, 0) goes to (0, 0, -1)
    EXPECT_NEAR(view->rightTransform().m13, 1, 1e-12);
}

TEST_F(FlowViewTest, NoItemsLaysNothingOutAndHidesTheBar)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 400), 0);
    EXPECT_EQ(view->selectedIndex(), NSUInteger(NSNotFound));
    EXPECT_TRUE(view->scrollLayer()->sublayers().empty());
    EXPECT_TRUE(view->scrollBarLayer()->isHidden());
    EXPECT_EQ(view->maximumNumberOfStackedVisibleItems(), 0u);
    // Index 0 equals the item count of 0, so it is out of range and the selection stays
    // NSNotFound.
    view->setSelectedIndex(0);  // equal to the item count: ignored
    EXPECT_EQ(view->selectedIndex(), NSUInteger(NSNotFound));
}

TEST_F(FlowViewTest, ItemsStandAboutTheSelection)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    useScrollSize(view);
    const CGSize size = view->itemSizeForRect(view->scrollLayer()->bounds());
    EXPECT_EQ(size.width, 250);
    // With a width of 250 and the terms 70 and 50 used below, 250 * (1 - 70/90) + 50 = 55.5556 +
    // 50 = 105.5556 per item.
    const double step = 250 * (1 - 70.0 / 90) + 50;
    EXPECT_NEAR(step, 105.5556, 1e-4);
    const struct {
        NSUInteger selected, index;
        double x;
    } offsets[] = {{0, 0, 0},        {0, 1, step + 125},     {3, 0, 0},
                   {3, 2, 2 * step}, {3, 3, 3 * step + 125}, {3, 4, 4 * step + 250}};
    // Items before selection 3 sit at index * step. The selected item moves on by a further 125
    // (half a width), and later items by 250, so item 4 is at 4 * 105.5556 + 250 ≈ 672.22.
    for (const auto& c : offsets) {
        SCOPED_TRACE(testing::Message() << c.selected << "/" << c.index);
        EXPECT_NEAR(KQFlowView::horizontalOffsetForItem(c.index, 250, 70, 50, c.selected), c.x, 1e-9);
    }

    view->setSelectedIndex(3);
    settle(view);
    const struct {
        NSUInteger index;
        double contentZ, itemZ;
        CGPoint anchor;
    } placed[] = {
        {3, 200, -200, {0.5, 0}}, {0, -200, -201.5, {0, 0}}, {6, -200, -201.5, {1, 0}}, {2, -200, -200.5, {0, 0}}};
    // The selected content layer is at z 200 and the others at -200. Item layers step back 0.5 per
    // place from the selection, so items 0 and 6, three places away, are at -201.5. Anchors pin
    // the left stack at its left edge, the right stack at its right edge and the selection at its
    // middle.
    for (const auto& c : placed) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(view->imageLayerAtIndex(c.index)->zPosition(), c.contentZ);
        EXPECT_EQ(view->itemLayerAtIndex(c.index)->zPosition(), c.itemZ);
        EXPECT_TRUE(CGPointEqualToPoint(view->imageLayerAtIndex(c.index)->anchorPoint(), c.anchor));
    }
    // The reflection hangs directly below: its transform maps y to -y.
    const CATransform3D mirror = view->itemLayerAtIndex(0)->transformOfInstance(1);
    EXPECT_NEAR(CATransform3DProjectPoint(mirror, 10, 100).y, -100, 1e-9);
}

TEST_F(FlowViewTest, ScrollVisibleItemsAndKnobFollowTheSelection)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    useScrollSize(view);
    view->setSelectedIndex(5);
    settle(view);
    EXPECT_NEAR(view->scrollLayer()->bounds().origin.x, 377.78, 0.005);
    auto visible = view->visibleItemIndexes();
    ASSERT_TRUE(visible);
    // Three items on each side of item 5 are visible.
    EXPECT_EQ(visible->firstIndex(), 2u);
    EXPECT_EQ(visible->lastIndex(), 8u);
    EXPECT_EQ(view->maximumNumberOfStackedVisibleItems(), 4u);
    EXPECT_EQ(view->scrollBarLayer()->bounds().size.width, 600);
    EXPECT_NEAR(view->scrollKnobLayer()->frame().size.width, 118, 1e-9);
    EXPECT_NEAR(view->scrollKnobLayer()->frame().origin.x, 129.21, 0.005);
    EXPECT_EQ(view->title()->UTF8String(), std::string("Item 5"));
    EXPECT_EQ(source->selectionChanges, 2);  // item 0 on loading, then 5
}

TEST_F(FlowViewTest, TheScrollEasesOutOverTheScrollDuration)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    useScrollSize(view);
    NSRunLoop::currentRunLoop()->advance(1);  // the resize's own animations end
    settle(view);
    const double from = view->scrollLayer()->bounds().origin.x;
    view->moveRight(nullptr);
    const double to = view->scrollLayer()->bounds().origin.x;
    // Moving the selection from item 0 to item 1 shifts the origin by one step of 105.5556 plus
    // half a width, 125.
    EXPECT_NEAR(to - from, 105.5556 + 125, 1e-3);
    auto scroll = dynamic_ref_cast<CABasicAnimation>(view->scrollLayer()->animationForKey("bounds"_ns));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->duration(), 0.4);
    float c1[2], c2[2];
    // The x values of control points 1 and 2, 0 and 0.58, match the standard ease-out curve.
    scroll->timingFunction()->getControlPointAtIndex(1, c1);
    scroll->timingFunction()->getControlPointAtIndex(2, c2);
    EXPECT_EQ(c1[0], 0.0f);
    EXPECT_EQ(c2[0], 0.58f);
    const NSTimeInterval start = scroll->beginTime();
    // At the halfway mark of the 0.4 s, the eased curve has covered about 0.6846 of the distance,
    // more than the 0.5 a linear scroll would cover.
    EXPECT_NEAR(view->scrollLayer()->stateAtTime(start + 0.2).bounds.origin.x, from + (to - from) * 0.6846, 0.2);
}

TEST_F(FlowViewTest, NothingAnimatesDuringALiveResize)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    auto window = makeWindow(NSMakeRect(100, 100, 800, 420), NSColor::blackColor());
    window->contentView()->addSubview(view);
    settle(view);
    NSRunLoop::currentRunLoop()->advance(1);
    // While the server reports a live resize, a move right changes the scroll bounds and item
    // positions without animating them; once the resize ends, the next move animates again.
    server().reportLiveResize(window->windowNumber(), true);
    view->moveRight(nullptr);
    EXPECT_FALSE(view->scrollLayer()->animationForKey("bounds"_ns));
    EXPECT_FALSE(view->itemLayerAtIndex(1)->animationForKey("position"_ns));
    server().reportLiveResize(window->windowNumber(), false);
    view->moveRight(nullptr);
    settle(view);
    EXPECT_TRUE(view->scrollLayer()->animationForKey("bounds"_ns));
}

TEST_F(FlowViewTest, SpacingAndAngleAnimateThroughTheAnimator)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 5);
    EXPECT_TRUE(view->acceptsTouchEvents());
    NSAnimationContext::beginGrouping();
    NSAnimationContext::currentContext()->setDuration(0.4);
    view->animator()->setValueForKey(NSNumber::numberWithDouble(80), "spacing"_ns);
    view->animator()->setValueForKey(NSNumber::numberWithDouble(30), "stackedAngle"_ns);
    // A key without a default animation changes at once.
    view->animator()->setValueForKey(NSNumber::numberWithDouble(0.5), "itemScale"_ns);
    NSAnimationContext::endGrouping();
    // The item scale already reads 0.5, while spacing keeps its old 50 until the run loop advances
    // the animations.
    EXPECT_EQ(view->itemScale(), 0.5);
    EXPECT_EQ(view->spacing(), 50);
    NSRunLoop::currentRunLoop()->advance(0.2);
    EXPECT_NEAR(view->spacing(), 65, 1.5);
    // After 0.2 of the 0.4 s, spacing is near 65, midway from 50 to 80, and the angle is near 50,
    // midway from 70 to 30.
    EXPECT_NEAR(view->stackedAngle(), 50, 2);
    NSRunLoop::currentRunLoop()->advance(0.3);
    EXPECT_EQ(view->spacing(), 80);
    EXPECT_EQ(view->stackedAngle(), 30);
    // After 0.5 s, both values have reached their targets and no animation is left running.
    EXPECT_EQ(NSAnimationContext::runningAnimationCount(), 0u);
}
