// Geometry far beyond a device (huge or infinite widths and coordinates,
// transforms without inverse, patterns Cairo cannot step): drawing it covers
// what it reaches and leaves the context drawing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGCairoPath.h"
#include "CoreGraphics/CGFont.h"
#include "CoreGraphics/CGImageSurface.h"
#include "CoreGraphics/CGStrokeOutline.h"

namespace {

// Pixels as read back by pixel() hold alpha in the top byte, then red, green and blue. canvas()
// paints every pixel kBlue, so a pixel still kBlue is one that no stroke or fill reached.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Returns a w x h image context already painted opaque blue. This lets each test tell pixels it
// drew (kRed) from untouched ones.
Ref<CGCairoContext> canvas(size_t w, size_t h)
{
    auto ctx = CGCairoContext::createForImage(CGImage::create(w, h));
    ctx->setFillColor({0, 0, 1, 1});
    ctx->fillRect(CGRectMake(0, 0, CGFloat(w), CGFloat(h)));
    return ctx;
}

// Builds the closed outline of r: the origin, then the corner at maximum x, the far corner and the
// corner at maximum y, then back to the start with close().
CGPathElements rectPath(CGRect r)
{
    CGPathElements p;
    p.moveTo(r.origin);
    p.lineTo({NSMaxX(r), NSMinY(r)});
    p.lineTo({NSMaxX(r), NSMaxY(r)});
    p.lineTo({NSMinX(r), NSMaxY(r)});
    p.close();
    return p;
}

// An open two-point path. With a equal to b it has no length, and the outline test uses it as a
// dot.
CGPathElements line(CGPoint a, CGPoint b)
{
    CGPathElements p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

// Returns the largest absolute difference over the four 8-bit channels of two packed pixels. For
// example, 0xFF102030 against 0xFF102A30 differ only in the green byte, by 10, so the result is
// 10.
int channelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

}

// A border drawn inside a box is its outline inset by half the width: wider
// than the box, the outline turns inside out and the stroke covers it all.
TEST(HostileGeometry, StrokesWiderThanTheFixedPointRangeCoverWhatTheyReach)
{
    // The widths run from one merely wider than the 40-pixel box, through values around and far
    // past the range the test name refers to, up to infinity. Each width is tried with every join,
    // on a fresh canvas each time.
    for (CGFloat width : {100.0, 1e6, 1.6e7, 2e7, 3.3e7, 1e9, 1e18, 1e100, double(INFINITY)}) {
        for (CGLineJoin join : {kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel}) {
            auto ctx = canvas(40, 40);
            ctx->setStrokeColor({1, 0, 0, 1});
            CGStrokeStyle style;
            style.lineWidth = width;
            style.join = join;
            // An infinite width cannot be halved into a usable inset, so that case insets the box
            // by 1e9 instead. For width 100, half is 50 and the rectangle is CGRectMake(50, 50,
            // -60, -60): its outline lies turned inside out around the canvas.
            const CGFloat half = std::isfinite(width) ? width / 2 : 1e9;
            ctx->strokePath(rectPath(CGRectMake(half, half, 40 - 2 * half, 40 - 2 * half)), style);
            // The corners, the centre and an off-centre point must all be red. That holds only if
            // the stroke covered the whole 40 x 40 canvas.
            for (auto [x, y] : {std::pair{0, 0}, {20, 20}, {39, 39}, {5, 30}})
                EXPECT_EQ(ctx->image()->pixel(x, y), kRed)
                    << "width " << width << " join " << join << " at " << x << "," << y;
        }
    }
}

// The line y = x / 2 + 10 given by ends a billion pixels out, and a fill
// bounded by it: drawn where it crosses the device, at its own slope.
TEST(HostileGeometry, FarEndsDrawTheLineTheyDefine)
{
    // Both ends satisfy y = x / 2 + 10. For example, at x = -1e9 the line gives -5e8 + 10, which
    // is a's y.
    const CGPoint a{-1e9, -5e8 + 10}, b{1e9, 5e8 + 10};
    auto ctx = canvas(40, 40);
    ctx->setStrokeColor({1, 0, 0, 1});
    CGStrokeStyle style;
    style.lineWidth = 3;
    ctx->strokePath(line(a, b), style);
    // A width of 3 reaches 1.5 pixels either side of the line, measured across it. At slope 1/2, a
    // point 4 rows off lies 4 / sqrt(1.25), about 3.6 pixels, from the line, so rows +4 and -4
    // must stay blue while the row on the line turns red.
    for (int x : {0, 10, 20, 38}) {
        EXPECT_EQ(ctx->image()->pixel(x, x / 2 + 10), kRed) << x;
        EXPECT_EQ(ctx->image()->pixel(x, x / 2 + 14), kBlue) << x;
        EXPECT_EQ(ctx->image()->pixel(x, x / 2 + 6), kBlue) << x;
    }
    auto fill = canvas(40, 40);
    fill->setFillColor({1, 0, 0, 1});
    CGPathElements below = line(a, b);
    // Adds a third corner far down at x = 1e9 and closes back to a. At x = 0 the closing edge
    // passes near y = 5e11, so the filled triangle covers every canvas pixel with y greater than
    // the line's. That is why +2 rows must be red and -2 rows blue.
    below.lineTo({1e9, 1e12});
    below.close();
    fill->fillPath(below, CGPathFillRule::NonZero);
    for (int x : {0, 10, 20, 38}) {
        EXPECT_EQ(fill->image()->pixel(x, x / 2 + 12), kRed) << x;
        EXPECT_EQ(fill->image()->pixel(x, x / 2 + 8), kBlue) << x;
    }
}

// Each of these puts a Cairo context into its error state, in which it draws
// nothing ever again.
TEST(HostileGeometry, ValuesCairoRefusesLeaveTheContextDrawing)
{
    // Each case feeds the context one value that the comment above says Cairo refuses. The loop
    // then checks that a later plain fill still lands.
    struct Case {
        const char* name;
        void (*draw)(CGCairoContext&);
    } cases[] = {
        {"a flat transform", [](CGCairoContext& c) { c.scaleCTM(0, 0), c.fillRect(CGRectMake(0, 0, 9, 9)); }},
        {"a transform not finite",
         [](CGCairoContext& c) { c.translateCTM(NAN, 0), c.strokeRect(CGRectMake(0, 0, 9, 9)); }},
        {"a clip under a flat transform",
         [](CGCairoContext& c) {
             c.scaleCTM(1, 0), c.clipToRect({{0, 0}, {9, 9}});
         }},
        {"a negative dash",
         [](CGCairoContext& c) {
             const CGFloat dash[] = {4, -1};
             c.setLineDash(0, dash, 2), c.strokeRect(CGRectMake(2, 2, 9, 9));
         }},
        {"a dash of no length",
         [](CGCairoContext& c) {
             const CGFloat dash[] = {0, 0};
             c.setLineDash(0, dash, 2), c.strokeRect(CGRectMake(2, 2, 9, 9));
         }},
        {"an image through a flat transform",
         [](CGCairoContext& c) {
             // The transform has a, b, c and d all zero, with only a translation of (1, 1), so it
             // maps the whole image onto a point.
             c.drawImage(CGImage::create(4, 4), CGRectMake(0, 0, 4, 4), {0, 0, 0, 0, 1, 1}, 1);
         }},
        {"an image squashed to a sliver",
         [](CGCairoContext& c) {
             // Flips y about 20, then moves and rotates the CTM. The 5 x 4 picture is then drawn
             // into a rectangle only 1e-300 high, under that rotated, flipped matrix.
             c.setCTM({1, 0, 0, -1, 0, 20});
             c.translateCTM(2, 5);
             c.rotateCTM(0.5);
             auto picture = CGImage::create(5, 4);
             // Fills every byte of the four rows with 0xff, so the picture is opaque white and not
             // empty. markDirty() follows, as it does wherever pixels are written through data()
             // before the image is used.
             std::memset(picture->data(), 0xff, picture->bytesPerRow() * 4);
             picture->markDirty();
             c.drawImageInRect(CGRectMake(5, -1, 10, 1e-300), picture);
         }},
        {"a negative radius",
         [](CGCairoContext& c) {
             // The start circle has radius -1, while the end circle at the same centre has radius
             // 4.
             c.drawRadialGradient({{0, {1, 1, 1, 1}}}, {5, 5}, -1, {5, 5}, 4, 0);
         }},
        {"samples along an axis far beside the device",
         [](CGCairoContext& c) {
             // Moves the gradient axis 40000 pixels to the right of a device only 20 pixels wide.
             c.translateCTM(4e4, 2);
             c.drawLinearSamples({{1, 0, 0, 1}, {0, 1, 0, 1}}, {0, -20.5}, {0, 0}, 0);
         }},
        {"glyphs a million pixels high",
         [](CGCairoContext& c) {
             const uint32_t glyphs[] = {36};
             const CGPoint at[] = {{-2e5, 5e5}};
             c.showGlyphs(CGFont::fontWithName("Helvetica"_ns), 1e6, glyphs, at, u"A");
         }},
        {"glyphs too small for a font matrix",
         [](CGCairoContext& c) {
             const uint32_t glyphs[] = {36};
             const CGPoint at[] = {{5, 5}};
             c.showGlyphs(CGFont::fontWithName("Helvetica"_ns), 2.7e-300, glyphs, at, u"A");
         }},
        {"glyphs of size 0",
         [](CGCairoContext& c) {
             const uint32_t glyphs[] = {36};
             const CGPoint at[] = {{5, 5}};
             c.showGlyphs(CGFont::fontWithName("Helvetica"_ns), 0, glyphs, at, u"A");
         }},
    };
    // Each case runs between saveGState and restoreGState, so its transform, clip and dash are
    // dropped afterwards. The full red fill that follows must still reach the centre pixel; it
    // would not if the case had left the Cairo context in its error state.
    for (const Case& c : cases) {
        auto ctx = canvas(20, 20);
        ctx->saveGState();
        c.draw(*ctx);
        ctx->restoreGState();
        ctx->setFillColor({1, 0, 0, 1});
        ctx->fillRect(CGRectMake(0, 0, 20, 20));
        EXPECT_EQ(ctx->image()->pixel(10, 10), kRed) << c.name;
    }
}

// Where Cairo can stroke a path itself, the outline made in double
// precision covers the same pixels.
TEST(HostileGeometry, OutlinedStrokesMatchCairosOwn)
{
    CGPathElements zigzag;
    zigzag.moveTo({6, 8});
    zigzag.lineTo({30, 14});
    zigzag.lineTo({10, 26});  // a sharp turn
    zigzag.curveTo({20, 40}, {40, 30}, {52, 50});
    zigzag.lineTo({52, 50});  // a segment of no length
    zigzag.lineTo({20, 56});
    CGPathElements closed = rectPath(CGRectMake(12, 10, 36, 40));
    // A path of no length: with round or square caps it is drawn as a dot rather than as nothing.
    CGPathElements dot = line({30, 30}, {30, 30});
    // An empty dash means a solid stroke. phase and ctm default to 0 and the identity. The ninth
    // case uses a skewed, unevenly scaled CTM, so the pen is no longer round in device space.
    struct Case {
        const CGPathElements* path;
        CGFloat width;
        CGLineCap cap;
        CGLineJoin join;
        std::vector<CGFloat> dash;
        CGFloat phase = 0;
        CGAffineTransform ctm = CGAffineTransformIdentity;
    } cases[] = {
        {&zigzag, 6, kCGLineCapButt, kCGLineJoinMiter, {}},
        {&zigzag, 6, kCGLineCapRound, kCGLineJoinRound, {}},
        {&zigzag, 7, kCGLineCapSquare, kCGLineJoinBevel, {}},
        {&zigzag, 5, kCGLineCapButt, kCGLineJoinMiter, {9, 4}, 3},
        {&zigzag, 5, kCGLineCapRound, kCGLineJoinRound, {7}, -2},
        {&zigzag, 4, kCGLineCapSquare, kCGLineJoinMiter, {0, 6}},
        {&closed, 8, kCGLineCapButt, kCGLineJoinMiter, {}},
        {&closed, 8, kCGLineCapButt, kCGLineJoinRound, {20, 7}, 12},
        {&closed, 3, kCGLineCapButt, kCGLineJoinMiter, {}, 0, {2, 0.5, 0, 0.7, -10, 4}},
        {&dot, 10, kCGLineCapRound, kCGLineJoinMiter, {}},
        {&dot, 10, kCGLineCapSquare, kCGLineJoinMiter, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        CGStrokeStyle style;
        style.lineWidth = c.width;
        style.cap = c.cap;
        style.join = c.join;
        style.dash = c.dash;
        style.dashPhase = c.phase;
        auto cairoImage = CGImage::create(64, 64), ours = CGImage::create(64, 64);
        cairo_t* cr = cairo_create(CGImageSurface::of(*cairoImage));
        cairo_matrix_t m{c.ctm.a, c.ctm.b, c.ctm.c, c.ctm.d, c.ctm.tx, c.ctm.ty};
        cairo_set_matrix(cr, &m);
        cairo_set_line_width(cr, style.lineWidth);
        // These casts carry the enum values over unchanged. The comparison is therefore only
        // meaningful while CGLineCap and CGLineJoin number their members as Cairo's enums do.
        cairo_set_line_cap(cr, cairo_line_cap_t(style.cap));
        cairo_set_line_join(cr, cairo_line_join_t(style.join));
        // A dash count of 0, from an empty vector, makes cairo_set_dash turn dashing off.
        cairo_set_dash(cr, style.dash.data(), int(style.dash.size()), style.dashPhase);
        CGCairoSetPath(cr, c.path->elements);
        cairo_stroke(cr);
        cairo_destroy(cr);
        // This context keeps the identity matrix. CGStrokeOutline is given the CTM itself, plus a
        // clip of (-2, -2, 68, 68), a 2-pixel margin around the 64 x 64 image. Its outline must
        // therefore already be in device coordinates for the pixels to match.
        cr = cairo_create(CGImageSurface::of(*ours));
        CGCairoSetPath(cr, CGStrokeOutline(*c.path, style, c.ctm, CGRectMake(-2, -2, 68, 68)).elements);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairoImage->markDirty(), ours->markDirty();
        int differing = 0, worst = 0;
        for (size_t y = 0; y < 64; ++y)
            for (size_t x = 0; x < 64; ++x) {
                const int d = channelDistance(cairoImage->pixel(x, y), ours->pixel(x, y));
                // A pixel counts as differing when some channel is off by more than 40 of 255, so
                // small antialiasing differences pass. Up to 2 such pixels are allowed per case,
                // and worst is reported to help diagnose a failure.
                differing += d > 40;
                worst = std::max(worst, d);
            }
        EXPECT_LE(differing, 2) << "case " << n << ", worst " << worst;
    }
}
