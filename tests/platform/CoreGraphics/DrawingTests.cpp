/*
 * Checks the cairo-backed context pixel by pixel: compositing formulas, constant colours, hairline
 * strokes, shadow offsets and blur, shadings, a PNG round trip, caller-memory bitmap contexts,
 * clip save and restore, and the recording context's log. at and alphaAt read 32-bit ARGB words
 * from a CGImage and unpack them into premultiplied 0..1 channels. A plain canvas draws in y-down
 * device space. Tests wanting y-up set the CTM {1, 0, 0, -1, 0, height}, which is what "unflipped"
 * means here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "CoreGraphics/CGShading.h"
#include "CoreGraphics/CGShadowBlur.h"

namespace {

struct Pixel {
    CGFloat r, g, b, a;  // premultiplied, 0..1
};

// Alpha is the top byte, then red, green and blue. Each is divided by 255 and left premultiplied.
Pixel at(const Ref<CGImage>& image, size_t x, size_t y)
{
    uint32_t p = image->pixel(x, y);
    return {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0, (p >> 24) / 255.0};
}

uint8_t alphaAt(const Ref<CGImage>& image, size_t x, size_t y) { return image->pixel(x, y) >> 24; }

Ref<CGCairoContext> canvas(size_t w, size_t h) { return CGCairoContext::createForImage(CGImage::create(w, h)); }

// A two-point open path, used for the hairline strokes.
CGPathElements line(CGPoint a, CGPoint b)
{
    CGPathElements p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

}

TEST(Compositing, EveryOperationMatchesItsFormulaInsideAndLeavesTheOutsideAlone)
{
    using F = std::function<CGFloat(CGFloat s, CGFloat sa, CGFloat d, CGFloat da)>;
    // Pairs an operation with its expected value for one premultiplied channel. s and d are the
    // source and destination channel; sa and da are their alphas.
    struct Case {
        NSCompositingOperation op;
        F formula;  // per premultiplied channel
    } cases[] = {
        {NSCompositingOperationClear, [](CGFloat, CGFloat, CGFloat, CGFloat) { return 0.0; }},
        {NSCompositingOperationCopy, [](CGFloat s, CGFloat, CGFloat, CGFloat) { return s; }},
        {NSCompositingOperationSourceOver, [](CGFloat s, CGFloat sa, CGFloat d, CGFloat) { return s + d * (1 - sa); }},
        {NSCompositingOperationSourceIn, [](CGFloat s, CGFloat, CGFloat, CGFloat da) { return s * da; }},
        {NSCompositingOperationSourceOut, [](CGFloat s, CGFloat, CGFloat, CGFloat da) { return s * (1 - da); }},
        {NSCompositingOperationSourceAtop,
         [](CGFloat s, CGFloat sa, CGFloat d, CGFloat da) { return s * da + d * (1 - sa); }},
        {NSCompositingOperationDestinationOver,
         [](CGFloat s, CGFloat, CGFloat d, CGFloat da) { return s * (1 - da) + d; }},
        {NSCompositingOperationDestinationIn, [](CGFloat, CGFloat sa, CGFloat d, CGFloat) { return d * sa; }},
        {NSCompositingOperationDestinationOut, [](CGFloat, CGFloat sa, CGFloat d, CGFloat) { return d * (1 - sa); }},
        {NSCompositingOperationDestinationAtop,
         [](CGFloat s, CGFloat sa, CGFloat d, CGFloat da) { return s * (1 - da) + d * sa; }},
        {NSCompositingOperationXOR,
         [](CGFloat s, CGFloat sa, CGFloat d, CGFloat da) { return s * (1 - da) + d * (1 - sa); }},
        {NSCompositingOperationPlusDarker,
         [](CGFloat s, CGFloat, CGFloat d, CGFloat) { return std::max(0.0, s + d - 1); }},
        {NSCompositingOperationHighlight, [](CGFloat s, CGFloat sa, CGFloat d, CGFloat) { return s + d * (1 - sa); }},
        {NSCompositingOperationPlusLighter,
         [](CGFloat s, CGFloat, CGFloat d, CGFloat) { return std::min(1.0, s + d); }},
    };
    const CGRGBA source{0.2, 0.6, 0.9, 0.75};
    for (const Case& c : cases) {
        auto ctx = canvas(8, 8);
        // Copy makes the half-transparent background replace the empty canvas exactly, instead of
        // blending over it.
        ctx->setCompositingOperation(NSCompositingOperationCopy);
        ctx->setFillColor({0.8, 0.4, 1.0, 0.5});  // half-transparent background
        ctx->fillRect(CGRectMake(0, 0, 8, 8));
        // (3, 3) lies inside the 4x4 square at 2..5 drawn below. (0, 0) and (7, 7) lie outside it.
        Pixel d = at(ctx->image(), 3, 3);
        uint32_t outsideBefore = ctx->image()->pixel(0, 0);

        ctx->setCompositingOperation(c.op);
        ctx->setFillColor(source);
        ctx->fillRect(CGRectMake(2, 2, 4, 4));
        Pixel r = at(ctx->image(), 3, 3);
        CGFloat sa = source.a;
        // Colour channels are premultiplied by sa first. Alpha uses the same formula with s = sa
        // and d = da. For source-over red: s = 0.2 * 0.75 = 0.15, d = 0.8 * 0.5 = 0.4, giving 0.15
        // + 0.4 * 0.25 = 0.25.
        CGFloat expect[4] = {c.formula(source.r * sa, sa, d.r, d.a), c.formula(source.g * sa, sa, d.g, d.a),
                             c.formula(source.b * sa, sa, d.b, d.a), c.formula(sa, sa, d.a, d.a)};
        CGFloat got[4] = {r.r, r.g, r.b, r.a};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], std::clamp(expect[i], 0.0, 1.0), 2.5 / 255) << "operation " << c.op << " channel " << i;
        EXPECT_EQ(ctx->image()->pixel(0, 0), outsideBefore) << "operation " << c.op;
        EXPECT_EQ(ctx->image()->pixel(7, 7), outsideBefore) << "operation " << c.op;
    }
}

TEST(Colours, ConstantColoursFillAsTheirNamesSay)
{
    const struct {
        const Ref<NSString>& name;
        // Clear drawn over the grey ground leaves it unchanged, hence 0xff808080.
        uint32_t pixel;  // premultiplied ARGB over a mid-grey ground
    } cases[] = {{kCGColorBlack, 0xff000000}, {kCGColorWhite, 0xffffffff}, {kCGColorClear, 0xff808080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name->UTF8String());
        auto colour = CGColorGetConstantColor(c.name);
        ASSERT_TRUE(colour);
        // Asking for the same name twice returns the same object.
        EXPECT_EQ(colour.get(), CGColorGetConstantColor(c.name).get());
        auto ctx = canvas(4, 4);
        ctx->setFillColor({128 / 255.0, 128 / 255.0, 128 / 255.0, 1});
        ctx->fillRect(CGRectMake(0, 0, 4, 4));
        CGContextSetFillColorWithColor(ctx.get(), colour);
        ctx->fillRect(CGRectMake(0, 0, 4, 4));
        EXPECT_EQ(ctx->image()->pixel(2, 2), c.pixel);
    }
    // An unknown name gives null.
    EXPECT_FALSE(CGColorGetConstantColor("kCGColorRed"_ns));
}

TEST(Stroking, ZeroWidthLinesAreOneDevicePixel)
{
    struct Case {
        bool antialias, flipped;
        CGFloat y;
        int fullRow;             // the row covered fully, or -1
        int halfRows[2];         // rows at half coverage, or -1
        // The offset is applied as a CTM translation after any flip.
        CGFloat viewOffset = 0;  // a view's fractional offset in its window
    } cases[] = {
        {true, false, 10.5, 9, {-1, -1}},      {false, false, 10.5, 9, {-1, -1}},
        {true, true, 10.5, 10, {-1, -1}},      {false, true, 10.5, 10, {-1, -1}},
        {true, true, 10, -1, {9, 10}},         {true, false, 10, -1, {9, 10}},
        {true, true, 10.5, 10, {-1, -1}, 0.3}, {false, false, 10.5, 9, {-1, -1}, 0.25},
        {true, false, 10, -1, {9, 10}, 0.4},
    };
    for (const Case& c : cases) {
        auto ctx = canvas(20, 20);
        // Unflipped cases map base y to device 20 - y. So y = 10.5 lands at device 9.5 and fills
        // row 9, while flipped it fills row 10. An integral y = 10 lies on the boundary between
        // rows 9 and 10, so with antialiasing both rows get half coverage.
        if (!c.flipped) ctx->setCTM({1, 0, 0, -1, 0, 20});
        ctx->translateCTM(0, c.viewOffset);
        ctx->setShouldAntialias(c.antialias);
        CGStrokeStyle hairline;
        hairline.lineWidth = 0;
        ctx->strokePath(line({0, c.y}, {20, c.y}), hairline);
        for (int row = 0; row < 20; ++row) {
            uint8_t a = alphaAt(ctx->image(), 10, static_cast<size_t>(row));
            // The fractional offsets of 0.3, 0.25 and 0.4 expect the same rows as their unshifted
            // twins, so a view's offset must not move the hairline.
            if (row == c.fullRow) EXPECT_EQ(a, 255) << "row " << row << " y " << c.y << " flipped " << c.flipped;
            else if (row == c.halfRows[0] || row == c.halfRows[1]) EXPECT_NEAR(a, 128, 2) << "row " << row;
            else EXPECT_EQ(a, 0) << "row " << row << " y " << c.y << " flipped " << c.flipped << " aa " << c.antialias;
        }
    }
    // With antialiasing off an integral coordinate still covers exactly one row.
    auto ctx = canvas(20, 20);
    ctx->setShouldAntialias(false);
    CGStrokeStyle hairline;
    hairline.lineWidth = 0;
    ctx->strokePath(line({0, 10}, {20, 10}), hairline);
    int rows = 0;
    for (int row = 0; row < 20; ++row) {
        uint8_t a = alphaAt(ctx->image(), 10, static_cast<size_t>(row));
        EXPECT_TRUE(a == 0 || a == 255);
        rows += a == 255;
    }
    EXPECT_EQ(rows, 1);
}

TEST(Shadows, OffsetIsInBaseSpaceSoMinusOneIsOnePixelBelow)
{
    for (bool flipped : {false, true}) {
        auto ctx = canvas(20, 20);
        if (!flipped) ctx->setCTM({1, 0, 0, -1, 0, 20});
        // The shadow is red with zero blur and offset (0, -1). It must land one device pixel lower
        // whether or not the CTM flips y.
        ctx->setShadow({0, -1}, 0, {1, 0, 0, 1});
        ctx->setFillColor({0, 0, 1, 1});
        ctx->fillRect(CGRectMake(5, 5, 4, 4));
        // Device rows of the shape: flipped 5..8, unflipped 11..14.
        int top = flipped ? 5 : 11, bottom = top + 3;
        // The shadow's row is just below the shape's bottom row. Nothing is above the top, the top
        // row shows the blue fill, and two rows below is empty, so the shadow is exactly one pixel
        // and unblurred.
        EXPECT_EQ(ctx->image()->pixel(6, static_cast<size_t>(bottom + 1)), 0xffff0000u) << "flipped " << flipped;
        EXPECT_EQ(ctx->image()->pixel(6, static_cast<size_t>(top - 1)), 0u) << "flipped " << flipped;
        EXPECT_EQ(ctx->image()->pixel(6, static_cast<size_t>(top)), 0xff0000ffu);
        EXPECT_EQ(ctx->image()->pixel(6, static_cast<size_t>(bottom + 2)), 0u);
    }
    // A blurred shadow spreads beyond the offset shape and fades.
    auto ctx = canvas(40, 40);
    // The shadow has blur 4 and no offset, and the fill colour is left at its default.
    ctx->setShadow({0, 0}, 4, {0, 0, 0, 1});
    ctx->fillRect(CGRectMake(15, 15, 10, 10));
    // Row 13 is two above the square's top edge at 15. It has some alpha, less than row 14, and
    // row 2 is beyond reach.
    EXPECT_GT(alphaAt(ctx->image(), 20, 13), 0);
    EXPECT_LT(alphaAt(ctx->image(), 20, 13), alphaAt(ctx->image(), 20, 14));
    EXPECT_EQ(alphaAt(ctx->image(), 20, 2), 0);
}

TEST(Shadows, ABlurredShadowIsTheBlurOfTheWholeDeviceWhereverTheShapeLies)
{
    // The shadow around a shape on a small canvas, and on a wide one where
    // the shape lies far from the origin or is cut by the left edge, equals
    // the whole canvas's shape layer blurred, tinted and offset.
    const CGRect shapes[] = {CGRectMake(15, 12, 11, 9), CGRectMake(415, 162, 11, 9), CGRectMake(-3, 162, 11, 9)};
    const CGFloat blur = 5, r = 0.2, g = 0.4, b = 0.6, a = 0.8;
    for (const CGRect& shape : shapes) {
        // Shapes far from the origin, including the one cut at x = -3 since its y is 162, get a
        // 600x300 canvas. The first shape gets 40x40.
        const size_t w = shape.origin.x > 100 || shape.origin.y > 100 ? 600 : 40, h = w == 600 ? 300 : 40;
        auto drawn = canvas(w, h);
        drawn->setShadow({2, -3}, blur, {r, g, b, a});
        drawn->setFillColor({1, 0, 0, 1});
        drawn->fillRect(shape);
        auto layer = canvas(w, h);
        layer->setFillColor({1, 0, 0, 1});
        layer->fillRect(shape);
        auto reference = layer->image();
        // The reference layer is blurred with blur / 2 and the shadow's tint. The drawn shadow
        // must match it pixel for pixel.
        CGTintedBlur(reference->data(), int(w), int(h), int(reference->bytesPerRow()), blur / 2, r, g, b, a);
        // Offset (2, -3) in base space is (2, 3) on the flipped device.
        const int left = int(std::max<CGFloat>(shape.origin.x, 0)), top = int(shape.origin.y);
        // The scan covers rows top - 12 to top + 23 and columns left - 12 to left + 25. Pixels off
        // the canvas are skipped, and so are pixels inside the shape, which the red fill covers.
        for (int y = top - 12; y < top + 24; ++y)
            for (int x = left - 12; x < left + 26; ++x) {
                if (x < 0 || y < 0 || x >= int(w) || y >= int(h)) continue;
                if (CGRectContainsPoint(shape, CGPointMake(x + 0.5, y + 0.5))) continue;
                // The expected pixel is the reference at (x - 2, y - 3). A source outside the
                // canvas means no shadow, 0.
                const int sx = x - 2, sy = y - 3;
                const bool inside = sx >= 0 && sy >= 0 && sx < int(w) && sy < int(h);
                const uint32_t expected = inside ? reference->pixel(size_t(sx), size_t(sy)) : 0;
                ASSERT_EQ(drawn->image()->pixel(size_t(x), size_t(y)), expected)
                    << "x " << x << " y " << y << " shape at " << shape.origin.x;
            }
    }
}

TEST(Gradients, ShadingsAreEvaluatedThroughTheirCallback)
{
    CGFunctionCallbacks callbacks;
    // Maps t to red t, green 0, blue 1 - t, alpha 1. So red alone gives t, and blue must equal 1 -
    // red.
    callbacks.evaluate = [](void*, const CGFloat* in, CGFloat* out) {
        out[0] = in[0], out[1] = 0, out[2] = 1 - in[0], out[3] = 1;
    };
    CGFloat domain[] = {0, 1};
    // One input over the domain 0..1, four outputs, and no range.
    auto function = CGFunctionCreate(nullptr, 1, domain, 4, nullptr, &callbacks);
    ASSERT_TRUE(function);
    struct Case {
        Ref<CGShading> shading;
        size_t x, y;
        CGFloat red;
    } cases[] = {
        {CGShadingCreateAxial(CGColorSpace::genericRGB(), {0, 0}, {100, 0}, function, true, true), 25, 5, 0.25},
        {CGShadingCreateAxial(CGColorSpace::genericRGB(), {0, 0}, {100, 0}, function, true, true), 75, 5, 0.75},
        {CGShadingCreateRadial(CGColorSpace::genericRGB(), {50, 50}, 0, {50, 50}, 50, function, true, true), 50, 30,
         0.4},
    };
    for (const Case& c : cases) {
        auto ctx = canvas(100, 100);
        CGContextDrawShading(ctx.get(), c.shading);
        Pixel p = at(ctx->image(), c.x, c.y);
        EXPECT_NEAR(p.r, c.red, 0.02);
        EXPECT_NEAR(p.b, 1 - c.red, 0.02);
        EXPECT_EQ(p.a, 1);
    }
    // Without extension nothing is drawn beyond the ends.
    auto ctx = canvas(100, 10);
    // With both extends false and a null colour space, x 10 lies before the start at 20 and stays
    // transparent, while x 50 is painted opaque.
    CGContextDrawShading(ctx.get(), CGShadingCreateAxial(nullptr, {20, 0}, {80, 0}, function, false, false));
    EXPECT_EQ(alphaAt(ctx->image(), 10, 5), 0);
    EXPECT_EQ(alphaAt(ctx->image(), 50, 5), 255);
}

TEST(Images, PNGRoundTripKeepsPixels)
{
    auto ctx = canvas(4, 3);
    ctx->setFillColor({1, 0, 0, 1});
    ctx->fillRect(CGRectMake(0, 0, 2, 1));
    // The second colour has half alpha, so the round trip has to undo and redo premultiplication.
    ctx->setFillColor({0, 0.5, 1, 0.5});
    ctx->fillRect(CGRectMake(2, 1, 2, 2));
    ctx->flush();
    auto png = ctx->image()->PNGRepresentation();
    ASSERT_TRUE(png);
    auto back = CGImage::createWithPNGData(png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), 4u);
    ASSERT_EQ(back->height(), 3u);
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < 4; ++x) {
            Pixel a = at(ctx->image(), x, y), b = at(back, x, y);
            // Colour channels may differ by up to 1.5/255 from rounding through PNG. Alpha must
            // match exactly.
            EXPECT_NEAR(a.r, b.r, 1.5 / 255);
            EXPECT_NEAR(a.g, b.g, 1.5 / 255);
            EXPECT_NEAR(a.b, b.b, 1.5 / 255);
            EXPECT_EQ(a.a, b.a);
        }
    // Bytes that are not a PNG give null.
    EXPECT_FALSE(CGImage::createWithPNGData(NSData::dataWithBytes("not a png", 9)));
}

TEST(Images, BitmapContextsAreYUpAndDrawIntoTheCallersMemory)
{
    // A 4x2 buffer of 32-bit pixels, so the 16 bytes per row passed below hold exactly four
    // pixels.
    std::vector<uint32_t> pixels(4 * 2, 0);
    auto ctx = CGBitmapContextCreate(pixels.data(), 4, 2, 8, 16, CGColorSpaceCreateDeviceRGB(), 8194);
    ASSERT_TRUE(ctx);
    CGContextSetRGBFillColor(ctx.get(), 1, 0, 0, 1);
    CGContextFillRect(ctx.get(), CGRectMake(0, 0, 1, 1));
    ctx->flush();
    // The bitmap context is y-up. The rect at (0, 0) lands in the bottom row, which is memory row
    // 1, starting at index 4.
    EXPECT_EQ(pixels[4], 0xffff0000u);  // bottom-left pixel, second row in memory
    EXPECT_EQ(pixels[0], 0u);
    auto copy = CGBitmapContextCreateImage(ctx);
    ASSERT_TRUE(copy);
    // The image copy reads y-down, so the same pixel is at (0, 1).
    EXPECT_EQ(copy->pixel(0, 1), 0xffff0000u);
    // With null data and 0 bytes per row, bitmap info 1 is refused while 0x2002, the 8194 used
    // above, is accepted.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 2, 8, 0, CGColorSpaceCreateDeviceRGB(), 1));
    EXPECT_TRUE(CGBitmapContextCreate(nullptr, 4, 2, 8, 0, CGColorSpaceCreateDeviceRGB(), 0x2002));
}

TEST(Clipping, EachRestoreBringsBackTheClipItsLevelHad)
{
    auto ctx = canvas(10, 1);
    int step = 0;
    // Paints the row in a colour of its own and shows where the paint reached.
    auto paint = [&] {
        // Each call paints with a new blue level, step / 10. Only pixels reached in that call
        // match within 0.01, and they show as '#'.
        CGFloat blue = ++step / 10.0;
        ctx->setFillColor({0, 0, blue, 1});
        ctx->fillRect(CGRectMake(0, 0, 10, 1));
        ctx->flush();
        std::string reached;
        for (size_t x = 0; x < 10; ++x) reached += std::abs(at(ctx->image(), x, 0).b - blue) < 0.01 ? '#' : '.';
        return reached;
    };
    CGPathElements right;
    right.moveTo({7, 0});
    right.lineTo({9, 0});
    right.lineTo({9, 1});
    right.lineTo({7, 1});
    right.close();

    ctx->saveGState();
    // Clip to x 0..6 at the first saved level.
    ctx->clipToRect(CGRectMake(0, 0, 6, 1));
    EXPECT_EQ(paint(), "######....");
    ctx->saveGState();  // a level that leaves the clip alone at first
    ctx->saveGState();
    // The nested clip intersects with 0..6, leaving 2..4.
    ctx->clipToRect(CGRectMake(2, 0, 2, 1));
    EXPECT_EQ(paint(), "..##......");
    // Restoring goes back to the level saved at the second save, which still had the 0..6 clip.
    ctx->restoreGState();
    EXPECT_EQ(paint(), "######....");
    // replaceClip discards the current clip instead of intersecting with it. That is why 7..9,
    // outside the earlier 0..6, gets painted.
    ctx->replaceClip(right, CGPathFillRule::NonZero);
    EXPECT_EQ(paint(), ".......##.");
    // Restore undoes the replaced clip too, back to 0..6.
    ctx->restoreGState();
    EXPECT_EQ(paint(), "######....");
    // The outermost restore returns to no clip, and the whole row is painted.
    ctx->restoreGState();
    EXPECT_EQ(paint(), "##########");
}

TEST(Recording, LogsOperationsWithTheirState)
{
    auto rec = CGRecordingContext::create({100, 100});
    rec->translateCTM(10, 20);
    rec->saveGState();
    rec->setFillColor({1, 0, 0, 1});
    rec->setShadow({0, -1}, 2, {0, 0, 0, 0.5});
    rec->fillRect(CGRectMake(0, 0, 5, 5));
    rec->restoreGState();
    rec->clipToRect(CGRectMake(1, 1, 2, 2));
    // Only the fill and the clip are logged. The translate, the state setters, and save and
    // restore are not operations.
    ASSERT_EQ(rec->operations().size(), 2u);
    const auto& fill = rec->operations()[0];
    EXPECT_EQ(fill.kind, CGRecordedOperation::Kind::Fill);
    // Each entry keeps the state in force when it ran. The path bounds stay in user space, (0, 0,
    // 5, 5), not translated.
    EXPECT_EQ(fill.ctm, CGAffineTransformMakeTranslation(10, 20));
    EXPECT_EQ(fill.paint.color, (CGRGBA{1, 0, 0, 1}));
    EXPECT_TRUE(fill.shadow.enabled);
    EXPECT_EQ(fill.path.bounds(), CGRectMake(0, 0, 5, 5));
    EXPECT_EQ(rec->operations()[1].kind, CGRecordedOperation::Kind::Clip);
    // The clip follows restoreGState, so the shadow set inside the saved level is no longer on for
    // it.
    EXPECT_FALSE(rec->operations()[1].shadow.enabled);  // restored
}
