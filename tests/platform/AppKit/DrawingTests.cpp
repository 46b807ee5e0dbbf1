/*
 * Pixel-level tests of colour, filling, focus rings, image drawing and caching, bitmap
 * representations, gradients, shadows, recording, patterns, clipping and named images. Most tests
 * draw through a Canvas, which makes a Cairo image context current and reads back pixels as
 * 0xAARRGGBB with premultiplied colour. Each Canvas saves graphics state on construction and
 * restores it on destruction, so canvases must end in the reverse order of their creation; the
 * block scopes in the image tests keep that order. Untouched pixels read 0.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSShadow.h"
#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "Foundation/NSException.h"

namespace {

// A pixel surface made current for one test: flipped (y down, like a
// flipped view at the window's origin) or unflipped (y up).
struct Canvas {
    // Kept public so tests can set clips and save or restore state directly on the Cairo context.
    Ref<CGCairoContext> port;
    Canvas(size_t w, size_t h, bool flipped)
    {
        port = CGCairoContext::createForImage(CGImage::create(w, h));
        // The matrix maps y to h - y, so y = 0 is the bottom row; with h = 10, a unit square at y
        // 0 fills device row 9.
        if (!flipped) port->setCTM({1, 0, 0, -1, 0, static_cast<CGFloat>(h)});
        // Saving before the current context is replaced lets the destructor's restore bring the
        // previous context back.
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, flipped));
    }
    ~Canvas() { NSGraphicsContext::restoreGraphicsState(); }
    uint32_t pixel(size_t x, size_t y) const
    {
        // Flushing first makes pending drawing land in the image before it is read.
        port->flush();
        return port->image()->pixel(x, y);
    }
};

// Alpha is in the top byte and blue in the low byte, matching how the gradient test splits pixels.
constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kWhite = 0xffffffff;

// 1 x 2 image: red over blue.
Ref<NSImage> redOverBlue()
{
    // The focused image is unflipped, so the fill at y 0 is the bottom (blue) row and the fill at
    // y 1 is the top (red) row.
    auto image = NSImage::initWithSize({1, 2});
    image->lockFocus();
    NSColor::blueColor()->set();
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    NSColor::redColor()->set();
    NSRectFill(NSMakeRect(0, 1, 1, 1));
    image->unlockFocus();
    return image;
}

}

TEST(Color, ComponentsStayAsGivenAndConvert)
{
    // The alpha of 5.0 is kept as given, not clamped, and float inputs come back exactly as the
    // widened floats.
    auto c = NSColor::colorWithCalibratedRed(0.1f, 0.7f, 0.3f, 5.0);
    CGFloat r, g, b, a;
    c->getRed(&r, &g, &b, &a);
    EXPECT_EQ(r, static_cast<double>(0.1f));
    EXPECT_EQ(g, static_cast<double>(0.7f));
    EXPECT_EQ(a, 5.0);
    auto white = c->colorUsingColorSpaceName(NSCalibratedWhiteColorSpace);
    // Conversion to white uses the luma weights 0.299, 0.587 and 0.114; here roughly 0.030 + 0.411
    // + 0.034 = 0.475.
    EXPECT_DOUBLE_EQ(white->whiteComponent(), 0.299 * r + 0.587 * g + 0.114 * b);
    auto back = NSColor::colorWithCalibratedWhite(0.25, 1)->colorUsingColorSpaceName(NSDeviceRGBColorSpace);
    EXPECT_EQ(back->redComponent(), 0.25);
    EXPECT_EQ(back->blueComponent(), 0.25);
    // Gray is not an RGB colour, so reading its red component raises; a pattern colour cannot be
    // converted at all and yields nil.
    EXPECT_THROW(NSColor::grayColor()->redComponent(), NSException);
    EXPECT_FALSE(NSColor::colorWithPatternImage(NSImage::initWithSize({1, 1}))
                     ->colorUsingColorSpaceName(NSCalibratedRGBColorSpace));

    // Blending red a quarter of the way toward blue gives red 1 × 0.75 = 0.75 and blue 0.25.
    auto mixed = NSColor::redColor()->blendedColorWithFraction(0.25, NSColor::blueColor());
    EXPECT_DOUBLE_EQ(mixed->redComponent(), 0.75);
    EXPECT_DOUBLE_EQ(mixed->blueComponent(), 0.25);
    // Highlighting black by 0.5 moves it halfway to white; shadowing white by 0.25 moves it a
    // quarter toward black, giving 0.75.
    EXPECT_DOUBLE_EQ(NSColor::blackColor()->highlightWithLevel(0.5)->redComponent(), 0.5);
    EXPECT_DOUBLE_EQ(NSColor::whiteColor()->shadowWithLevel(0.25)->greenComponent(), 0.75);
    EXPECT_EQ(NSColor::redColor()->colorWithAlphaComponent(0.5)->alphaComponent(), 0.5);

    CGFloat h, s, v;
    NSColor::colorWithCalibratedHue(2.0 / 3, 1, 1, 1)->getHue(&h, &s, &v, nullptr);
    EXPECT_NEAR(h, 2.0 / 3, 1e-12);
    EXPECT_EQ(NSColor::colorWithCalibratedHue(2.0 / 3, 1, 1, 1)->blueComponent(), 1);

    // Equality includes the colour space: calibrated red matches redColor, and device red does
    // not.
    EXPECT_TRUE(NSColor::redColor()->isEqual(NSColor::colorWithCalibratedRed(1, 0, 0, 1).get()));
    EXPECT_FALSE(NSColor::redColor()->isEqual(NSColor::colorWithDeviceRed(1, 0, 0, 1).get()));
    EXPECT_TRUE(NSColor::gridColor()->isEqual(NSColor::gridColor().get()));
    EXPECT_FALSE(NSColor::gridColor()->isEqual(NSColor::controlShadowColor().get()));
    EXPECT_EQ(NSColor::gridColor()->colorSpaceName()->UTF8String(), "NSNamedColorSpace");
    EXPECT_EQ(NSColor::selectedControlColor()->colorUsingColorSpaceName(NSCalibratedRGBColorSpace)->blueComponent(),
              1.0);
    // Converted to a CGColor, gray becomes four RGBA components with green 0.5.
    auto cg = NSColor::grayColor()->CGColor();
    ASSERT_EQ(CGColorGetNumberOfComponents(cg), 4u);
    EXPECT_EQ(CGColorGetComponents(cg)[1], 0.5);
}

TEST(Drawing, RectFillCopiesAndFrameRectStaysInside)
{
    Canvas canvas(10, 10, true);
    NSColor::whiteColor()->set();
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    NSColor::colorWithCalibratedRed(1, 0, 0, 0.5)->set();
    NSRectFill(NSMakeRect(0, 0, 2, 2));
    // Half-transparent red replaces the white instead of blending: alpha 0x80 with red
    // premultiplied to 0x80.
    EXPECT_EQ(canvas.pixel(0, 0), 0x80800000u);  // replaced, not blended
    NSColor::blueColor()->set();
    // The one-pixel frame lies inside the rectangle, on columns and rows 4 to 7, so (7, 5) is on
    // the edge and (8, 5) is outside it.
    NSFrameRect(NSMakeRect(4, 4, 4, 4));
    EXPECT_EQ(canvas.pixel(4, 4), kBlue);
    EXPECT_EQ(canvas.pixel(7, 5), kBlue);
    EXPECT_EQ(canvas.pixel(5, 5), kWhite);
    EXPECT_EQ(canvas.pixel(8, 5), kWhite);
}

TEST(Drawing, FocusRingOnlyDrawsAroundTheShape)
{
    Canvas canvas(20, 20, true);
    NSColor::whiteColor()->set();
    NSRectFill(NSMakeRect(0, 0, 20, 20));
    NSGraphicsContext::saveGraphicsState();
    // Inside the saved state the fill draws only a ring outside the shape, which reaches row 3 but
    // not row 0.
    NSSetFocusRingStyle(NSFocusRingOnly);
    NSColor::blackColor()->set();
    NSRectFill(NSMakeRect(5, 5, 10, 10));
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(canvas.pixel(10, 10), kWhite);  // the shape itself is not filled
    EXPECT_NE(canvas.pixel(10, 3), kWhite);   // the ring lies outside it
    EXPECT_EQ(canvas.pixel(10, 0), kWhite);
    // After the restore, fills are fills again.
    NSColor::blackColor()->set();
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(canvas.pixel(0, 0), 0xff000000u);
}

TEST(Images, AtAPointInAFlippedContextTheImageIsUpsideDown)
{
    auto image = redOverBlue();
    {
        Canvas canvas(1, 4, true);
        // In a flipped context, drawAtPoint puts the image on rows 1 and 2 upside down, blue above
        // red; drawInRect with respectFlipped true draws it upright.
        image->drawAtPoint({0, 1}, NSZeroRect, NSCompositingOperationSourceOver, 1);
        // Covers [1, 3] below the point, upside down.
        EXPECT_EQ(canvas.pixel(0, 1), kBlue);
        EXPECT_EQ(canvas.pixel(0, 2), kRed);
        EXPECT_EQ(canvas.pixel(0, 0), 0u);
        image->drawInRect(NSMakeRect(0, 1, 1, 2), NSZeroRect, NSCompositingOperationCopy, 1, true, nullptr);
        EXPECT_EQ(canvas.pixel(0, 1), kRed);
        EXPECT_EQ(canvas.pixel(0, 2), kBlue);
    }
    {
        Canvas canvas(1, 4, false);
        image->drawAtPoint({0, 1}, NSZeroRect, NSCompositingOperationSourceOver, 1);
        // Unflipped: y 1..3 up from the bottom are device rows 1 and 2, upright.
        EXPECT_EQ(canvas.pixel(0, 1), kRed);
        EXPECT_EQ(canvas.pixel(0, 2), kBlue);
    }
    {
        // Part of the image, at a fraction (clamped to 1).
        Canvas canvas(1, 1, false);
        // The source rect at y 1 is the image's top (red) pixel; a fraction of 1.001 is treated as
        // 1, so the result is opaque.
        image->drawAtPoint({0, 0}, NSMakeRect(0, 1, 1, 1), NSCompositingOperationSourceOver, 1.001);
        EXPECT_EQ(canvas.pixel(0, 0), kRed);
        // Copy at fraction 0.5 replaces the red with half-alpha blue, premultiplied to 0x80000080.
        image->drawAtPoint({0, 0}, NSMakeRect(0, 0, 1, 1), NSCompositingOperationCopy, 0.5);
        EXPECT_EQ(canvas.pixel(0, 0), 0x80000080u);  // premultiplied
    }
}

TEST(Images, CustomRepresentationsDrawAtTheSizeAsked)
{
    int calls = 0;
    auto image = NSImage::imageWithSize({2, 2}, false, [&](NSRect r) {
        ++calls;
        NSColor::redColor()->set();
        // The handler gets the 8 by 8 drawing rect, so its lower half is device rows 4 to 7 of the
        // unflipped canvas.
        NSRectFill(NSMakeRect(0, 0, r.size.width, r.size.height / 2));
        return true;
    });
    Canvas canvas(8, 8, false);
    image->drawInRect(NSMakeRect(0, 0, 8, 8), NSZeroRect, NSCompositingOperationSourceOver, 1);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(canvas.pixel(3, 7), kRed);  // bottom half
    EXPECT_EQ(canvas.pixel(3, 0), 0u);
}

// A handler runs when its image is first drawn at a pixel size; later
// drawings at that size show the kept rendering until the image is recached.
TEST(Images, AHandlersRenderingIsKeptPerPixelSizeUntilRecached)
{
    int calls = 0;
    Ref<NSColor> colour = NSColor::redColor();
    auto image = NSImage::imageWithSize({4, 4}, false, [&](NSRect r) {
        ++calls;
        colour->set();
        NSRectFill(r);
        return true;
    });
    // Each call draws into a new Canvas of the given side and reads its bottom-right pixel.
    auto drawnPixel = [&](size_t side) {
        Canvas canvas(side, side, false);
        image->drawInRect(NSMakeRect(0, 0, side, side), NSZeroRect, NSCompositingOperationSourceOver, 1);
        return canvas.pixel(side - 1, side - 1);
    };
    EXPECT_EQ(drawnPixel(8), kRed);
    EXPECT_EQ(drawnPixel(8), kRed);
    EXPECT_EQ(calls, 1);
    colour = NSColor::blueColor();
    // Three handler calls in total: the first 8-pixel drawing, the first 6-pixel drawing, and the
    // 8-pixel drawing after recache. The kept 8-pixel rendering ignores the colour change until
    // then.
    EXPECT_EQ(drawnPixel(8), kRed);   // kept
    EXPECT_EQ(drawnPixel(6), kBlue);  // another size is drawn anew
    image->recache();
    EXPECT_EQ(drawnPixel(8), kBlue);
    EXPECT_EQ(calls, 3);
}

TEST(Images, BitmapRepresentationsAndTheirContexts)
{
    for (NSInteger spp : {3, 4}) {
        // With no data planes the rep allocates its own storage, and bytesPerRow 0 lets it derive
        // 5 × spp with no padding, giving 15 or 20 bytes per row.
        auto rep = NSBitmapImageRep::initWithBitmapDataPlanes(nullptr, 5, 3, 8, spp, spp == 4, false,
                                                              NSCalibratedRGBColorSpace, 0, 0);
        ASSERT_TRUE(rep);
        EXPECT_EQ(rep->bitsPerPixel(), spp * 8);
        EXPECT_EQ(rep->bytesPerRow(), 5 * spp);
        EXPECT_EQ(rep->pixelsWide(), 5);
        auto ctx = NSGraphicsContext::graphicsContextWithBitmapImageRep(rep);
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(ctx);
        NSColor::redColor()->set();
        NSRectFill(NSMakeRect(0, 0, 1, 1));  // bottom-left
        NSGraphicsContext::restoreGraphicsState();
        ctx->flushGraphics();
        // Rows are stored top first, so the fill at the bottom row of three lands at row 2.
        const unsigned char* p = rep->bitmapData() + 2 * rep->bytesPerRow();
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        if (spp == 4) {
            EXPECT_EQ(p[3], 255);
        }
        auto png = rep->representationUsingType(NSBitmapImageFileTypePNG);
        auto back = NSBitmapImageRep::imageRepWithData(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->colorAtX(0, 2)->redComponent(), 1);
        // Pixel (1, 2) was never drawn, so it reads transparent when there is an alpha channel and
        // opaque without one.
        EXPECT_EQ(back->colorAtX(1, 2)->alphaComponent(), spp == 4 ? 0 : 1);
    }
    // 16 bits per sample is refused and yields nil.
    EXPECT_FALSE(
        NSBitmapImageRep::initWithBitmapDataPlanes(nullptr, 5, 3, 16, 4, true, false, NSCalibratedRGBColorSpace, 0, 0));
    // TIFF data of an image reads back as the same image.
    auto image = redOverBlue();
    auto again = NSImage::initWithData(image->TIFFRepresentation());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), NSMakeSize(1, 2));
}

TEST(Gradients, AnglesRunFromTheStartColour)
{
    auto gradient = NSGradient::initWithStartingColor(NSColor::redColor(), NSColor::blueColor());
    struct Case {
        CGFloat angle;
        size_t x, y;     // device pixel
        bool nearStart;  // mostly red
    } cases[] = {{0, 2, 50, true}, {0, 97, 50, false}, {90, 50, 97, true}, {90, 50, 2, false}, {180, 2, 50, false}};
    for (const Case& c : cases) {
        Canvas canvas(100, 100, false);
        gradient->drawInRect(NSMakeRect(0, 0, 100, 100), c.angle);
        uint32_t p = canvas.pixel(c.x, c.y);
        int red = (p >> 16) & 0xff, blue = p & 0xff;
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_EQ(red > 240, c.nearStart) << "angle " << c.angle;
        EXPECT_EQ(blue > 240, !c.nearStart) << "angle " << c.angle;
    }
    auto mid = gradient->interpolatedColorAtLocation(0.25);
    EXPECT_DOUBLE_EQ(mid->redComponent(), 0.75);
    // A location below 0 clamps to the start colour.
    EXPECT_EQ(gradient->interpolatedColorAtLocation(-1)->redComponent(), 1);
    auto three = NSGradient::initWithColorsAndLocations(
        {{NSColor::whiteColor(), 0.0}, {NSColor::blackColor(), 0.5f}, {NSColor::redColor(), 1.0}});
    ASSERT_EQ(three->numberOfColorStops(), 3);
    Ref<NSColor> color;
    CGFloat location;
    // Index 1 is the middle stop: black at 0.5, which the float 0.5f holds exactly.
    three->getColor(&color, &location, 1);
    EXPECT_EQ(location, 0.5);
    EXPECT_EQ(color->redComponent(), 0);
}

TEST(Shadows, NSShadowAppliesUntilRestore)
{
    for (bool flipped : {false, true}) {
        Canvas canvas(20, 20, flipped);
        NSGraphicsContext::saveGraphicsState();
        auto shadow = NSShadow::shadow();
        // The shadow falls one device row below the shape in both orientations: unflipped the rect
        // covers rows 11 to 14 and flipped rows 5 to 8, so the y offset does not flip with the
        // context.
        shadow->setShadowOffset({0, -1});
        shadow->setShadowColor(NSColor::redColor());
        shadow->set();
        NSColor::blueColor()->set();
        NSBezierPath::fillRect(NSMakeRect(5, 5, 4, 4));
        NSGraphicsContext::restoreGraphicsState();
        int bottom = flipped ? 8 : 14;
        EXPECT_EQ(canvas.pixel(6, static_cast<size_t>(bottom + 1)), kRed) << "flipped " << flipped;
        // After the restore the shadow is gone, so nothing appears below the second rect.
        NSBezierPath::fillRect(NSMakeRect(12, 5, 4, 4));
        EXPECT_EQ(canvas.pixel(13, static_cast<size_t>(bottom + 1)), 0u);
    }
}

TEST(Drawing, PathsReachTheRecordingContext)
{
    auto rec = CGRecordingContext::create({50, 50});
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, false));
    auto p = NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(0, 0, 10, 10));
    p->setLineWidth(0);
    CGFloat dash[] = {2, 1};
    p->setLineDash(dash, 2, 0.5);
    NSColor::greenColor()->setStroke();
    p->stroke();
    p->setClip();
    NSGraphicsContext::restoreGraphicsState();
    // The stroke and the clip are recorded in call order as two operations, with line width 0
    // kept, the dash lengths kept, green paint as RGBA and the path's own elements.
    ASSERT_EQ(rec->operations().size(), 2u);
    const auto& stroke = rec->operations()[0];
    EXPECT_EQ(stroke.kind, CGRecordedOperation::Kind::Stroke);
    EXPECT_EQ(stroke.strokeStyle.lineWidth, 0);
    EXPECT_EQ(stroke.strokeStyle.dash, (std::vector<CGFloat>{2, 1}));
    EXPECT_EQ(stroke.paint.color, (CGRGBA{0, 1, 0, 1}));
    EXPECT_EQ(stroke.path, p->elements());
    EXPECT_EQ(rec->operations()[1].kind, CGRecordedOperation::Kind::ReplaceClip);
}

TEST(Drawing, PatternColoursTileTheirImage)
{
    auto tile = NSImage::initWithSize({2, 1});
    tile->lockFocus();
    NSColor::redColor()->set();
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    NSColor::blueColor()->set();
    NSRectFill(NSMakeRect(1, 0, 1, 1));
    tile->unlockFocus();
    Canvas canvas(6, 1, true);
    NSColor::colorWithPatternImage(tile)->set();
    NSBezierPath::fillRect(NSMakeRect(0, 0, 6, 1));
    // The 2 by 1 tile repeats across the six pixels, red at even x and blue at odd x.
    for (size_t x = 0; x < 6; ++x) EXPECT_EQ(canvas.pixel(x, 0), x % 2 ? kBlue : kRed) << x;
}

TEST(Drawing, ClipsIntersectReplaceAndFollowMasks)
{
    Canvas canvas(10, 10, true);
    auto port = canvas.port;
    // The base clip limits all drawing to x below 8, even after later clips are replaced.
    port->setBaseClip(CGRectMake(0, 0, 8, 10));
    NSColor::redColor()->set();
    port->saveGState();
    NSBezierPath::clipRect(NSMakeRect(0, 0, 4, 4));
    // The two clips intersect to 2..4, so only (3, 3) of the tested pixels is filled.
    NSBezierPath::clipRect(NSMakeRect(2, 2, 4, 4));  // intersects
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    EXPECT_EQ(canvas.pixel(3, 3), kRed);
    EXPECT_EQ(canvas.pixel(1, 1), 0u);
    EXPECT_EQ(canvas.pixel(5, 5), 0u);
    // setClip replaces the clip, within the base clip.
    NSBezierPath::bezierPathWithRect(NSMakeRect(6, 6, 4, 4))->setClip();
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    EXPECT_EQ(canvas.pixel(7, 7), kRed);
    EXPECT_EQ(canvas.pixel(8, 8), 0u);
    port->restoreGState();

    // A mask image: only its opaque left half lets drawing through.
    auto mask = CGImage::create(2, 1);
    // Only the first pixel's four bytes are set to 0xff; the second keeps its initial contents,
    // and markDirty flags the change made through data().
    std::memcpy(mask->data(), "\xff\xff\xff\xff", 4);
    mask->markDirty();
    port->saveGState();
    // The 2-pixel mask is stretched over 10 pixels, so x 0 to 4 pass and x 5 to 9 do not.
    CGContextClipToMask(port.get(), CGRectMake(0, 0, 10, 1), mask);
    NSColor::blueColor()->set();
    NSRectFill(NSMakeRect(0, 0, 10, 1));
    port->restoreGState();
    EXPECT_EQ(canvas.pixel(2, 0), kBlue);
    EXPECT_EQ(canvas.pixel(7, 0), 0u);
}

TEST(Images, NamedImagesAreSharedAndPDFNamesFindPNGs)
{
    // A per-process folder keeps parallel runs apart and is removed at the end; the search
    // directory stays registered.
    auto dir = std::filesystem::temp_directory_path() / ("graphics-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto data = redOverBlue()->PNGRepresentation();
    ASSERT_TRUE(data->writeToFile(NSString::stringWithUTF8String((dir / "Handle.png").string()), true));
    NSImage::addImageSearchDirectory(dir.string());
    // Asking for the .pdf name finds the PNG file, and asking again returns the same object.
    auto a = NSImage::imageNamed("Handle.pdf"_ns);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), NSMakeSize(1, 2));
    EXPECT_EQ(NSImage::imageNamed("Handle.pdf"_ns), a);
    auto b = NSImage::imageNamed("Handle"_ns);
    ASSERT_TRUE(b);
    b->setSize({10, 20});
    // "Handle" resolves to the same shared image, so a size set on one lookup shows in the next.
    EXPECT_EQ(NSImage::imageNamed("Handle"_ns)->size(), NSMakeSize(10, 20));  // shared
    EXPECT_FALSE(NSImage::imageNamed("Missing"_ns));
    std::filesystem::remove_all(dir);
}

TEST(Images, LockFocusOnAFlippedImageDrawsFromTheTop)
{
    auto image = NSImage::initWithSize({1, 2});
    // With the image flipped, the focused context is flipped too, so y 0 is the top pixel, and
    // drawing into an unflipped canvas shows it on row 0.
    image->setFlipped(true);
    image->lockFocus();
    EXPECT_TRUE(NSGraphicsContext::currentContext()->isFlipped());
    NSColor::redColor()->set();
    NSRectFill(NSMakeRect(0, 0, 1, 1));  // the top pixel
    image->unlockFocus();
    Canvas canvas(1, 2, false);
    image->drawInRect(NSMakeRect(0, 0, 1, 2));
    EXPECT_EQ(canvas.pixel(0, 0), kRed);
    EXPECT_EQ(canvas.pixel(0, 1), 0u);
}
