// Layers' pictures: composed when a layer has more than contents to show,
// and their sampled copies, kept within a budget for all layers.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoreGraphics/CGCairoContext.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CARendererInternals.h"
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

void roundedRectPath(cairo_t* cr, const CGRect& r, double radius)
{
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setColour(cairo_t* cr, const Ref<CGColor>& colour, double alpha = 1)
{
    const CGRGBA c = colour->rgba();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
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

Picture pictureOf(CALayer& layer, const CALayerState& state)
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
    const CGRect b = layer.bounds();
    const int w = int(std::ceil(b.size.width)), h = int(std::ceil(b.size.height));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return {};
    LayerCache& cache = cacheOf(layer);
    if (!cache.composed || cache.generation != layer.displayGeneration()) {
        cache.generation = layer.displayGeneration();
        auto image = CGImage::create(size_t(w), size_t(h));
        cairo_t* cr = cairo_create(image->surface());
        // Layer coordinates (y up) onto the picture's pixels.
        cairo_translate(cr, -b.origin.x, h + b.origin.y);
        cairo_scale(cr, 1, -1);
        const double radius = layer.cornerRadius();
        if (auto bg = layer.backgroundColor()) {
            roundedRectPath(cr, b, radius);
            setColour(cr, bg);
            cairo_fill(cr);
        }
        cairo_save(cr);
        if (layer.masksToBounds()) {
            roundedRectPath(cr, b, radius);
            cairo_clip(cr);
        }
        if (layer.drawsContent()) {
            cairo_surface_flush(image->surface());
            if (auto context = CGCairoContext::createForImage(image)) {
                context->setCTM({1, 0, 0, -1, -b.origin.x, h + b.origin.y});
                layer.drawInContext(context.get());
            }
            cairo_surface_mark_dirty(image->surface());
        }
        if (auto contents = layer.contents(); contents && contents->width() > 0 && contents->height() > 0) {
            const CGRect c = layer.contentsRect();
            cairo_save(cr);
            cairo_translate(cr, c.origin.x, c.origin.y + c.size.height);
            cairo_scale(cr, c.size.width / double(contents->width()), -c.size.height / double(contents->height()));
            cairo_set_source_surface(cr, contents->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
        if (auto border = layer.borderColor(); border && layer.borderWidth() > 0) {
            const double bw = layer.borderWidth();
            roundedRectPath(cr, CGRectInset(b, bw / 2, bw / 2), std::max(0.0, radius - bw / 2));
            setColour(cr, border);
            cairo_set_line_width(cr, bw);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(image->surface());
        image->markDirty();
        cache.composed = image;
    }
    CGRect rect = state.bounds;
    if (!CGSizeEqualToSize(state.bounds.size, b.size)) rect.size = state.bounds.size;
    return {cache.composed, rect};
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
    const int shownW = int(std::ceil(picture.rect.size.width)), shownH = int(std::ceil(picture.rect.size.height));
    if (shownW > 0 && shownH > 0 && shownW * 4 < iw * 3 && shownH * 4 < ih * 3) {
        w = shownW;
        h = shownH;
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
    cairo_surface_t* surface = picture.image->surface();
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
