/*
 * Tests the window flip: flipToWindow hides the source and turns two borderless overlay windows.
 * One shows the source's picture turning away, the other the target's picture turning in, until
 * the target is left key and opaque. The fixture finds those overlay windows by their layer-backed
 * content views and tells them apart by the starting angle of their transform animation. It drives
 * time by advancing the clock one 60 Hz frame per pump. Modifier keys are injected and noted with
 * the window server before a flip, and that sets the duration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AppKit/NSViewLayer.h"
#include "QuartzCore/CABasicAnimation.h"
#include "WindowServer/WindowServer.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKWindowFlip/NSWindow+ZAKNSWindowExtension.h"
#include "ZAKAppKit/ZAKWindowFlip/NSWindowFlipperDelegate.h"

namespace {

// Compares all 16 matrix entries, starting at m11, within 1e-9, since rotations by π leave tiny
// rounding in the sine terms.
bool near(const CATransform3D& a, const CATransform3D& b)
{
    const double* x = &a.m11;
    const double* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-9) return false;
    return true;
}

// Rotates about the y axis, which is how each picture turns.
CATransform3D turned(double angle) { return CATransform3DMakeRotation(angle, 0, 1, 0); }
// Concatenates in this order, so the rotation is applied first and the perspective after it,
// matching the animations' end values.
CATransform3D turnedInPerspective(double angle)
{
    return CATransform3DConcat(turned(angle), NSWindowZAKAppKitExt::flipPerspective());
}

class WindowFlipTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        source = makeTitled(NSMakeRect(200, 300, 400, 300), NSColor::redColor());
        target = makeTitled(NSMakeRect(50, 50, 200, 100), NSColor::blueColor());
        target->orderOut(nullptr);
        source->makeKeyAndOrderFront(nullptr);
        pump();
    }
    void TearDown() override
    {
        // Drops the test's references to both windows before the base class tears down.
        source = target = nullptr;
        WindowingTest::TearDown();
    }

    static Ref<NSWindow> makeTitled(const NSRect& frame, const Ref<NSColor>& colour)
    {
        auto w =
            NSObject::alloc<NSWindow>()->initWithContentRect(frame, NSTitledWindowMask, NSBackingStoreBuffered, false);
        // Closing the window then leaves the references held here usable. The closing test relies
        // on this when it closes one of them mid-flip.
        w->setReleasedWhenClosed(false);
        auto view = NSObject::alloc<RecordingView>();
        view->initWithFrame(NSMakeRect(0, 0, frame.size.width, frame.size.height));
        view->fill = colour;
        w->setContentView(view);
        return w;
    }

    // The flip windows on screen: the ones whose content view has a layer.
    static std::vector<Ref<NSWindow>> flipWindows()
    {
        std::vector<Ref<NSWindow>> found;
        for (const auto& w : NSWindow::allWindows())
            if (w->isVisible() && w->contentView() && NSViewExt::layer(w->contentView().get())) found.push_back(w);
        return found;
    }
    static Ref<CALayer> layerOf(const Ref<NSWindow>& w) { return NSViewExt::layer(w->contentView().get()); }
    static Ref<CABasicAnimation> turnOf(const Ref<NSWindow>& w)
    {
        return dynamic_ref_cast<CABasicAnimation>(layerOf(w)->animationForKey("transform"_ns));
    }
    std::pair<Ref<NSWindow>, Ref<NSWindow>> fromAndToFlipWindows()
    {
        auto flips = flipWindows();
        // Exactly two flip windows must exist. Otherwise the pair is returned empty, and callers
        // stop on the null window.
        EXPECT_EQ(flips.size(), 2u);
        if (flips.size() != 2) return {};
        // The target's picture starts facing away.
        auto a = flips[0], b = flips[1];
        // After the swap, a is the flip whose picture starts at identity (the source's) and b is
        // the one that starts turned by π (the target's).
        if (near(turnOf(a)->fromValue().value().transform(), turned(M_PI))) std::swap(a, b);
        return {a, b};
    }
    void runFor(double seconds)
    {
        // Two extra frames past the duration let the final frame and the cleanup run. For example,
        // 1.0 s gives 62 ticks of 1/60 s.
        const int frames = int(std::ceil(seconds * 60)) + 2;
        for (int i = 0; i < frames; ++i) {
            Clock::advance(1.0 / 60);
            pump();
        }
    }
    static void holdModifiers(NSUInteger flags)
    {
        if (flags & NSShiftKeyMask) server().injectKey(kVK_Shift, NSShiftKeyMask, true);
        // The control key event carries all requested flags, so with shift held too its event
        // reports both.
        if (flags & NSControlKeyMask) server().injectKey(kVK_Control, flags, true);
        pump();
        // pump() hands events to sendEvent directly; the application's own
        // dispatch, which it skips, is what records the keys held.
        WindowServer::noteModifierFlags(flags);
    }

    Ref<NSWindow> source, target;
};

}

TEST_F(WindowFlipTest, ModifierKeysStretchTheDuration)
{
    const struct {
        NSUInteger flags;
        double expected;
    } cases[] = {{0, 1}, {NSShiftKeyMask, 2}, {NSShiftKeyMask | NSControlKeyMask, 8}, {NSControlKeyMask, 1}};
    for (const auto& c : cases) {
        holdModifiers(c.flags);
        NSWindowZAKAppKitExt::flipToWindow(source, target, 1.0, false);
        auto [fromFlip, toFlip] = fromAndToFlipWindows();
        ASSERT_TRUE(toFlip) << c.flags;
        EXPECT_EQ(turnOf(toFlip)->duration(), c.expected) << c.flags;
        EXPECT_EQ(turnOf(fromFlip)->duration(), c.expected) << c.flags;
        runFor(c.expected);
        // Running for the stretched duration must remove both flip windows, which shows the
        // animation really lasted that long.
        EXPECT_TRUE(flipWindows().empty()) << c.flags;
        server().injectKey(kVK_Shift, 0, false);
        server().injectKey(kVK_Control, 0, false);
        pump();
        // Keys are released and the noted flags cleared, so the next case starts with no modifiers
        // held.
        WindowServer::noteModifierFlags(0);
        // Back again for the next case.
        std::swap(source, target);
    }
}

TEST_F(WindowFlipTest, TheTwoPicturesTurnOnSingleSidedLayersAndTheTargetEndsKeyAndOpaque)
{
    const NSPoint sourceMiddle = NSWindowZAKAppKitExt::midpoint(source);
    NSWindowZAKAppKitExt::flipToWindow(source, target, 1.0, false);
    // Centred on the source, its size kept.
    EXPECT_EQ(NSWindowZAKAppKitExt::midpoint(target).x, sourceMiddle.x);
    EXPECT_EQ(NSWindowZAKAppKitExt::midpoint(target).y, sourceMiddle.y);
    EXPECT_EQ(target->frame().size.width, 200);
    EXPECT_FALSE(source->isVisible());
    EXPECT_TRUE(target->isVisible());
    // The target is shown but fully transparent while the flip windows play, and is made opaque at
    // the end.
    EXPECT_EQ(target->alphaValue(), 0);

    auto [fromFlip, toFlip] = fromAndToFlipWindows();
    ASSERT_TRUE(fromFlip && toFlip);
    // The source flip window extends 100 points past the source on every side: 400×300 at (200,
    // 300) becomes 600×500 at (100, 200).
    EXPECT_TRUE(NSEqualRects(fromFlip->frame(), NSInsetRect(source->frame(), -100, -100)));
    for (const auto& flip : {fromFlip, toFlip}) {
        // Borderless and translucent, kept out of the task bar as an overlay.
        EXPECT_FALSE(flip->isOpaque());
        EXPECT_EQ(flip->styleMask() & NSTitledWindowMask, 0u);
        EXPECT_EQ(flip->windowType(), WSWindowType::overlay);
        EXPECT_FALSE(flip->canBecomeKeyWindow());
    }
    auto from = turnOf(fromFlip), to = turnOf(toFlip);
    ASSERT_TRUE(from && to);
    EXPECT_TRUE(near(from->fromValue().value().transform(), CATransform3DIdentity));
    EXPECT_TRUE(near(from->toValue().value().transform(), turnedInPerspective(M_PI)));
    // The perspective term -1/850 sets how far away the eye appears to be; each end value above
    // applies it after the rotation.
    EXPECT_EQ(NSWindowZAKAppKitExt::flipPerspective().m34, -1.0 / 850);
    EXPECT_TRUE(near(to->fromValue().value().transform(), turned(M_PI)));
    EXPECT_TRUE(near(to->toValue().value().transform(), turnedInPerspective(2 * M_PI)));
    for (const auto& turn : {from, to}) {
        EXPECT_FALSE(turn->isRemovedOnCompletion());
        float c1[2], c2[2];
        turn->timingFunction()->getControlPointAtIndex(1, c1);
        turn->timingFunction()->getControlPointAtIndex(2, c2);
        // The x control points 0.42 and 0.58 are those of the standard ease-in-ease-out curve.
        EXPECT_FLOAT_EQ(c1[0], 0.42f);
        EXPECT_FLOAT_EQ(c2[0], 0.58f);
    }
    for (const auto& w : {fromFlip, toFlip}) {
        // The layers are single-sided, so each picture disappears once it faces away, and only one
        // picture is seen at a time.
        EXPECT_FALSE(layerOf(w)->isDoubleSided());
        EXPECT_EQ(layerOf(w)->shadowOpacity(), 0);  // not asked for
        ASSERT_TRUE(layerOf(w)->contents());
    }
    // The photographs include the title bars.
    EXPECT_EQ(layerOf(fromFlip)->contents()->width(), size_t(source->frame().size.width));
    EXPECT_EQ(layerOf(fromFlip)->contents()->height(), size_t(source->frame().size.height));
    auto delegate = dynamic_ref_cast<NSWindowFlipperDelegate>(to->delegate());
    ASSERT_TRUE(delegate);
    // Only a weak reference is kept, so the final check can see whether the delegate is freed once
    // the flip ends.
    Weak<NSWindowFlipperDelegate> watch(delegate);
    delegate = nullptr;

    // Frames keep coming and redraw the flip windows.
    const int flushesBefore = server().flushCount(fromFlip->windowNumber());
    runFor(0.5);
    // Over 0.5 s, or 32 ticks, the flip window must be flushed more than 10 times, so frames keep
    // redrawing it mid-animation.
    EXPECT_GT(server().flushCount(fromFlip->windowNumber()), flushesBefore + 10);
    runFor(0.6);
    EXPECT_TRUE(flipWindows().empty());
    EXPECT_TRUE(target->isKeyWindow());
    EXPECT_EQ(target->alphaValue(), 1);
    EXPECT_FALSE(source->isVisible());
    fromFlip = toFlip = nullptr;
    from = to = nullptr;
    pump();
    // With the test's references to the flip windows and animations dropped, nothing else may keep
    // the delegate alive.
    EXPECT_FALSE(watch.get());
}

TEST_F(WindowFlipTest, ShadowsOnlyWhenAskedAndAdjustingGivesTheSourceFrame)
{
    // This overload takes two more flags; with both set, the target takes the source's whole frame
    // and both layers get shadows.
    NSWindowZAKAppKitExt::flipToWindow(source, target, true, 1.0, true);
    EXPECT_TRUE(NSEqualRects(target->frame(), source->frame()));
    auto [fromFlip, toFlip] = fromAndToFlipWindows();
    ASSERT_TRUE(fromFlip && toFlip);
    for (const auto& w : {fromFlip, toFlip}) {
        auto layer = layerOf(w);
        EXPECT_FLOAT_EQ(layer->shadowOpacity(), 0.4f);
        EXPECT_EQ(layer->shadowRadius(), 14);
        // The shadow falls 22.5 points below each layer, with radius 14 and opacity 0.4, in opaque
        // black.
        EXPECT_EQ(layer->shadowOffset().height, -22.5);
        EXPECT_EQ(layer->shadowColor()->rgba(), (CGRGBA{0, 0, 0, 1}));
    }
    runFor(1.1);
}

TEST_F(WindowFlipTest, ClosingEitherWindowMidFlipEndsTheFlip)
{
    for (bool closeTarget : {true, false}) {
        SCOPED_TRACE(closeTarget ? "target closed" : "source closed");
        NSWindowZAKAppKitExt::flipToWindow(source, target, 1.0, false);
        auto [fromFlip, toFlip] = fromAndToFlipWindows();
        ASSERT_TRUE(toFlip);
        // The delegate is watched weakly, and the strong references are dropped before the close,
        // so only the flip itself holds it.
        Weak<NSObject> delegate(turnOf(toFlip)->delegate());
        fromFlip = toFlip = nullptr;
        runFor(0.3);
        (closeTarget ? target : source)->close();
        pump();
        EXPECT_TRUE(flipWindows().empty());
        if (closeTarget) {
            EXPECT_FALSE(source->isVisible());  // kept ordered out
        } else {
            // The target is left showing, no longer transparent.
            EXPECT_TRUE(target->isVisible());
            EXPECT_EQ(target->alphaValue(), 1);
        }
        runFor(1);
        // A further second with no flip running confirms the delegate was freed and no late frame
        // brought it back.
        EXPECT_FALSE(delegate.get());
        // Fresh windows for the next case.
        source = makeTitled(NSMakeRect(200, 300, 400, 300), NSColor::redColor());
        target = makeTitled(NSMakeRect(50, 50, 200, 100), NSColor::blueColor());
        source->makeKeyAndOrderFront(nullptr);
        pump();
    }
}

TEST_F(WindowFlipTest, MidpointsMoveTheFrameKeepingItsSize)
{
    // The x midpoint is 200 + 400 / 2 = 400. Only x is checked here, while setMidpoint is checked
    // on both axes.
    EXPECT_EQ(NSWindowZAKAppKitExt::midpoint(source).x, 400);
    NSWindowZAKAppKitExt::setMidpoint(source, NSMakePoint(500, 500));
    EXPECT_EQ(NSWindowZAKAppKitExt::midpoint(source).x, 500);
    EXPECT_EQ(NSWindowZAKAppKitExt::midpoint(source).y, 500);
    // Moving the midpoint keeps the 400-point width.
    EXPECT_EQ(source->frame().size.width, 400);
}
