// The drawing context under hostile geometry: a run of state changes and
// drawing operations, each number possibly huge, infinite or not a number
// (widths, coordinates, transforms, dashes, radii, shadows, glyph sizes).
// Whatever was drawn, the context is left drawing: once the state is
// restored, a fill of the whole device shows.
#include <vector>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGFont.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"

namespace {

// The target image is kWidth by kHeight pixels, and kMostOperations caps each run at 48 operations
// however long the input is.
constexpr size_t kWidth = 48, kHeight = 32;
constexpr int kMostOperations = 48;

// Made once in LLVMFuzzerInitialize and shared by every run: the image feeds the image, mask and
// fill-paint operations, and the font feeds the glyph operation.
Ref<CGImage> g_picture;
Ref<CGFont> g_font;

// Takes two numbers from the input, x first and then y, so a point always uses the next two values
// in that order.
CGPoint pointOf(Fuzz::Bytes& in)
{
    const double x = in.number();
    return {x, in.number()};
}

// Uses four numbers: origin x and y, then width and height. The size may be negative, zero,
// infinite or not a number, just as Bytes::number gives it.
CGRect rectOf(Fuzz::Bytes& in)
{
    const CGPoint origin = pointOf(in);
    const CGPoint size = pointOf(in);
    return {origin, {size.x, size.y}};
}

// Takes six numbers in the order a, b, c, d, tx, ty; the comma operator fixes that order. The
// matrix may be singular or hold values that are not finite.
CGAffineTransform transformOf(Fuzz::Bytes& in)
{
    CGAffineTransform t;
    t.a = in.number(), t.b = in.number(), t.c = in.number(), t.d = in.number();
    t.tx = in.number(), t.ty = in.number();
    return t;
}

// Four bytes, scaled to 0–1 and read left to right into the braced list. For example, byte 255
// gives 1.0 and byte 0 gives 0.
CGRGBA colourOf(Fuzz::Bytes& in)
{
    return {in.byte() / 255.0, in.byte() / 255.0, in.byte() / 255.0, in.byte() / 255.0};
}

// Has 0 to 11 elements (byte % 12), each one picked by another byte. A path can therefore begin
// with a lineTo, curveTo or close that has no moveTo before it, and it can be empty.
CGPathElements pathOf(Fuzz::Bytes& in)
{
    CGPathElements path;
    const int count = in.byte() % 12;
    for (int i = 0; i < count; ++i) {
        switch (in.byte() % 4) {
        case 0: path.moveTo(pointOf(in)); break;
        case 1: path.lineTo(pointOf(in)); break;
        case 2: {
            // Both control points are read into locals before the call, so they always take their
            // input before the endpoint read inside the call.
            const CGPoint c1 = pointOf(in), c2 = pointOf(in);
            path.curveTo(c1, c2, pointOf(in));
            break;
        }
        case 3: path.close(); break;
        }
    }
    return path;
}

// Holds one to three stops. Each stop reads its location (any number, including ones outside 0–1
// or NaN) and then its colour.
std::vector<CGGradientStop> stopsOf(Fuzz::Bytes& in)
{
    std::vector<CGGradientStop> stops(1 + in.byte() % 3);
    for (auto& s : stops) {
        s.location = in.number();
        s.color = colourOf(in);
    }
    return stops;
}

// Reads one selector byte, then whatever values the chosen operation needs. If the input runs out
// partway through, the remaining reads come back as zeros.
void drawOne(CGCairoContext& c, Fuzz::Bytes& in)
{
    // Every selector byte lands on one of the 32 cases; for example, 33 lands on case 1 and 64 on
    // case 0.
    switch (in.byte() % 32) {
    case 0: c.saveGState(); break;
    case 1:
        // Never past the level the run began at, which holds the device's
        // own state for the check.
        if (c.gstateDepth() > 1) c.restoreGState();
        break;
    case 2: c.concatCTM(transformOf(in)); break;
    case 3: {
        const CGPoint p = pointOf(in);
        c.translateCTM(p.x, p.y);
        break;
    }
    case 4: {
        const CGPoint p = pointOf(in);
        c.scaleCTM(p.x, p.y);
        break;
    }
    case 5: c.rotateCTM(in.number()); break;
    case 6: c.setLineWidth(in.number()); break;
    // The byte is first read as signed, so bytes above 127 give remainders from -3 to 0. For
    // example, 255 becomes -1 and 130 becomes -2, so cap values outside the enumeration are passed
    // too.
    case 7: c.setLineCap(CGLineCap(int8_t(in.byte()) % 4)); break;
    case 8: c.setLineJoin(CGLineJoin(int8_t(in.byte()) % 4)); break;
    case 9: c.setMiterLimit(in.number()); break;
    case 10: {
        const CGFloat phase = in.number();
        // The phase is read first, then zero to five dash lengths, each of which may be any
        // number. A zero count passes an empty array.
        std::vector<CGFloat> dash(in.byte() % 6);
        for (auto& d : dash) d = in.number();
        c.setLineDash(phase, dash.data(), dash.size());
        break;
    }
    case 11: {
        const CGPoint offset = pointOf(in);
        const CGFloat blur = in.number();
        // The colour is the only read made inside the call, so the offset, blur and colour always
        // come from the input in that order.
        c.setShadow({offset.x, offset.y}, blur, colourOf(in));
        break;
    }
    case 12: c.clearShadow(); break;
    case 13: c.setAlpha(in.number()); break;
    case 14: c.setCompositingOperation(NSCompositingOperation(in.byte() % 14)); break;
    case 15: c.setShouldAntialias(in.byte() & 1); break;
    case 16: c.fillRect(rectOf(in)); break;
    case 17: c.strokeRect(rectOf(in)); break;
    case 18: c.fillPath(pathOf(in), in.byte() & 1 ? CGPathFillRule::EvenOdd : CGPathFillRule::NonZero); break;
    case 19: c.strokePath(pathOf(in)); break;
    case 20: c.clipToRect(rectOf(in)); break;
    case 21: c.clipToPath(pathOf(in), CGPathFillRule::NonZero); break;
    case 22: {
        c.setBaseClip(rectOf(in));
        c.replaceClip(pathOf(in), CGPathFillRule::EvenOdd);
        break;
    }
    case 23: {
        const CGRect source = rectOf(in);
        const CGAffineTransform toUser = transformOf(in);
        c.drawImage(g_picture, source, toUser, in.number());
        break;
    }
    // Draws the shared image into an input rectangle, so any oddity in size or sign comes only
    // from the rectangle.
    case 24: c.drawImageInRect(rectOf(in), g_picture); break;
    case 25: {
        auto stops = stopsOf(in);
        const CGPoint start = pointOf(in), end = pointOf(in);
        c.drawLinearGradient(stops, start, end, in.byte() % 4);
        break;
    }
    case 26: {
        auto stops = stopsOf(in);
        const CGPoint a = pointOf(in);
        const CGFloat ra = in.number();
        const CGPoint b = pointOf(in);
        c.drawRadialGradient(stops, a, ra, b, in.number(), in.byte() % 4);
        break;
    }
    case 27: {
        // Holds one to four colour samples, read before the start and end points.
        std::vector<CGRGBA> samples(1 + in.byte() % 4);
        for (auto& s : samples) s = colourOf(in);
        const CGPoint start = pointOf(in), end = pointOf(in);
        c.drawLinearSamples(samples, start, end, in.byte() % 4);
        break;
    }
    case 28: {
        const CGFloat size = in.number();
        const size_t n = 1 + in.byte() % 3;
        std::vector<uint32_t> glyphs(n);
        std::vector<CGPoint> at(n);
        // The glyph ids are consecutive from 36 (36, 37, 38) and each sits at its own input point.
        // The same text is passed whatever the glyph count.
        for (size_t i = 0; i < n; ++i) glyphs[i] = 36 + i, at[i] = pointOf(in);
        c.showGlyphs(g_font, size, glyphs, at, u"ABC");
        break;
    }
    case 29: c.setInterpolationQuality(CGInterpolationQuality(in.byte() % 5)); break;
    case 30: c.clipToMask(rectOf(in), g_picture); break;
    // A fill paint that combines an input colour with the shared image.
    case 31: c.setFillPaint({colourOf(in), g_picture}); break;
    }
}

}

