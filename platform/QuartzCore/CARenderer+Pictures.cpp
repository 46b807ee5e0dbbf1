// Layers' pictures: composed when a layer has more than contents to show,
// and their sampled copies, kept within a budget for all layers.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGImageSurface.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CARendererInternals.h"
#include "QuartzCore/Homographies.h"
#include "QuartzCore/PictureReduction.h"
#include "QuartzCore/PictureWarp.h"

using namespace RenderGeometry;

namespace {

constexpr int kBorder = PictureWarp::kBorder;

// What the kept copies may hold. A screen of a 1280 x 480 cover flow of
// 512 x 512 pictures draws from about 14 MB of copies (its edge shades at the
// window's size and some seven pictures at full size, each shared with its
// reflection): under 16 MB every frame made its copies again. One of
// 2560 x 1440 with 1024 x 1024 pictures needs 40 to 60 MB. 128 MB keeps that
// screen and some twenty pictures around it, or the smaller one's screen and
// a hundred around it, while a long browse holds no more.
constexpr size_t kKeptCopyBudget = size_t(128) << 20;

// A layer's picture is composed whole while it has at most this many
// pixels (64 MB) and sides of at most 16384; of a larger layer only the part
// the clip sees is composed, at the scale it is shown (at most one pixel a
// point), reduced when it is still larger than that.
constexpr double kLargestPicture = 16384;
constexpr double kWholePicturePixels = double(1 << 24);

CGPathElements roundedRect(const CGRect& r, double radius)
{
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    CGPathElements path;
    if (!(radius > 0)) {
        path.moveTo({x0, y0});
        path.lineTo({x1, y0});
        path.lineTo({x1, y1});
        path.lineTo({x0, y1});
        path.close();
        return path;
    }
    path.appendArc({x1 - radius, y0 + radius}, radius, radius, -M_PI / 2, M_PI / 2);
    path.appendArc({x1 - radius, y1 - radius}, radius, radius, 0, M_PI / 2);
    path.appendArc({x0 + radius, y1 - radius}, radius, radius, M_PI / 2, M_PI / 2);
    path.appendArc({x0 + radius, y0 + radius}, radius, radius, M_PI, M_PI / 2);
    path.close();
    return path;
}

// The part of a layer's bounds whose picture may reach the clip: the clip
// grown by the filter's reach, taken back to the layer's plane. The whole
// bounds when the eye's plane crosses the clip's view of them; none when the
// layer is seen edge on (as the warp draws nothing then).
CGRect visiblePart(const CGRect& bounds, const CATransform3D& m, const PixelBox& clip)
{
    const double toDevice[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
    double toLayer[3][3];
    if (!Homographies::invert(toDevice, toLayer, 1e-15)) return CGRectZero;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const double X : {clip.x0 - 2.0, clip.x1 + 2.0})
        for (const double Y : {clip.y0 - 2.0, clip.y1 + 2.0}) {
            // The divisor is 1 / w of the layer point: positive in front of
            // the eye.
            const double w = X * toLayer[0][2] + Y * toLayer[1][2] + toLayer[2][2];
            if (!(w > 0)) return bounds;
            const double x = (X * toLayer[0][0] + Y * toLayer[1][0] + toLayer[2][0]) / w;
            const double y = (X * toLayer[0][1] + Y * toLayer[1][1] + toLayer[2][1]) / w;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return bounds;
    return CGRectIntersection(bounds, CGRectMake(x0, y0, x1 - x0, y1 - y0));
}

// Device pixels a point of the rectangle takes at most; 0 when that cannot
// be told (part of it lies behind the eye).
double shownScale(const CGRect& r, const CATransform3D& m)
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const double x : {NSMinX(r), NSMaxX(r)})
        for (const double y : {NSMinY(r), NSMaxY(r)}) {
            const CAProjectedPoint p = CATransform3DProjectPoint(m, x, y);
            if (!(p.w > 0)) return 0;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    const double scale = std::max((x1 - x0) / r.size.width, (y1 - y0) / r.size.height);
    return std::isfinite(scale) ? scale : 0;
}

// A layer's background, drawing, contents and border in the part of its
// bounds given, at a scale, through the drawing context (which keeps any
// border width or corner within what the rasteriser takes).
Ref<CGImage> compose(CALayer& layer, const CGRect& part, double scale, size_t w, size_t h)
{
    auto image = CGImage::create(w, h);
    auto context = CGCairoContext::createForImage(image);
    if (!context) return nullptr;
    // Layer coordinates (y up) onto the picture's pixels, the part's bottom
    // edge on the picture's.
    context->setCTM({scale, 0, 0, -scale, -part.origin.x * scale, double(h) + part.origin.y * scale});
    const CGRect b = layer.bounds();
    const double radius = layer.cornerRadius();
    const CGPathElements outline = roundedRect(b, radius);
    if (auto background = layer.backgroundColor()) {
        context->setFillColor(background->rgba());
        context->fillPath(outline, CGPathFillRule::NonZero);
    }
    context->saveGState();
    if (layer.masksToBounds()) context->clipToPath(outline, CGPathFillRule::NonZero);
    if (layer.drawsContent()) {
        context->saveGState();
        layer.drawInContext(context.get());
        context->restoreGState();
    }
    if (auto contents = layer.contents(); contents && contents->width() > 0 && contents->height() > 0) {
        const CGRect c = layer.contentsRect();
        const double cw = double(contents->width()), ch = double(contents->height());
        context->drawImage(contents, CGRectMake(0, 0, cw, ch),
                           {c.size.width / cw, 0, 0, -c.size.height / ch, c.origin.x, c.origin.y + c.size.height}, 1);
    }
    context->restoreGState();
    if (auto border = layer.borderColor(); border && layer.borderWidth() > 0) {
        const double width = layer.borderWidth();
        if (width >= std::min(b.size.width, b.size.height)) {
            // It reaches across: the whole outline.
            context->setFillColor(border->rgba());
            context->fillPath(outline, CGPathFillRule::NonZero);
        } else {
            context->setStrokeColor(border->rgba());
            context->setLineWidth(width);
            context->strokePath(roundedRect(CGRectInset(b, width / 2, width / 2), std::max(0.0, radius - width / 2)));
        }
    }
    context->flush();
    image->markDirty();
    return image;
}

bool needsComposing(const CALayer& layer)
{
    return layer.backgroundColor() || (layer.borderColor() && layer.borderWidth() > 0) || layer.drawsContent() ||
           (layer.masksToBounds() && layer.contents());
}

// Shifts colours of premultiplied pixels: c' = clamp(c + offset x alpha).
// Every clamped value is at least 0, where adding a half and truncating is
// lround's rounding.
void applyOffsets(pixman_image_t* image, const double offsets[4])
{
    auto* data = pixman_image_get_data(image);
    const int w = pixman_image_get_width(image), h = pixman_image_get_height(image);
    const int stride = pixman_image_get_stride(image) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = data[y * stride + x];
            const double a = double(p >> 24);
            if (a == 0) continue;
            const double na = std::clamp(a + offsets[3] * a, 0.0, 255.0);
            const double keep = na / a;
            auto channel = [&](int shift, double offset) {
                const double c = double((p >> shift) & 0xff) * keep;
                return uint32_t(std::clamp(c + offset * na, 0.0, na) + 0.5);
            };
            p = (uint32_t(na + 0.5) << 24) | (channel(16, offsets[0]) << 16) | (channel(8, offsets[1]) << 8) |
                channel(0, offsets[2]);
        }
}

}

