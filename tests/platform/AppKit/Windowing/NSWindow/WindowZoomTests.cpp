/*
 * Tests window zooming in three parts: animated setFrame steps, which standard title-bar buttons
 * each style mask gets, and clicks on the frame view's zoom box that go to a delegate's standard
 * frame. Time moves only through advance, which moves Clock forward and then pumps, so animation
 * steps happen only inside advance. Every window is made by titled, which puts it on screen as key
 * before the test acts.
 */
#include "AppKit/FrameView.h"
#include "AppKit/NSButton.h"
#include "WindowingFixture.h"

// Answers a fixed standard frame for zooming.
class ZoomDelegate : public NSObject, public NSWindowDelegate {
    NS_OBJECT(ZoomDelegate, NSObject)
protected:
    ZoomDelegate() = default;

public:
    // The delegate ignores the proposed frame and always answers this rectangle. The zoom test
    // reads the field back to check where the window landed.
    NSRect standard = NSMakeRect(50, 60, 700, 500);
    std::optional<NSRect> windowWillUseStandardFrameDefaultFrame(const Ref<NSWindow>&, const NSRect&) override
    {
        return standard;
    }
};
NS_CLASS_DEFINE(ZoomDelegate)

class WindowZoomTest : public WindowingTest {
protected:
    // Builds a 300x150 content rect at (100, 200) with a title bar plus the extra style bits. It
    // makes the window key and pumps, so the window is on screen before the caller uses it.
    Ref<NSWindow> titled(NSUInteger extra)
    {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 200, 300, 150), NSTitledWindowMask | extra, NSBackingStoreBuffered, false);
        w->makeKeyAndOrderFront(nullptr);
        pump();
        return w;
    }
    static void advance(NSTimeInterval seconds)
    {
        Clock::advance(seconds);
        pump();
    }
};

TEST_F(WindowZoomTest, AnimatedFramesStepAndEndExactly)
{
    auto w = titled(NSResizableWindowMask);
    const NSRect start = w->frame();
    // The target's fractional values make the final check test that the animation ends on the
    // exact frame, not on a rounded one.
    const NSRect target = NSMakeRect(300.3, 100.7, 500.5, 400.25);
    w->setFrame(target, true, true);
    // An animated setFrame leaves the frame untouched until time advances.
    EXPECT_EQ(w->frame(), start);  // nothing before the first step
    advance(0.1);
    const NSRect halfway = w->frame();
    EXPECT_GT(halfway.size.width, start.size.width);
    EXPECT_LT(halfway.size.width, target.size.width);
    // After 0.3 s in total the frame must equal target exactly.
    advance(0.2);
    EXPECT_EQ(w->frame(), target);

    // A move meanwhile moves the animation; another frame stops it.
    w->setFrame(start, true, true);
    advance(0.05);
    // Moving the origin while the animation runs shifts it. When it finishes, the frame is start
    // moved 10 points right.
    w->setFrameOrigin(NSMakePoint(w->frame().origin.x + 10, w->frame().origin.y));
    advance(1);
    EXPECT_EQ(w->frame(), NSOffsetRect(start, 10, 0));
    w->setFrame(target, true, true);
    advance(0.05);
    // A non-animated setFrame during the animation stops it, so start is still the frame a second
    // later.
    w->setFrame(start, true);
    advance(1);
    EXPECT_EQ(w->frame(), start);
}

TEST_F(WindowZoomTest, ZoomButtonsFollowTheStyle)
{
    auto resizable = titled(NSResizableWindowMask | NSClosableWindowMask);
    ASSERT_TRUE(resizable->standardWindowButton(NSWindowZoomButton));
    EXPECT_TRUE(resizable->standardWindowButton(NSWindowZoomButton)->isEnabled());
    EXPECT_TRUE(resizable->standardWindowButton(NSWindowCloseButton));
    EXPECT_FALSE(resizable->standardWindowButton(NSWindowMiniaturizeButton));
    auto fixed = titled(0);
    // Without NSResizableWindowMask the zoom button is still present but disabled. Without
    // NSClosableWindowMask there is no close button.
    EXPECT_FALSE(fixed->standardWindowButton(NSWindowZoomButton)->isEnabled());
    EXPECT_FALSE(fixed->standardWindowButton(NSWindowCloseButton));
    auto borderless = makeWindow(NSMakeRect(0, 0, 50, 50), NSColor::whiteColor());
    // The fixture's makeWindow window gets no zoom button at all.
    EXPECT_FALSE(borderless->standardWindowButton(NSWindowZoomButton));
    EXPECT_TRUE(resizable->showsResizeIndicator());
    resizable->setShowsToolbarButton(false);
    EXPECT_FALSE(resizable->showsToolbarButton());
}

TEST_F(WindowZoomTest, TheZoomBoxTogglesTheStandardFrame)
{
    auto w = titled(NSResizableWindowMask | NSClosableWindowMask);
    auto delegate = NSObject::make<ZoomDelegate>();
    w->setDelegate(delegate);
    const NSRect user = w->frame();
    // zoomBoxRect is in window base coordinates, so its midpoint goes through convertBaseToScreen
    // before the click.
    auto frameView = static_ref_cast<FrameView>(w->frameView());
    const NSRect box = frameView->zoomBoxRect();
    const NSPoint zoomBox = w->convertBaseToScreen(NSMakePoint(NSMidX(box), NSMidY(box)));
    click(zoomBox);
    advance(1);
    EXPECT_EQ(w->frame(), delegate->standard);
    EXPECT_TRUE(w->isZoomed());
    // Zooming again toggles back to the frame recorded in user before the first zoom.
    w->zoom(nullptr);
    advance(1);
    EXPECT_EQ(w->frame(), user);

    // A disabled zoom button: the box does nothing.
    w->standardWindowButton(NSWindowZoomButton)->setEnabled(false);
    // With the button disabled, a click on the same box leaves the frame alone.
    click(w->convertBaseToScreen(NSMakePoint(NSMidX(frameView->zoomBoxRect()), NSMidY(frameView->zoomBoxRect()))));
    advance(1);
    EXPECT_EQ(w->frame(), user);
}
