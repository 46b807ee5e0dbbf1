// A window's contents captured into another drawing, and pixels read back
// from the drawing under lockFocus.
#include <cmath>

#include "AppKit/CGWindowCapture.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "WindowingFixture.h"

namespace {

struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};

RGB rgbAt(const Ref<NSBitmapImageRep>& rep, NSInteger x, NSInteger y)
{
    auto c = rep->colorAtX(x, y)->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    return {int(std::lround(c->redComponent() * 255)), int(std::lround(c->greenComponent() * 255)),
            int(std::lround(c->blueComponent() * 255))};
}

}

class WindowCaptureTest : public WindowingTest { };

TEST_F(WindowCaptureTest, CapturedPixelsReadBackUnderLockFocus)
{
    auto w = makeWindow(NSMakeRect(100, 100, 40, 30), NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    auto inner = NSObject::alloc<RecordingView>();
    inner->initWithFrame(NSMakeRect(0, 0, 10, 10));  // bottom left, blue
    inner->fill = NSColor::colorWithCalibratedRed(0, 0, 1, 1);
    w->contentView()->addSubview(inner);

    auto image = NSImage::initWithSize(NSMakeSize(80, 60));
    image->lockFocus();
    NSColor::whiteColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 80, 60));
    auto* port = NSGraphicsContext::currentContext()->graphicsPort();
    EXPECT_TRUE(CGContextCopyWindowCaptureContentsToRect(port, CGRectMake(0, 0, 40, 30), CGSMainConnectionID(),
                                                         w->windowNumber(), 0));
    // Scaled to the rectangle it is given.
    EXPECT_TRUE(CGContextCopyWindowCaptureContentsToRect(port, CGRectMake(40, 0, 20, 15), CGSMainConnectionID(),
                                                         w->windowNumber(), 0));
    // Refused: another connection, an unknown window.
    EXPECT_FALSE(CGContextCopyWindowCaptureContentsToRect(port, CGRectMake(0, 30, 80, 30), 99, w->windowNumber(), 0));
    EXPECT_FALSE(
        CGContextCopyWindowCaptureContentsToRect(port, CGRectMake(0, 30, 80, 30), CGSMainConnectionID(), 99999, 0));
    auto rep = NSBitmapImageRep::initWithFocusedViewRect(NSMakeRect(0, 0, 80, 60));
    EXPECT_EQ(NSBitmapImageRep::initWithFocusedViewRect(NSMakeRect(70, 50, 20, 20)), nullptr);  // not wholly inside
    image->unlockFocus();
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->size(), NSMakeSize(80, 60));
    // Rows count from the top.
    struct Case {
        NSInteger x, y;
        RGB colour;
    } cases[] = {
        {5, 55, {0, 0, 255}},       // the inner view, bottom left of the capture
        {30, 40, {255, 0, 0}},      // the window's content
        {42, 58, {0, 0, 255}},      // the half-size copy's inner view
        {55, 47, {255, 0, 0}},      // the half-size copy's content
        {55, 40, {255, 255, 255}},  // above the half-size copy
        {10, 10, {255, 255, 255}},  // nothing drawn by the refused calls
    };
    for (const auto& c : cases) EXPECT_EQ(rgbAt(rep, c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F(WindowCaptureTest, FocusedViewRectReadsWhatTheViewDrew)
{
    auto w = makeWindow(NSMakeRect(100, 100, 60, 40), NSColor::whiteColor());
    auto view = contentOf(w);
    w->display();
    view->lockFocus();
    NSColor::colorWithCalibratedRed(0, 1, 0, 1)->setFill();
    NSRectFill(NSMakeRect(20, 10, 10, 10));
    auto rep = NSBitmapImageRep::initWithFocusedViewRect(NSMakeRect(15, 5, 20, 20));
    view->unlockFocus();
    ASSERT_TRUE(rep);
    EXPECT_EQ(rgbAt(rep, 10, 10), (RGB{0, 255, 0}));
    EXPECT_EQ(rgbAt(rep, 2, 2), (RGB{255, 255, 255}));
    EXPECT_EQ(NSBitmapImageRep::initWithFocusedViewRect(NSMakeRect(0, 0, 5, 5)), nullptr);  // nothing focused
}
