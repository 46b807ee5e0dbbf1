// The window that carries a dragged tab: where it sits among the windows,
// its size, the cross-fade of its two images on the screen, and the swap
// between the tab and the miniature of its window.
#include "AppKit/CGWindowLevel.h"
#include "TBCTabBarControl/TBCTabDragWindowController.h"
#include "WindowingFixture.h"

namespace {

// The fill uses a copy operation, so every pixel takes the colour's values exactly, alpha
// included.
Ref<NSImage> filledImage(NSSize size, const Ref<NSColor>& colour)
{
    return NSImage::imageWithSize(size, false, [colour](NSRect r) {
        colour->setFill();
        NSRectFillUsingOperation(r, NSCompositingOperationCopy);
        return true;
    });
}

WSWindowInfo infoOf(const Ref<NSWindow>& window)
{
    // The window info is dereferenced without a check, so callers order the window front before
    // calling this.
    return *HeadlessWindowServer::current()->windowInfo(WSWindowID(window->windowNumber()));
}

}  // namespace

class TabDragWindowTest : public WindowingTest { };

TEST_F(TabDragWindowTest, FloatsAtTheStatusLevelLetsClicksThroughAndGrowsByATitleBar)
{
    auto image = filledImage(NSMakeSize(120, 22), NSColor::redColor());
    // Each mask is tried in turn: first borderless, then with a title bar.
    for (NSUInteger mask : {NSUInteger(0), NSUInteger(NSTitledWindowMask)}) {
        SCOPED_TRACE(mask);
        auto controller = NSObject::alloc<TBCTabDragWindowController>()->initWithImage(image, mask, 0);
        auto window = controller->window();
        window->orderFront(nullptr);
        const WSWindowInfo info = infoOf(window);
        EXPECT_EQ(info.level, CGWindowLevelForKey(kCGStatusWindowLevelKey));
        EXPECT_EQ(info.level, 25);
        EXPECT_TRUE(info.ignoresMouse);
        EXPECT_FALSE(info.opaque);
        EXPECT_DOUBLE_EQ(window->alphaValue(), 0.75);
        EXPECT_EQ(window->frame().size.width, 120);
        // A title bar adds 22 points of height. The width stays at the image's 120.
        EXPECT_EQ(window->frame().size.height, mask ? 22 + 22 : 22);
        if (mask == 0) {
            EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(0, 0, 120, 22)));
        }
        // The controller hands back the same image object it was given, not a copy.
        EXPECT_TRUE(controller->image() == image);
    }
}

TEST_F(TabDragWindowTest, CrossFadesItsImageWithTheAlternateOnTheScreen)
{
    auto window = TBCTabDragWindow::dragWindowWithImage(filledImage(NSMakeSize(40, 20), NSColor::redColor()), 0);
    // A clear background means the sampled pixel comes only from the two images.
    window->setBackgroundColor(NSColor::clearColor());
    window->dragView()->setAlternateImage(filledImage(NSMakeSize(40, 20), NSColor::blueColor()));
    window->setFrameOrigin(NSMakePoint(300, 500));
    window->orderFront(nullptr);
    struct Case {
        double fade;
        bool red, blue;
    };
    for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{0.5, true, true}}) {
        SCOPED_TRACE(c.fade);
        window->dragView()->setFadeValue(c.fade);
        window->display();
        // This samples the window's centre (320, 510), with the row counted down from the top of a
        // 1080-high screen image.
        const uint32_t p = server().screenImage()->pixel(320, 1080 - 510);
        // Red is bits 16 to 23 and blue is the low byte. A channel counts as shown when it is
        // above 0x30.
        EXPECT_EQ(((p >> 16) & 0xFF) > 0x30, c.red) << std::hex << p;
        EXPECT_EQ((p & 0xFF) > 0x30, c.blue) << std::hex << p;
        // At fade 1 only the first (red) image shows. At fade 0 only the alternate (blue) shows.
        // At 0.5 both channels pass the threshold.
        if (c.fade == 1) {
            EXPECT_EQ(p, 0xFFFF0000u);
        }
        if (c.fade == 0) {
            EXPECT_EQ(p, 0xFF0000FFu);
        }
    }
}

