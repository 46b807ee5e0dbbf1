// The dark scroller: increments, parts, tracking of its arrows and knob, and
// its colours.
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "CoverFlowFixture.h"
#include "Foundation/NSTimer.h"

namespace {

using Kind = CGRecordedOperation::Kind;

// A bare 400×16 scroller outside any window, with the given increments.
Ref<ZAKCoverFlowScroller> makeScroller(NSUInteger increments)
{
    auto s = static_ref_cast<ZAKCoverFlowScroller>(
        NSObject::alloc<ZAKCoverFlowScroller>()->initWithFrame(NSMakeRect(0, 0, 400, 16)));
    s->setNumberOfIncrements(increments);
    return s;
}

// The operations of one drawing call.
std::vector<CGRecordedOperation> record(const std::function<void()>& draw)
{
    // A 400×16 recording context, made current between save and restore, captures the calls that
    // draw() makes.
    auto port = CGRecordingContext::create(CGSizeMake(400, 16));
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, true));
    draw();
    NSGraphicsContext::restoreGraphicsState();
    return port->operations();
}

std::vector<CGRecordedOperation> ofKind(const std::vector<CGRecordedOperation>& ops, Kind kind)
{
    std::vector<CGRecordedOperation> out;
    for (const auto& op : ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

// The knob proportion is 1 / (increments + 1): 0 gives 1, 1 gives 0.5, 4 gives 0.2 and 9 gives
// 0.1.
TEST(CoverFlowScroller, IncrementsSetTheKnobAndTheIntegerValueReadsBack)
{
    struct Case {
        NSUInteger increments;
        double proportion;
    } cases[] = {{0, 1.0}, {1, 0.5}, {4, 0.2}, {9, 0.1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(makeScroller(c.increments)->knobProportion(), c.proportion);

    auto s = makeScroller(4);
    s->setIntegerValue(2);
    EXPECT_FLOAT_EQ(s->floatValue(), 0.51f);
    // The integer value reads back as set for each of 0 to 4.
    for (NSInteger v = 0; v <= 4; ++v) {
        s->setIntegerValue(v);
        EXPECT_EQ(s->integerValue(), v);
    }
    // No increments: the value stays 0, never a division by zero.
    auto none = makeScroller(0);
    none->setIntegerValue(1);
    EXPECT_EQ(none->doubleValue(), 0);
    EXPECT_EQ(none->integerValue(), 0);
}

// The slot runs from 15 to 385 (370 wide), the 30-wide arrows cover its ends, and the page parts
// have no rect.
TEST(CoverFlowScroller, PartsAndTheirHitTesting)
{
    auto s = makeScroller(4);
    s->setIntegerValue(2);
    EXPECT_TRUE(NSEqualRects(s->rectForPart(NSScrollerKnobSlot), NSMakeRect(15, 0, 370, 16)));
    EXPECT_TRUE(NSEqualRects(s->rectForPart(NSScrollerDecrementLine), NSMakeRect(0, 0, 30, 16)));
    EXPECT_TRUE(NSEqualRects(s->rectForPart(NSScrollerIncrementLine), NSMakeRect(370, 0, 30, 16)));
    EXPECT_TRUE(NSEqualRects(s->rectForPart(NSScrollerDecrementPage), NSZeroRect));
    EXPECT_TRUE(NSEqualRects(s->drawingRectForPart(NSScrollerIncrementLine), NSMakeRect(370, 0, 30, 16)));
    const NSRect knob = s->rectForPart(NSScrollerKnob);
    // 370 × 0.2 = 74, centred near 200 for value 2 of 4, so the knob runs about 163 to 237.
    EXPECT_EQ(knob.size.width, 74);  // a fifth of the slot
    EXPECT_NEAR(NSMidX(knob), 200, 1);
    // 370 / 41 is about 9, raised to the 30-point minimum.
    EXPECT_EQ(makeScroller(40)->rectForPart(NSScrollerKnob).size.width, 30);  // never shorter

    struct Case {
        NSPoint p;
        NSScrollerPart part;
    } cases[] = {{{6, 8}, NSScrollerDecrementLine}, {{394, 8}, NSScrollerIncrementLine}, {{200, 8}, NSScrollerKnob},
                 {{60, 8}, NSScrollerNoPart},       {{340, 8}, NSScrollerNoPart},        {{200, 30}, NSScrollerNoPart}};
    // 60 and 340 lie in the slot outside the knob, and y 30 is below the 16-point height, so none
    // of them hits a part.
    for (const auto& c : cases) EXPECT_EQ(s->testPart(c.p), c.part) << c.p.x << ", " << c.p.y;
}

TEST(CoverFlowScroller, DrawsNothingWithoutIncrementsAndItsColourSetsOtherwise)
{
    auto none = makeScroller(0);
    // With no increments drawRect records no operations at all.
    EXPECT_TRUE(record([&] { none->drawRect(none->bounds()); }).empty());

    auto s = makeScroller(3);
    const auto ops = record([&] { s->drawRect(s->bounds()); });
    // Slot, two arrows and the knob; out of a key window the other set.
    const auto fills = ofKind(ops, Kind::Fill), strokes = ofKind(ops, Kind::Stroke);
    const auto gradients = ofKind(ops, Kind::LinearGradient);
    ASSERT_FALSE(fills.empty());
    // Outside a key window the slot fill alpha is 0.2 and the outline 0.3; in a key window the
    // tracking test expects 0.3 and 0.5.
    EXPECT_NEAR(fills[0].paint.color.a, 0.2, 1e-6);  // slot fill
    ASSERT_GE(strokes.size(), 5u);
    EXPECT_NEAR(strokes[0].paint.color.a, 0.3, 1e-6);  // outline
    EXPECT_NEAR(strokes[1].paint.color.r, 0, 1e-6);    // slot line
    EXPECT_NEAR(strokes[1].paint.color.a, 0.2, 1e-6);
    EXPECT_EQ(strokes.back().strokeStyle.lineWidth, 2);  // the knob's outline
    ASSERT_EQ(gradients.size(), 6u);
    EXPECT_NEAR(gradients[0].stops.front().color.r, 0.1, 1e-6);
    EXPECT_NEAR(gradients[0].stops.back().color.r, 0, 1e-6);
    EXPECT_NEAR(gradients[1].stops.front().color.a, 0.3, 1e-6);  // gloss
    EXPECT_NEAR(gradients[1].stops.back().color.a, 0, 1e-6);

    // A pressed arrow has a set of its own.
    const auto pressed = record([&] { s->drawArrowHighlightPart(NSScrollerIncrementArrow, true); });
    const auto g = ofKind(pressed, Kind::LinearGradient);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].stops.front().color.r, 0.8, 1e-6);
    EXPECT_NEAR(g[0].stops.back().color.r, 0.4, 1e-6);
    EXPECT_NEAR(g[1].stops.back().color.a, 0.1, 1e-6);
    EXPECT_NEAR(ofKind(pressed, Kind::Stroke).front().paint.color.a, 1.0, 1e-6);
}

// Ten items in an 800×400 view with the scroller shown, which gives 9 increments.
class CoverFlowScrollerTracking : public CoverFlowTest {
protected:
    void SetUp() override
    {
        CoverFlowTest::SetUp();
        makeView(NSMakeSize(800, 400));
        view->setShowsScrollbar(true);
        view->setContent(solids(10));
        settle();
    }
    // The centre of a scroller part in screen points, for injecting mouse events.
    NSPoint partPoint(NSScrollerPart part) const
    {
        auto s = view->scroller();
        const NSRect r = s->rectForPart(part);
        return window->convertBaseToScreen(s->convertPointToView(NSMakePoint(NSMidX(r), NSMidY(r)), nullptr));
    }
};

TEST_F(CoverFlowScrollerTracking, ArrowsAndTheKnobMoveTheSelection)
{
    auto s = view->scroller();
    EXPECT_FALSE(s->isHidden());
    const NSPoint increment = partPoint(NSScrollerIncrementLine), decrement = partPoint(NSScrollerDecrementLine);
    for (const NSPoint& p : {increment, increment, decrement}) {
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
        pump();
        NSRunLoop::currentRunLoop()->advance(1);
    }
    // Two increments and one decrement from 0 leave the selection at 1.
    EXPECT_EQ(view->selectionIndex(), 1);
    EXPECT_EQ(s->integerValue(), 1);
    // Once the button is up no part stays hit.
    EXPECT_EQ(s->hitPart(), NSScrollerNoPart);

    // Dragging the knob to the slot's end selects the last item.
    const NSPoint knob = partPoint(NSScrollerKnob);
    const NSRect slot = s->rectForPart(NSScrollerKnobSlot);
    // Two points inside the slot's right end, at half the 16-point height.
    const NSPoint end = window->convertBaseToScreen(s->convertPointToView(NSMakePoint(NSMaxX(slot) - 2, 8), nullptr));
    server().injectMouse(NSEventTypeLeftMouseDown, knob);
    // The pointer keeps the knob's y, so the drag is only horizontal.
    server().injectPointer(NSMakePoint(end.x, knob.y));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(end.x, knob.y));
    pump();
    // The last of the 10 items has index 9.
    EXPECT_EQ(view->selectionIndex(), 9);
}

// A timer at 0.75 s reads hitPart and the drawing while the arrow is still held, then releases it;
// the press and three repeats take the selection from 0 to 4.
TEST_F(CoverFlowScrollerTracking, AHeldArrowRepeatsAndDrawsPressed)
{
    auto s = view->scroller();
    const NSPoint increment = partPoint(NSScrollerIncrementLine);
    NSScrollerPart heldPart = NSScrollerNoPart;
    std::vector<CGRecordedOperation> heldDrawing;
    // Released after 0.75 s: the press, then repeats at 0.5, 0.6 and 0.7 s.
    auto release = NSTimer::timerWithTimeInterval(0.75, false, [&](const Ref<NSTimer>&) {
        heldPart = s->hitPart();
        heldDrawing = record([&] { s->drawRect(s->bounds()); });
        server().injectMouse(NSEventTypeLeftMouseUp, increment);
    });
    // The timer has to fire during the scroller's tracking loop, so it is scheduled in the
    // event-tracking mode.
    NSRunLoop::currentRunLoop()->addTimer(release, NSEventTrackingRunLoopMode);
    // The clock moves on while the loop is idle so the repeat and release timers come due; it is
    // turned off again after pump().
    Clock::setAdvancesWhenIdle(true);
    server().injectMouse(NSEventTypeLeftMouseDown, increment);
    pump();
    Clock::setAdvancesWhenIdle(false);
    EXPECT_EQ(view->selectionIndex(), 4);
    EXPECT_EQ(heldPart, NSScrollerIncrementLine);
    EXPECT_EQ(s->hitPart(), NSScrollerNoPart);
    // While held the increment arrow (drawn first) used the pressed colours,
    // the rest the key window's.
    const auto fills = ofKind(heldDrawing, Kind::Fill), strokes = ofKind(heldDrawing, Kind::Stroke);
    ASSERT_FALSE(fills.empty());
    ASSERT_FALSE(strokes.empty());
    // In the key window the slot fill is 0.3 and the outline 0.5, against 0.2 and 0.3 outside a
    // window.
    EXPECT_NEAR(fills[0].paint.color.a, 0.3, 1e-6);    // slot fill
    EXPECT_NEAR(strokes[0].paint.color.a, 0.5, 1e-6);  // slot outline
    const auto gradients = ofKind(heldDrawing, Kind::LinearGradient);
    ASSERT_GE(gradients.size(), 4u);
    // The first gradient, the held increment arrow, starts at the pressed 0.8, and the third is
    // back to the normal 0.1.
    EXPECT_NEAR(gradients[0].stops.front().color.r, 0.8, 1e-6);
    EXPECT_NEAR(gradients[2].stops.front().color.r, 0.1, 1e-6);
    EXPECT_NEAR(gradients[3].stops.back().color.a, 0.1, 1e-6);  // the key window's gloss
}

}  // namespace
