// The floating window of a tab drag: where it shows its image, that clicks
// and drops pass through it, and the switch to a window's miniature.
#include "KQTabBarView/KQTabDragWindowController.h"
#include "TabBarFixture.h"

// Uses the shared fixture unchanged; the tests below need only its windows, pixels and injected
// events.
class DragWindowTest : public TabBarTest { };

TEST_F(DragWindowTest, ShowsItsImageAboveOrdinaryWindowsAndLetsTheMousePass)
{
    auto below = makeWindow(NSMakeRect(0, 0, 400, 400), NSColor::whiteColor());
    auto controller =
        NSObject::alloc<KQTabDragWindowController>()->initWithImage(solidImage(NSColor::redColor(), 40, 20), 0, 0);
    auto window = controller->window();
    window->setFrameOrigin(NSMakePoint(100, 100));
    window->orderFront(nullptr);
    below->orderFront(nullptr);
    pump();

    // The window takes the image's 40-by-20 size at the origin set above.
    EXPECT_EQ(window->frame(), NSMakeRect(100, 100, 40, 20));
    EXPECT_GT(window->level(), below->level());
    // The y is flipped because screenPixel counts rows from the top. x 120 lies inside the 100 to
    // 140 span of the image, so it reads red, while x 150 lies past it and reads the white window
    // below.
    EXPECT_EQ(screenPixel(120, 1080 - 110), 0xFFFF0000u);
    EXPECT_EQ(screenPixel(150, 1080 - 110), 0xFFFFFFFFu);
    // The mouse reaches the window under it.
    auto target = static_ref_cast<RecordingView>(below->contentView());
    // The click lands on the drag window's spot, yet the window below records it.
    server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(120, 110), 0);
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(120, 110), 0);
    pump();
    EXPECT_EQ(target->downs.size(), 1u);
    controller->close();
}

TEST_F(DragWindowTest, StyleOneSwitchesToTheAlternateImageAroundTheSameCentre)
{
    // Each case gives the tear-off style, whether an alternate image is set, and the frame
    // expected after one switch.
    struct Case {
        NSUInteger tearOffStyle;
        bool alternate;
        NSRect after;
    };
    // For style 1 with a 100-by-50 alternate, the centre (120, 110) is kept, so the origin moves
    // to (70, 85).
    const Case cases[] = {
        {1, true, NSMakeRect(100 + 20 - 50, 100 + 10 - 25, 100, 50)},
        {1, false, NSMakeRect(100, 100, 40, 20)},  // nothing to switch to
        {0, true, NSMakeRect(100, 100, 40, 20)},   // style 0 never switches
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tearOffStyle);
        auto controller = NSObject::alloc<KQTabDragWindowController>()->initWithImage(
            solidImage(NSColor::redColor(), 40, 20), 0, c.tearOffStyle);
        if (c.alternate) controller->setAlternateImage(solidImage(NSColor::blueColor(), 100, 50));
        auto window = controller->window();
        window->setFrameOrigin(NSMakePoint(100, 100));
        window->orderFront(nullptr);
        controller->switchImages();
        pump();
        EXPECT_EQ(window->frame(), c.after);
        const NSPoint centre = NSMakePoint(NSMidX(c.after), NSMidY(c.after));
        // The centre pixel is blue only when the window took the 100-wide alternate image, and red
        // otherwise.
        EXPECT_EQ(screenPixel(int(centre.x), int(1080 - centre.y)),
                  c.after.size.width == 100 ? 0xFF0000FFu : 0xFFFF0000u);
        // And back.
        controller->switchImages();
        pump();
        // A second switch returns to the 40-by-20 image in every case.
        EXPECT_EQ(window->frame().size, NSMakeSize(40, 20));
        controller->close();
    }
}