namespace CARendererInternals {

SampledCopyCache& keptCopies()
{
    static SampledCopyCache cache(kKeptCopyBudget);
    return cache;
}

Picture pictureOf(CALayer& layer, const CALayerState& state, const CATransform3D& layerToDevice, const PixelBox& clip)
{
    if (!needsComposing(layer)) {
        auto contents = layer.contents();
        if (!contents || contents->width() == 0 || contents->height() == 0) return {};
        CGRect rect = layer.contentsRect();
        rect.origin.x += state.bounds.origin.x - layer.bounds().origin.x;
        rect.origin.y += state.bounds.origin.y - layer.bounds().origin.y;
        if (!CGSizeEqualToSize(state.bounds.size, layer.bounds().size) && contents) {
            // An animated size: the contents follow the bounds' scale.
            const double sx = state.bounds.size.width / std::max(1e-9, layer.bounds().size.width);
            const double sy = state.bounds.size.height / std::max(1e-9, layer.bounds().size.height);
            rect = CGRectMake(state.bounds.origin.x + (rect.origin.x - state.bounds.origin.x) * sx,
                              state.bounds.origin.y + (rect.origin.y - state.bounds.origin.y) * sy,
                              rect.size.width * sx, rect.size.height * sy);
        }
        return {contents, rect};
    }
    const CGRect b = layer.bounds(), shown = state.bounds;
    if (!(b.size.width > 0) || !(b.size.height > 0)) return {};
    // While the size animates the picture made at the model's size is
    // stretched over the bounds shown.
    const double sx = shown.size.width / b.size.width, sy = shown.size.height / b.size.height;
    CGRect part = b;
    double scale = 1;
    if (b.size.width > kLargestPicture || b.size.height > kLargestPicture ||
        std::ceil(b.size.width) * std::ceil(b.size.height) > kWholePicturePixels) {
        const CGRect seen = visiblePart(shown, layerToDevice, clip);
        if (CGRectIsEmpty(seen) || !(sx > 0) || !(sy > 0)) return {};
        // On whole points, so that the picture's pixels stay put while the
        // layer scrolls.
        part = CGRectIntersection(CGRectIntegral(CGRectMake(b.origin.x + (seen.origin.x - shown.origin.x) / sx,
                                                            b.origin.y + (seen.origin.y - shown.origin.y) / sy,
                                                            seen.size.width / sx, seen.size.height / sy)),
                                  b);
        // Where the scale cannot be told (the layer reaches behind the eye),
        // a million pixels will do: most of it is seen foreshortened.
        const double shownPerPoint = shownScale(seen, layerToDevice) * std::max(sx, sy);
        const double pixels = shownPerPoint > 0 ? kWholePicturePixels : kWholePicturePixels / 16;
        scale =
            std::min({shownPerPoint > 0 ? shownPerPoint : 1.0, 1.0, kLargestPicture / part.size.width,
                      kLargestPicture / part.size.height, std::sqrt(pixels / (part.size.width * part.size.height))});
    }
    const double w = std::ceil(part.size.width * scale), h = std::ceil(part.size.height * scale);
    if (!(w >= 1 && w <= kLargestPicture && h >= 1 && h <= kLargestPicture)) return {};
    LayerCache& cache = cacheOf(layer);
    if (!cache.composed || cache.generation != layer.displayGeneration() || !(cache.composedPart == part) ||
        cache.composedScale != scale) {
        cache.generation = layer.displayGeneration();
        cache.composedPart = part;
        cache.composedScale = scale;
        cache.composed = compose(layer, part, scale, size_t(w), size_t(h));
    }
    if (part == b) return {cache.composed, shown};
    return {cache.composed, CGRectMake(shown.origin.x + (part.origin.x - b.origin.x) * sx,
                                       shown.origin.y + (part.origin.y - b.origin.y) * sy, part.size.width * sx,
                                       part.size.height * sy)};
}

// The picture's copy for sampling: a transparent border of kBorder pixels
// (pixman's projective sampling reads outside the picture at its edges),
// scaled down to the size shown when that is smaller, colours shifted.
std::shared_ptr<SampledCopy> sampledCopy(const Picture& picture, const double offsets[4])
{
    const int iw = int(picture.image->width()), ih = int(picture.image->height());
    int w = iw, h = ih;
    // Scaled down only when it is shown clearly smaller: a copy for each
    // size of an animated layer would cost more than it saves.
    // Compared as doubles: a shown size may be any number; the chosen one is
    // below the picture's own.
    const double shownW = std::ceil(picture.rect.size.width), shownH = std::ceil(picture.rect.size.height);
    if (shownW > 0 && shownH > 0 && shownW * 4 < iw * 3.0 && shownH * 4 < ih * 3.0) {
        w = int(shownW);
        h = int(shownH);
    }
    SampledCopyCache& kept = keptCopies();
    const CGImage* source = picture.image.get();
    if (auto found = kept.find(source, w, h, offsets)) return found;
    // A shifted copy starts from the plain one of its size when there is
    // one (a reflection beside its picture): resampling costs far more.
    const bool shifted = offsets[0] != 0 || offsets[1] != 0 || offsets[2] != 0 || offsets[3] != 0;
    auto copy = std::make_shared<SampledCopy>();
    copy->source = picture.image;
    copy->width = w;
    copy->height = h;
    std::copy(offsets, offsets + 4, copy->offsets);
    copy->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w + 2 * kBorder, h + 2 * kBorder, nullptr, 0);
    if (!copy->image) return nullptr;
    const double none[4] = {0, 0, 0, 0};
    const auto plain = shifted ? kept.find(source, w, h, none) : nullptr;
    cairo_surface_t* surface = CGImageSurface::of(*picture.image);
    cairo_surface_flush(surface);
    uint32_t* copyPixels = pixman_image_get_data(copy->image);
    const int copyStride = pixman_image_get_stride(copy->image) / 4;
    if (plain) {
        std::memcpy(copyPixels, pixman_image_get_data(plain->image), size_t(copyStride) * 4 * size_t(h + 2 * kBorder));
    } else if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        // Reduced by averaging each pixel's area, many times faster than
        // cairo's resampling filter for the same picture.
        PictureReduction::reduce(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)), iw, ih,
                                 cairo_image_surface_get_stride(surface) / 4,
                                 copyPixels + kBorder * copyStride + kBorder, w, h, copyStride);
    } else {
        cairo_surface_t* dst =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copyPixels), CAIRO_FORMAT_ARGB32,
                                                w + 2 * kBorder, h + 2 * kBorder, copyStride * 4);
        cairo_t* cr = cairo_create(dst);
        cairo_translate(cr, kBorder, kBorder);
        cairo_scale(cr, double(w) / iw, double(h) / ih);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), (w == iw && h == ih) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 0, 0, iw, ih);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(dst);
        cairo_surface_destroy(dst);
    }
    if (shifted) applyOffsets(copy->image, offsets);
    kept.keep(copy, source);
    return copy;
}

}  // namespace CARendererInternals
