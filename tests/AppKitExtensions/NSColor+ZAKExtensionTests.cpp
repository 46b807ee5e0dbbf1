// Colour helpers: disabled and transparent colours, the Core Graphics copy,
// swatch images, and the one-device-pixel line drawn in views of a window on
// the headless server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "AppKit/NSApplication.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "AppKitExtensions/NSColor+ZAKExtension.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSRunLoop.h"
#include "backend/headless/HeadlessWindowServer.h"

using namespace NSColorAppKitExt;

// Draws one pixel line in red across its bounds.
class PixelLineView : public NSView {
    // PixelLineView passes its fields unchanged to zakDrawPixelThickLineAtPosition on every draw,
    // so the test sets them before the window is ordered front.
    NS_OBJECT(PixelLineView, NSView)
protected:
    PixelLineView() = default;

public:
    // Returned by isFlipped, which moves the view's origin from its bottom edge to its top edge.
    bool flipped = false;
    NSInteger position = 0, inset = 0;
    // The cases show that horizontal chooses between a row and a column, and that flip measures
    // position from the opposite edge.
    bool horizontal = true, flip = false;
    bool isFlipped() const override { return flipped; }
    // The dirty rectangle is ignored: the line always spans the whole bounds.
    void drawRect(const NSRect&) override
    {
        zakDrawPixelThickLineAtPosition(NSColor::redColor(), position, inset, bounds(), this, horizontal, flip);
    }
};
NS_CLASS_DEFINE(PixelLineView)

namespace {

// Columns and rows (from the top) of the red pixels in a screen area.
struct Ink {
    // -1 on every edge and a count of 0 mean that no matching pixel was found.
    int left = -1, top = -1, right = -1, bottom = -1, count = 0;
};

std::string describe(const Ink& ink)
{
    return "columns " + std::to_string(ink.left) + "-" + std::to_string(ink.right) + ", rows " +
           std::to_string(ink.top) + "-" + std::to_string(ink.bottom) + ", " + std::to_string(ink.count) + " pixels";
}

// Scans a width x height area whose top-left corner is (left, top) in screen-image pixels. It
// counts pixels exactly equal to colour and records their bounding box relative to that corner.
Ink inkIn(const Ref<CGImage>& image, int left, int top, int width, int height, uint32_t colour)
{
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (image->pixel(size_t(left + x), size_t(top + y)) != colour) continue;
            // The first match sets all four edges to itself, so the -1 placeholders never reach
            // the min and max below.
            if (ink.count++ == 0) ink.left = ink.right = x, ink.top = ink.bottom = y;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class PixelLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set first in SetUp, so the variable is already in the environment when the server and
        // the application object are reached.
        setenv("PLUMBLINE_BACKEND", "headless", 1);
        Clock::useVirtualClock();
        // The screen is 1080 points high, and the test converts bottom-up window y to top-down
        // screen rows with that height: the view's y 105-124 becomes rows 1080-125 to 1080-106.
        server().configureMainScreen(NSMakeSize(1920, 1080), NSMakeSize(508, 286));
        NSApplication::sharedApplication();
    }
    void TearDown() override
    {
        // Orders out every window and pumps, so a case that failed part-way leaves nothing on
        // screen for the next test.
        for (auto& w : NSWindow::allWindows()) w->orderOut(nullptr);
        pump();
    }
    static HeadlessWindowServer& server() { return *HeadlessWindowServer::current(); }
    static void pump()
    {
        // Dequeues and dispatches each pending event until none is left, then lets the run loop go
        // idle; the test calls this after orderFront and before reading the screen image.
        while (auto e = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
            NSApp->sendEvent(e);
        NSRunLoop::currentRunLoop()->runUntilIdle();
    }
};

}