// Builds the 5×4 shared image by writing its pixels directly and then calling markDirty once after
// all the writes. It also silences logging and loads the font by name.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    g_picture = CGImage::create(5, 4);
    // Each row starts at y times bytesPerRow. The parity of x + y alternates the two pixel values
    // in a checkerboard: (0,0) gets the second value and (1,0) the first.
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 5; ++x)
            reinterpret_cast<uint32_t*>(g_picture->data() + y * g_picture->bytesPerRow())[x] =
                (x + y) % 2 ? 0xff2040c0u : 0x80800000u;
    g_picture->markDirty();
    g_font = CGFont::fontWithName("Helvetica"_ns);
    return 0;
}

// Each run uses a fresh 48×32 context. It saves one base state, optionally flips y, applies the
// operations, unwinds every state, then fills the whole device and checks its four corners.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Fuzz::Bytes in(data, size);
        auto context = CGCairoContext::createForImage(CGImage::create(kWidth, kHeight));
        // After this save the operations start one level up. Case 1 of drawOne restores only while
        // the depth is above one, so the operations can never pop below the level this save began.
        context->saveGState();
        // The low bit of the first byte chooses a matrix that maps y to kHeight - y. For example,
        // y = 0 lands at 32.
        if (in.byte() & 1) context->setCTM({1, 0, 0, -1, 0, double(kHeight)});  // a view's y-up space
        // Stops after 48 operations or as soon as the input is used up, whichever comes first.
        for (int i = 0; i < kMostOperations && !in.empty(); ++i) drawOne(*context, in);
        while (context->gstateDepth() > 0) context->restoreGState();
        // Copy replaces pixels instead of blending. Whatever the operations drew, the corners
        // should then hold exactly the fill colour.
        context->setCompositingOperation(NSCompositingOperationCopy);
        context->setFillColor({1, 0, 0, 1});
        context->fillRect(CGRectMake(0, 0, kWidth, kHeight));
        // Flushes before reading pixels back from the image.
        context->flush();
        // Stepping by size minus one visits only 0 and 31 for y and 0 and 47 for x, that is, the
        // four corners.
        for (size_t y = 0; y < kHeight; y += kHeight - 1)
            for (size_t x = 0; x < kWidth; x += kWidth - 1)
                Fuzz::check(context->image()->pixel(x, y) == 0xffff0000u, "the context no longer draws");
    }
    // Drained only after the scope closes, once the context and its image have gone out of scope.
    NSAutoreleasePool::drain();
    return 0;
}