TEST_F(TabDragWindowTest, SwitchingImagesNeedsTheMiniwindowStyleAndAnAlternate)
{
    auto image = filledImage(NSMakeSize(100, 22), NSColor::redColor());
    auto alternate = filledImage(NSMakeSize(125, 94), NSColor::blueColor());
    struct Case {
        int32_t style;
        bool withAlternate;
        bool switches;
    };
    // Only style 1 with an alternate image set switches. Style 0, or style 1 without an alternate,
    // leaves the controller as it was.
    for (const Case& c : {Case{0, true, false}, Case{1, false, false}, Case{1, true, true}}) {
        // The trace reads as style × 10 plus the alternate flag, for example 11 for style 1 with
        // an alternate.
        SCOPED_TRACE(c.style * 10 + c.withAlternate);
        auto controller = NSObject::alloc<TBCTabDragWindowController>()->initWithImage(image, 0, c.style);
        if (c.withAlternate) controller->setAlternateImage(alternate);
        const NSRect before = controller->window()->frame();
        controller->switchImages();
        EXPECT_EQ(controller->isAnimating(), c.switches);
        EXPECT_EQ(controller->isShowingAlternate(), c.switches);
        // A full second lets any animation finish before the frame is compared with the one before
        // the switch.
        Clock::advance(1);
        NSRunLoop::currentRunLoop()->runUntilIdle();
        if (!c.switches) {
            EXPECT_TRUE(NSEqualRects(controller->window()->frame(), before));
        }
    }
}

TEST_F(TabDragWindowTest, SwitchGrowsTheWindowAboutThePointerAndTurnsRoundMidway)
{
    // The pointer is placed at (700, 400) first, so the switch grows the window about that point.
    server().injectPointer(NSMakePoint(700, 400));
    pump();
    auto controller = NSObject::alloc<TBCTabDragWindowController>()->initWithImage(
        filledImage(NSMakeSize(100, 22), NSColor::redColor()), 0, 1);
    controller->setAlternateImage(filledImage(NSMakeSize(125, 94), NSColor::blueColor()));
    auto window = controller->window();
    auto view = static_ref_cast<TBCTabDragView>(window->contentView());

    controller->switchImages();
    // Frames advance at 1/30 second each, at most twelve of them, and the loop stops early once
    // the animation ends.
    for (int i = 0; i < 12 && controller->isAnimating(); ++i) {
        Clock::advance(1.0 / 30);
        NSRunLoop::currentRunLoop()->runUntilIdle();
    }
    EXPECT_FALSE(controller->isAnimating());
    // The 125 x 94 alternate ends up centred on the pointer: 700 − 62.5 and 400 − 47.
    EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(700 - 62.5, 400 - 47, 125, 94)));
    // A fade value of 0 shows only the alternate image.
    EXPECT_DOUBLE_EQ(view->fadeValue(), 0);

    // Back towards the tab, then round again half-way: the fade carries on
    // from where it was.
    controller->switchImages();
    // After 0.1 seconds back towards the tab, the fade and the width are both part-way.
    Clock::advance(0.1);
    NSRunLoop::currentRunLoop()->runUntilIdle();
    const double fadeMidway = view->fadeValue();
    EXPECT_GT(fadeMidway, 0.1);
    EXPECT_LT(fadeMidway, 0.9);
    EXPECT_LT(window->frame().size.width, 125);
    controller->switchImages();
    Clock::advance(1.0 / 30);
    NSRunLoop::currentRunLoop()->runUntilIdle();
    // Switching again mid-way sends the fade down from where it stood, less than 0.3 in one frame,
    // not from either end.
    EXPECT_LT(view->fadeValue(), fadeMidway);
    EXPECT_GT(view->fadeValue(), fadeMidway - 0.3);
    Clock::advance(1);
    NSRunLoop::currentRunLoop()->runUntilIdle();
    // Once the animation has finished, the window has the alternate's full width again.
    EXPECT_EQ(window->frame().size.width, 125);
    EXPECT_TRUE(controller->isShowingAlternate());
}
