/*
 * Tests the kept coverage cache in two ways. The first test fills random shapes with keeping on
 * and off and checks that the pixels are byte-identical. The second calls CGKeptCoverageFor
 * directly. A shape's first fill only marks it as seen, and a mask is returned from the second
 * fill on. Masks are kept only for small curved shapes on the positive side with finite
 * coordinates, and the whole-pixel device origin comes back through x and y.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGCoverageCache.h"

namespace {

constexpr size_t kW = 90, kH = 70;

// Builds a closed rounded rectangle: bottom edge, right, top, left, with one cubic per corner. k =
// radius * 0.5522847498 is the usual control-point distance for a cubic approximating a quarter
// circle.
CGPathElements roundedRect(CGRect r, CGFloat radius)
{
    CGPathElements p;
    const CGFloat k = radius * 0.5522847498;
    const CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = NSMaxX(r), y1 = NSMaxY(r);
    p.moveTo({x0 + radius, y0});
    p.lineTo({x1 - radius, y0});
    p.curveTo({x1 - radius + k, y0}, {x1, y0 + radius - k}, {x1, y0 + radius});
    p.lineTo({x1, y1 - radius});
    p.curveTo({x1, y1 - radius + k}, {x1 - radius + k, y1}, {x1 - radius, y1});
    p.lineTo({x0 + radius, y1});
    p.curveTo({x0 + radius - k, y1}, {x0, y1 - radius + k}, {x0, y1 - radius});
    p.lineTo({x0, y0 + radius});
    p.curveTo({x0, y0 + radius - k}, {x0 + radius - k, y0}, {x0 + radius, y0});
    p.close();
    return p;
}

// A background with every kind of pixel a fill lands on.
Ref<CGCairoContext> background()
{
    auto ctx = CGCairoContext::createForImage(CGImage::create(kW, kH));
    for (size_t y = 0; y < kH; ++y)
        for (size_t x = 0; x < kW; ++x) {
            // Alpha is 0 where (7x + 3y) % 5 == 0, else 255 where (x + y) % 3 == 0, else 130.
            // Examples: (0, 0) gives 0, (1, 2) gives 255, (1, 0) gives 130. This puts transparent,
            // opaque and translucent pixels side by side.
            const uint32_t a = (x * 7 + y * 3) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 255 : 130;
            // Every colour channel is scaled by a and stays at or below it, so each pixel is valid
            // premultiplied ARGB. At (1, 0) with a = 130, red is 130 * 1 / 90 = 1 and green and
            // blue are 0.
            const uint32_t pixel = a << 24 | (a * x / kW) << 16 | (a * (x ^ y) % 256 * a / 65025) << 8 | (a * y / kH);
            // The word is copied in native byte order straight into the buffer, with rows
            // bytesPerRow apart.
            std::memcpy(ctx->image()->data() + y * ctx->image()->bytesPerRow() + x * 4, &pixel, 4);
        }
    // The pixels were written behind the context's back, so markDirty follows before anything
    // draws on them.
    ctx->image()->markDirty();
    return ctx;
}

}  // namespace

// Badges, pills and rings at every fraction of a pixel, under scaled and
// flipped transforms, in opaque and translucent colours, clipped to whole
// pixels or not: the fill through a kept mask leaves the very pixels a new
// rasterisation leaves.
TEST(KeptCoverage, FillsThroughAKeptMaskGiveTheRasterisedPixels)
{
    // The fixed seed makes all 240 cases the same on every run, so a failing case number can be
    // reproduced.
    std::mt19937 random(7);
    auto uniform = [&](CGFloat lo, CGFloat hi) { return std::uniform_real_distribution<CGFloat>(lo, hi)(random); };
    const CGAffineTransform transforms[] = {
        {1, 0, 0, 1, 0, 0},         // device space
        {1, 0, 0, -1, 0, kH},       // y up
        {2, 0, 0, 2, 0.25, 0.5},    // double scale at a fraction of a pixel
        {0.75, 0, 0, -1.5, 3, 66},  // uneven scale, flipped
    };
    for (int i = 0; i < 240; ++i) {
        const CGAffineTransform ctm = transforms[i % 4];
        // Only the double-scale transform has |a| > 1. Its rectangles are halved to keep them on
        // the 90x70 canvas.
        const CGFloat scale = std::fabs(ctm.a) > 1 ? 0.5 : 1;
        const CGRect rect =
            CGRectMake(uniform(0, 50) * scale, uniform(3, 40) * scale, uniform(4, 30) * scale, uniform(4, 22) * scale);
        // The corner radius is between 10% and 50% of the shorter side.
        CGPathElements path = roundedRect(rect, std::min(rect.size.width, rect.size.height) * uniform(0.1, 0.5));
        const bool ring = i % 5 == 0;
        // Every fifth case adds an inner rounded rectangle, inset a quarter of the size on each
        // side. Filled even-odd, it leaves a hole.
        if (ring) path.append(roundedRect(CGRectInset(rect, rect.size.width / 4, rect.size.height / 4), 1));
        const CGPathFillRule rule = ring ? CGPathFillRule::EvenOdd : CGPathFillRule::NonZero;
        // Every third case is opaque; the rest have alpha from 0.05 to 1.
        const CGRGBA colour{uniform(0, 1), uniform(0, 1), uniform(0, 1), i % 3 == 0 ? 1.0 : uniform(0.05, 1)};
        // i % 4 == 1 also picks transforms[1], so every clipped case is drawn y-up. Half of them
        // (i % 8 == 1) clip on whole pixels.
        const bool clipped = i % 4 == 1;
        const bool wholePixelClip = i % 8 == 1;

        auto fill = [&](bool kept) {
            // Each run starts from a fresh background, so the three fills see identical input.
            auto ctx = background();
            ctx->setKeptCoverage(kept);
            if (clipped) {
                CGPathElements clip;
                // A 0.5 inset puts three of the clip's edges on half pixels.
                const CGFloat inset = wholePixelClip ? 0 : 0.5;
                clip.moveTo({20 + inset, 10});
                clip.lineTo({70, 10});
                clip.lineTo({70, 50 + inset});
                clip.lineTo({20 + inset, 50 + inset});
                clip.close();
                ctx->clipToPath(clip, CGPathFillRule::NonZero);
            }
            ctx->setCTM(ctm);
            ctx->setFillColor(colour);
            ctx->fillPath(path, rule);
            ctx->flush();
            return ctx->image();
        };
        const auto rasterised = fill(false);
        fill(true);  // the first fill of a shape only marks it as seen
        // The third fill of the same shape is the one drawn through the kept mask.
        const auto throughMask = fill(true);
        // Rows are compared over kW * 4 bytes each, so any padding past the last pixel is ignored.
        for (size_t y = 0; y < kH; ++y)
            ASSERT_EQ(std::memcmp(rasterised->data() + y * rasterised->bytesPerRow(),
                                  throughMask->data() + y * throughMask->bytesPerRow(), kW * 4),
                      0)
                << "case " << i << " row " << y;
    }
}

TEST(KeptCoverage, OnlySmallCurvedShapesOnThePositiveSideAreKeptFromTheirSecondFill)
{
    // The 8x8 surface is never drawn on. The cairo context only supplies the transform
    // CGKeptCoverageFor reads.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    // The path is offered twice, and the result tells whether the second offer returned a mask.
    auto keptOnSecondFill = [&](const CGPathElements& path) {
        int x = -1, y = -1;
        CGKeptCoverageFor(cr, path, CGPathFillRule::NonZero, x, y);
        return CGKeptCoverageFor(cr, path, CGPathFillRule::NonZero, x, y) != nullptr;
    };
    const CGPathElements badge = roundedRect(CGRectMake(300.5, 200.25, 22, 14), 7);
    int x = 0, y = 0;
    // First sight of the badge gives no mask. The second gives one, with the device origin (300.5,
    // 200.25) floored to (300, 200).
    EXPECT_EQ(CGKeptCoverageFor(cr, badge, CGPathFillRule::NonZero, x, y), nullptr);
    EXPECT_NE(CGKeptCoverageFor(cr, badge, CGPathFillRule::NonZero, x, y), nullptr);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);

    CGPathElements square;
    square.moveTo({1, 1});
    square.lineTo({5, 1});
    square.lineTo({5, 5});
    square.close();
    // Straight edges only, no curves, so nothing is kept.
    EXPECT_FALSE(keptOnSecondFill(square));
    // 400 points wide is refused, as are a negative x, a NaN x and an infinite width below.
    EXPECT_FALSE(keptOnSecondFill(roundedRect(CGRectMake(0, 0, 400, 20), 5)));
    EXPECT_FALSE(keptOnSecondFill(roundedRect(CGRectMake(-3, 4, 20, 10), 5)));
    EXPECT_FALSE(keptOnSecondFill(roundedRect(CGRectMake(NAN, 4, 20, 10), 5)));
    EXPECT_FALSE(keptOnSecondFill(roundedRect(CGRectMake(4, 4, INFINITY, 10), 5)));

    // The device position comes from the context's transform.
    cairo_translate(cr, 10, 20);
    const CGPathElements moved = roundedRect(CGRectMake(1.5, 2.5, 10, 10), 5);
    // The translation (10, 20) moves the rectangle at (1.5, 2.5) to device (11.5, 22.5), reported
    // as (11, 22).
    CGKeptCoverageFor(cr, moved, CGPathFillRule::NonZero, x, y);
    EXPECT_NE(CGKeptCoverageFor(cr, moved, CGPathFillRule::NonZero, x, y), nullptr);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
