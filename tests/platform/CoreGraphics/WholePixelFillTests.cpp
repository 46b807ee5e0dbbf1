// Fills on whole device pixels: the same pixels under any clip.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGWholePixelFill.h"

namespace {

constexpr size_t kWidth = 40, kHeight = 30;

// The clip of a window redrawing two strips that lie apart, and of one
// redrawing them all at once.
const std::vector<CGRect> kTwoStrips = {CGRectMake(0, 0, kWidth, 12), CGRectMake(0, 18, kWidth, 12)};
const std::vector<CGRect> kOneRect = {CGRectMake(0, 0, kWidth, kHeight)};

Ref<CGImage> filled(const CGRect& rect, const std::vector<CGRect>& clip, CGFloat alpha,
                    void (*fill)(CGContextRef, const CGRect&))
{
    auto image = CGImage::create(kWidth, kHeight);
    auto context = CGCairoContext::createForImage(image);
    context->clipToRects(clip);
    context->setFillColor({0, 0, 1, 1});
    context->setAlpha(alpha);
    fill(context.get(), rect);
    EXPECT_EQ(context->gstate().alpha, alpha);
    context->flush();
    return image;
}

bool inTwoStrips(size_t y) { return y < 12 || y >= 18; }

// How much of pixel [p, p + 1) the span [a, b) covers.
CGFloat cover(size_t p, CGFloat a, CGFloat b)
{
    return std::max(0.0, std::min(b, CGFloat(p + 1)) - std::max(a, CGFloat(p)));
}

TEST(WholePixelFill, EdgesBetweenPixelsComeOutAlikeUnderOneAndTwoRectangleClips)
{
    const struct {
        const char* name;
        CGRect rect;
        CGFloat alpha;
    } cases[] = {
        {"a column between pixels", CGRectMake(10.5, 0, 1, 56), 1},
        {"a row between pixels", CGRectMake(0, 5.5, 101, 1), 1},
        {"a quarter-pixel corner", CGRectMake(3.25, 8.75, 20.5, 12.5), 1},
        {"inside one pixel", CGRectMake(30.2, 20.3, 0.5, 0.25), 1},
        {"translucent", CGRectMake(2.5, 1.5, 30, 27), 0.5},
        {"on whole pixels", CGRectMake(4, 4, 8, 20), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = filled(c.rect, kOneRect, c.alpha, CGContextFillRectOnWholePixels);
        auto strips = filled(c.rect, kTwoStrips, c.alpha, CGContextFillRectOnWholePixels);
        for (size_t y = 0; y < kHeight; ++y)
            for (size_t x = 0; x < kWidth; ++x) {
                const uint32_t p = whole->pixel(x, y);
                ASSERT_EQ(strips->pixel(x, y), inTwoStrips(y) ? p : 0u) << "at " << x << "," << y;
                // Each pixel at the part of it the rectangle covers.
                const CGFloat expected =
                    255 * c.alpha * cover(x, NSMinX(c.rect), NSMaxX(c.rect)) * cover(y, NSMinY(c.rect), NSMaxY(c.rect));
                ASSERT_NEAR(p >> 24, expected, 1) << "at " << x << "," << y;
                ASSERT_EQ(p & 0xff, p >> 24) << "at " << x << "," << y;
            }
    }
}

TEST(WholePixelFill, AScaledSpaceFillsTheDevicePixelsItCovers)
{
    auto image = CGImage::create(kWidth, kHeight);
    auto context = CGCairoContext::createForImage(image);
    context->scaleCTM(2, 2);
    context->setFillColor({0, 0, 0, 1});
    // Device x [5, 9), y [3, 4): whole pixels, bar the half-covered row 2.
    CGContextFillRectOnWholePixels(context.get(), CGRectMake(2.5, 1.25, 2, 0.75));
    context->flush();
    EXPECT_EQ(image->pixel(5, 3) >> 24, 255u);
    EXPECT_EQ(image->pixel(8, 3) >> 24, 255u);
    EXPECT_NEAR(image->pixel(5, 2) >> 24, 128, 1);
    EXPECT_EQ(image->pixel(4, 3), 0u);
    EXPECT_EQ(image->pixel(9, 3), 0u);
    EXPECT_EQ(image->pixel(5, 4), 0u);
}

}  // namespace