// A 30 x 20 view at (10, 5) in a window at (100, 100): rows are counted
// from the view's top, columns from its left.
TEST_F(PixelLine, LandsOnOneRowOrColumnOfTheView)
{
    // Each expected Ink is relative to the view's top-left. For example, "horizontal at 3, inset
    // 2" in an unflipped view gives row 19 - 3 = 16 and columns 2 to 29 - 2 = 27, which is 26
    // pixels.
    struct Case {
        const char* what;
        bool flippedView, horizontal, flip;
        NSInteger position, inset;
        Ink ink;
    } cases[] = {
        {"horizontal at 0: the bottom row", false, true, false, 0, 0, {0, 19, 29, 19, 30}},
        {"horizontal at 0 flipped: row 19 from the bottom", false, true, true, 0, 0, {0, 0, 29, 0, 30}},
        {"horizontal at 3, inset 2", false, true, false, 3, 2, {2, 16, 27, 16, 26}},
        {"horizontal at 3 flipped", false, true, true, 3, 0, {0, 3, 29, 3, 30}},
        {"flipped view, horizontal at 0: the top row", true, true, false, 0, 0, {0, 0, 29, 0, 30}},
        {"flipped view, horizontal at 0 flipped: the bottom row", true, true, true, 0, 0, {0, 19, 29, 19, 30}},
        {"flipped view, horizontal at 3, inset 2", true, true, false, 3, 2, {2, 3, 27, 3, 26}},
        {"vertical at 0: the left column", false, false, false, 0, 0, {0, 0, 0, 19, 20}},
        {"vertical at 0 flipped: the right column", false, false, true, 0, 0, {29, 0, 29, 19, 20}},
        {"vertical at 4, inset 3", false, false, false, 4, 3, {4, 3, 4, 16, 14}},
        {"flipped view, vertical at 4, inset 3", true, false, false, 4, 3, {4, 3, 4, 16, 14}},
    };
    for (const auto& c : cases) {
        // A fresh borderless window is made for each case, so no earlier line can remain in its
        // content.
        auto window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 100, 60, 40), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        window->setBackgroundColor(NSColor::whiteColor());
        auto view = NSObject::alloc<PixelLineView>();
        view->initWithFrame(NSMakeRect(10, 5, 30, 20));
        view->flipped = c.flippedView, view->horizontal = c.horizontal, view->flip = c.flip;
        view->position = c.position, view->inset = c.inset;
        window->contentView()->addSubview(view);
        window->orderFront(nullptr);
        pump();
        // The view covers global x 110-139 and y 105-124: screen rows 955-974.
        const Ink ink = inkIn(server().screenImage(), 110, 1080 - 125, 30, 20, 0xFFFF0000u);
        // Comparing the described strings makes a failure print both boxes and counts in readable
        // form.
        EXPECT_EQ(describe(ink), describe(c.ink)) << c.what;
        // Nothing outside the view.
        EXPECT_EQ(inkIn(server().screenImage(), 100, 1080 - 140, 60, 40, 0xFFFF0000u).count, c.ink.count) << c.what;
        // Removed and pumped before the next case, so the next screen capture sees only the new
        // window.
        window->orderOut(nullptr);
        pump();
    }
}

TEST(ColorHelpers, DisabledColorHalvesOnlyOpaqueAlpha)
{
    // The cases show only alpha exactly 1 being halved to 0.5. Any lower alpha, even 0.999,
    // becomes 0, while red and blue stay as they were.
    struct Case {
        CGFloat alpha, disabled;
    } cases[] = {{1.0, 0.5}, {0.8, 0.0}, {0.999, 0.0}, {0.0, 0.0}};
    for (const auto& c : cases) {
        auto color = disabledColor(NSColor::colorWithCalibratedRed(0.2, 0.4, 0.6, c.alpha));
        EXPECT_EQ(color->alphaComponent(), c.disabled) << "alpha " << c.alpha;
        EXPECT_EQ(color->redComponent(), 0.2);
        EXPECT_EQ(color->blueComponent(), 0.6);
    }
    // A named system colour also gets 0.5, so it is treated here as opaque.
    EXPECT_EQ(disabledColor(NSColor::controlTextColor())->alphaComponent(), 0.5);
}

