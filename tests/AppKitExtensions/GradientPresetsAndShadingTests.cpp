// The bar and button gradients by type number, and the two-colour shading
// fills of a path, read back as pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "AppKit/NSGraphicsContext.h"
#include "AppKitExtensions/NSBezierPath+ZAKShading.h"
#include "AppKitExtensions/NSGradient+ZAKNSGradientExtensions.h"

using namespace NSGradientAppKitExt;

namespace {

// Pixels are read as 0xAARRGGBB words: red is bits 16 to 23 and blue the low byte, so 0xFFFF0000
// gives red 255 and blue 0.
int redOf(uint32_t pixel) { return int((pixel >> 16) & 0xff); }
int blueOf(uint32_t pixel) { return int(pixel & 0xff); }

}

// Both functions are compared by pointer with the named accessors, which can only match if each
// accessor answers the same object on every call.
TEST(GradientPresets, TypesAnswerTheirKeptGradients)
{
    // Type 0 is the only case whose inactive gradient differs from its active one. The numbers 4,
    // 101 and 202 sit just past each group's last known value, and both functions must answer null
    // for them.
    struct Case {
        NSUInteger type;
        Ref<NSGradient> active, inactive;
    } cases[] = {
        {0, grayBarGradient(), lightGrayBarGradient()},
        {1, blueBarGradient(), blueBarGradient()},
        {2, glassBarGradient(), glassBarGradient()},
        {3, controlWindowBarGradient(), controlWindowBarGradient()},
        {100, lightGrayBarGradient(), lightGrayBarGradient()},
        {200, highlightedButtonGradient(), highlightedButtonGradient()},
        {201, selectedButtonGradient(), selectedButtonGradient()},
        {4, nullptr, nullptr},
        {101, nullptr, nullptr},
        {202, nullptr, nullptr},
    };
    // Streaming c.type into each expectation names the failing type in the message.
    for (const Case& c : cases) {
        EXPECT_EQ(gradientByType(c.type).get(), c.active.get()) << c.type;
        EXPECT_EQ(inactiveGradientByType(c.type).get(), c.inactive.get()) << c.type;
    }
    EXPECT_EQ(glassBarGradient().get(), glassBarGradient().get());
    EXPECT_NE(highlightedButtonGradient().get(), selectedButtonGradient().get());

    // The odd values are kept as given: a widened single-precision location
    // and an alpha above 1.
    Ref<NSColor> color;
    CGFloat location = 0;
    // Index 1 reads the second colour stop. The location is compared with the float 0.56f widened
    // to double, not with 0.56, so the stored value must not be rounded again.
    controlWindowBarGradient()->getColor(&color, &location, 1);
    EXPECT_EQ(location, double(0.56f));
    highlightedButtonGradient()->getColor(&color, &location, 1);
    // The alpha of 5.0 is kept as it is and not clamped into 0 to 1.
    EXPECT_EQ(color->alphaComponent(), 5.0);
    EXPECT_EQ(inactiveGradientByType(0)->numberOfColorStops(), 2);
}

TEST(ShadingFills, LinearBandsRunAcrossTheBoundsWhateverTheirWidth)
{
    // Bounds (10, 20, 100, 40) in an unflipped 120 x 80 image: y = 20 is
    // image row 60, y = 60 row 20.
    auto path = NSBezierPath::bezierPathWithRect(NSMakeRect(10, 20, 100, 40));
    // The image is 120 x 80 pixels for 120 x 80 points and unflipped: one pixel per point, and
    // image row = 80 - y.
    auto image = NSGraphicsContext::imageByDrawing(120, 80, NSMakeSize(120, 80), false, [&] {
        NSBezierPathAppKitExt::linearGradientFillWithStartColor(path, NSColor::redColor(), NSColor::blueColor());
    });
    // Columns 10, 60 and 109 are the left edge, middle and right edge of the 100 columns under the
    // bounds. Each must show the same bands: red at the bottom (y 20) and blue at the top (y 60).
    for (size_t x : {10u, 60u, 109u}) {
        EXPECT_GT(redOf(image->pixel(x, 59)), 245) << x;   // just above y = 20
        EXPECT_GT(blueOf(image->pixel(x, 20)), 245) << x;  // just below y = 60
        // Row 40 is y 40, halfway up the 40-point height, so red is about half of 255, that is 128
        // give or take 5.
        EXPECT_NEAR(redOf(image->pixel(x, 40)), 128, 5) << x;
    }
    // A pixel of 0 is fully transparent: nothing was drawn left of x 10.
    EXPECT_EQ(image->pixel(5, 40), 0u);  // outside the path

    auto vertical = NSGraphicsContext::imageByDrawing(120, 80, NSMakeSize(120, 80), false, [&] {
        NSBezierPathAppKitExt::linearVerticalGradientFillWithStartColor(path, NSColor::redColor(),
                                                                        NSColor::blueColor());
    });
    // In this variant the colour changes along x: red in the left column 10, blue in the right
    // column 109.
    EXPECT_GT(redOf(vertical->pixel(10, 40)), 245);
    EXPECT_GT(blueOf(vertical->pixel(109, 40)), 245);
}

TEST(ShadingFills, BilinearHasTheInnerColourAtBothEdges)
{
    auto path = NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, 20, 100));
    auto image = NSGraphicsContext::imageByDrawing(20, 100, NSMakeSize(20, 100), false, [&] {
        NSBezierPathAppKitExt::bilinearGradientFillWithOuterColor(path, NSColor::blueColor(), NSColor::redColor());
    });
    // The colour passed second (red) must fill row 0 and row 99, the top and bottom edges of the
    // 100-point height.
    EXPECT_GT(redOf(image->pixel(10, 0)), 250);
    EXPECT_GT(redOf(image->pixel(10, 99)), 250);
    // Row 50 is the middle. There the first colour (blue) must stand almost pure, with red under
    // 5, not mixed with red.
    EXPECT_GT(blueOf(image->pixel(10, 50)), 250);
    EXPECT_LT(redOf(image->pixel(10, 50)), 5);
}