TEST(ColorHelpers, TransparencyAndCoreGraphicsCopy)
{
    // Only alpha exactly 0 counts as transparent: 0.01 is already opaque enough to fail.
    EXPECT_TRUE(isTransparent(NSColor::clearColor()));
    EXPECT_TRUE(isTransparent(NSColor::colorWithCalibratedRed(1, 0, 0, 0)));
    EXPECT_FALSE(isTransparent(NSColor::colorWithCalibratedRed(1, 0, 0, 0.01)));

    // Whatever the source colour space, the copy is in generic RGB. A grey expands to three equal
    // components followed by alpha.
    struct Case {
        const char* what;
        Ref<NSColor> color;
        std::vector<CGFloat> components;
    } cases[] = {
        {"calibrated RGB", NSColor::colorWithCalibratedRed(0.1, 0.2, 0.3, 0.4), {0.1, 0.2, 0.3, 0.4}},
        {"grey becomes RGB", NSColor::colorWithCalibratedWhite(0.25, 0.5), {0.25, 0.25, 0.25, 0.5}},
        {"a named colour", NSColor::selectedControlColor(), {0.710, 0.835, 1.0, 1}},
    };
    for (const auto& c : cases) {
        auto cg = NSColorAppKitExt::CGColor(c.color);
        ASSERT_TRUE(cg) << c.what;
        EXPECT_TRUE(cg->colorSpace()->name()->isEqualToString(kCGColorSpaceGenericRGB)) << c.what;
        EXPECT_EQ(cg->components(), c.components) << c.what;
    }
    // A pattern colour has no Core Graphics copy, so CGColor gives a null reference.
    auto pattern = NSColor::colorWithPatternImage(NSImage::initWithSize(NSMakeSize(2, 2)));
    EXPECT_FALSE(NSColorAppKitExt::CGColor(pattern));
}

// A 10 x 10 swatch: the frame is the outer ring of pixels; the diagonals of a
// transparent colour cross the inside. Without antialiasing every pixel is
// fully covered or not at all.
TEST(ColorHelpers, SwatchImages)
{
    const uint32_t black = 0xFF000000u, red = 0xFFFF0000u;
    // inside is the exact pixel expected off the frame and off the cross. cross allows black only
    // on the diagonals.
    struct Case {
        const char* what;
        Ref<NSColor> color;
        uint32_t inside;
        bool cross;
    } cases[] = {
        {"clear: frame and cross", NSColor::clearColor(), 0, true},
        {"opaque red: only the frame", NSColor::redColor(), red, false},
        // Pixels are premultiplied: half-covered blue is 0x80000080.
        {"half-transparent blue: only the frame", NSColor::colorWithCalibratedRed(0, 0, 1, 0.5), 0x80000080u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = colorImageWithSize(c.color, NSMakeSize(10, 10));
        EXPECT_EQ(image->size(), NSMakeSize(10, 10));
        auto pixels = image->CGImageForDrawing();
        ASSERT_TRUE(pixels);
        int crossPixels = 0;
        for (size_t y = 0; y < 10; ++y) {
            for (size_t x = 0; x < 10; ++x) {
                const uint32_t p = pixels->pixel(x, y);
                if (x == 0 || y == 0 || x == 9 || y == 9) {
                    EXPECT_EQ(p, black) << x << "," << y;
                    continue;
                }
                // Each diagonal is widened by one pixel on either side, so both lines may be up to
                // three pixels wide without failing.
                const bool onDiagonal = x == y || x + y == 9 || x + 1 == y || x == y + 1 || x + y == 8 || x + y == 10;
                if (p == black) {
                    ++crossPixels;
                    EXPECT_TRUE(c.cross && onDiagonal) << x << "," << y;
                } else {
                    EXPECT_EQ(p, c.inside) << x << "," << y;
                }
            }
        }
        // At least one pixel of each diagonal in every inner row.
        if (c.cross) EXPECT_GE(crossPixels, 16);
        else EXPECT_EQ(crossPixels, 0);
    }
}

TEST(ColorHelpers, SwatchLeavesTheCallersContextAlone)
{
    auto outer = NSGraphicsContext::imageByDrawing(4, 4, NSMakeSize(4, 4), false, [] {
        auto context = NSGraphicsContext::currentContext();
        // Antialiasing is turned off here, so the check after the swatch shows whether
        // colorImageWithSize put the caller's setting back.
        context->setShouldAntialias(false);
        auto swatch = colorImageWithSize(NSColor::clearColor(), NSMakeSize(6, 6));
        EXPECT_EQ(NSGraphicsContext::currentContext(), context);
        EXPECT_FALSE(context->shouldAntialias());
        // A size no bitmap can hold draws nothing, least of all here.
        colorImageWithSize(NSColor::redColor(), NSMakeSize(1e7, 1e7));
        EXPECT_EQ(NSGraphicsContext::currentContext(), context);
    });
    // A still-empty pixel in the outer bitmap shows that neither swatch drew into the caller's
    // context.
    EXPECT_EQ(outer->pixel(1, 1), 0u);
}
