#include "QuartzCore/CARenderer.h"

#include "QuartzCore/Homographies.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGShadowBlur.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/PictureReduction.h"
#include "QuartzCore/ProjectiveSpans.h"
#include "QuartzCore/SampledCopyCache.h"

namespace {

constexpr double kNearPlane = 1e-6;  // smallest divisor kept in front of the eye
constexpr int kBorder = 2;           // transparent pixels around each sampled copy
constexpr size_t kKeptStates = 64;   // sublayers from which their states' storage is kept

size_t g_drawn = 0;

struct PixelBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelBox intersect(const PixelBox& a, const PixelBox& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

struct Point2 {
    double x, y;
};

double signedArea(const CAProjectedPoint q[4])
{
    double a = 0;
    for (int i = 0; i < 4; ++i) a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return a / 2;
}

// A convex polygon of at most kMaxCorners corners, kept on the stack: every
// layer asks for one at every frame.
constexpr size_t kMaxCorners = 40;  // a rounded outline's 36, cut once
struct Polygon {
    Point2 points[kMaxCorners];
    size_t count = 0;
    Polygon() = default;
    Polygon(std::initializer_list<Point2> list)
    {
        for (const auto& p : list) push(p);
    }
    void push(Point2 p)
    {
        if (count < kMaxCorners) points[count++] = p;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Point2& operator[](size_t i) const { return points[i]; }
    const Point2* begin() const { return points; }
    const Point2* end() const { return points + count; }
};

// A layer-space polygon cut at the near plane and projected: the device
// polygon (convex when the input is) of the part in front of the eye.
Polygon projectClipped(const Polygon& layerPoly, const CATransform3D& m)
{
    struct H {
        double x, y, X, Y, W;
    };
    auto lift = [&](Point2 p) {
        return H{p.x, p.y, p.x * m.m11 + p.y * m.m21 + m.m41, p.x * m.m12 + p.y * m.m22 + m.m42,
                 p.x * m.m14 + p.y * m.m24 + m.m44};
    };
    H in[kMaxCorners];
    const size_t n = layerPoly.size();
    for (size_t i = 0; i < n; ++i) in[i] = lift(layerPoly[i]);
    Polygon out;
    for (size_t i = 0; i < n; ++i) {
        const H& a = in[i];
        const H& b = in[(i + 1) % n];
        const bool aIn = a.W > kNearPlane, bIn = b.W > kNearPlane;
        if (aIn) out.push({a.X / a.W, a.Y / a.W});
        if (aIn != bIn) {
            const double t = (kNearPlane - a.W) / (b.W - a.W);
            const double X = a.X + (b.X - a.X) * t, Y = a.Y + (b.Y - a.Y) * t;
            out.push({X / kNearPlane, Y / kNearPlane});
        }
    }
    return out;
}

PixelBox boxOf(const Polygon& poly, double grow, const PixelBox& clip)
{
    if (poly.empty()) return {0, 0, 0, 0};
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const auto& p : poly) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!(minX <= maxX) || !(minY <= maxY)) return {0, 0, 0, 0};
    return {int(std::floor(std::clamp(minX - grow, double(clip.x0), double(clip.x1)))),
            int(std::floor(std::clamp(minY - grow, double(clip.y0), double(clip.y1)))),
            int(std::ceil(std::clamp(maxX + grow, double(clip.x0), double(clip.x1)))),
            int(std::ceil(std::clamp(maxY + grow, double(clip.y0), double(clip.y1))))};
}

// Runs `each(y, x0, x1)` over the pixel centres inside a convex polygon.
template <class F> void forEachRun(const Polygon& poly, const PixelBox& within, F&& each)
{
    const size_t n = poly.size();
    if (n < 3) return;
    for (int y = within.y0; y < within.y1; ++y) {
        const double yc = y + 0.5;
        double left = INFINITY, right = -INFINITY;
        for (size_t i = 0; i < n; ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % n];
            if ((yc < a.y && yc < b.y) || (yc > a.y && yc > b.y) || a.y == b.y) continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!(left <= right)) continue;
        const int x0 = std::max(within.x0, int(std::ceil(std::max(left - 0.5, -1e9))));
        const int x1 = std::min(within.x1, int(std::floor(std::min(right - 0.5, 1e9))) + 1);
        if (x0 < x1) each(y, x0, x1);
    }
}

pixman_image_t* wrap(const Ref<CGImage>& image)
{
    cairo_surface_t* s = image->surface();
    cairo_surface_flush(s);
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, int(image->width()), int(image->height()),
                                    reinterpret_cast<uint32_t*>(image->data()), cairo_image_surface_get_stride(s));
}

// --- Pictures and their sampled copies ---

// What the kept copies may hold. A screen of a 1280 x 480 cover flow of
// 512 x 512 pictures draws from about 14 MB of copies (its edge shades at the
// window's size and some seven pictures at full size, each shared with its
// reflection): under 16 MB every frame made its copies again. One of
// 2560 x 1440 with 1024 x 1024 pictures needs 40 to 60 MB. 128 MB keeps that
// screen and some twenty pictures around it, or the smaller one's screen and
// a hundred around it, while a long browse holds no more.
constexpr size_t kKeptCopyBudget = size_t(128) << 20;

SampledCopyCache& keptCopies()
{
    static SampledCopyCache cache(kKeptCopyBudget);
    return cache;
}

// An axis-aligned box in three dimensions; empty while x0 > x1.
struct Box3 {
    double x0 = INFINITY, y0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, z1 = -INFINITY;
    bool empty() const { return !(x0 <= x1); }
    void add(double x, double y, double z)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        z0 = std::min(z0, z);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        z1 = std::max(z1, z);
    }
    void add(const Box3& b)
    {
        if (b.empty()) return;
        add(b.x0, b.y0, b.z0);
        add(b.x1, b.y1, b.z1);
    }
    void add(const CGRect& r)
    {
        add(NSMinX(r), NSMinY(r), 0);
        add(NSMaxX(r), NSMaxY(r), 0);
    }
};

// The box of a box's corners through a transform, divided by w: it holds
// the image of the whole box while every corner is in front of the eye (the
// image of a convex set then lies within its corners' hull). False when one
// is not, or a value is not finite.
bool mapBox(const Box3& b, const CATransform3D& m, Box3& out)
{
    out = Box3();
    if (b.empty()) return true;
    for (int i = 0; i < 8; ++i) {
        const double x = i & 1 ? b.x1 : b.x0, y = i & 2 ? b.y1 : b.y0, z = i & 4 ? b.z1 : b.z0;
        const double w = x * m.m14 + y * m.m24 + z * m.m34 + m.m44;
        if (!(w > kNearPlane)) return false;
        out.add((x * m.m11 + y * m.m21 + z * m.m31 + m.m41) / w, (x * m.m12 + y * m.m22 + z * m.m32 + m.m42) / w,
                (x * m.m13 + y * m.m23 + z * m.m33 + m.m43) / w);
    }
    return std::isfinite(out.x0) && std::isfinite(out.x1) && std::isfinite(out.y0) && std::isfinite(out.y1) &&
           std::isfinite(out.z0) && std::isfinite(out.z1);
}

struct LayerCache {
    uint64_t generation = ~uint64_t(0);
    Ref<CGImage> composed;  // the layer's picture when it is composed
    // Room for the sublayers' states and drawing order while drawing them.
    std::vector<CALayerState> sublayerStates;
    std::vector<size_t> sublayerOrder;
    // What the sublayers and theirs draw, in the layer's sublayer space;
    // unknown (not `bounded`) with an animation, shadow or replicator below.
    Box3 sublayerBound;
    bool bounded = false;
};

LayerCache& cacheOf(CALayer& layer)
{
    auto& slot = layer.rendererCache();
    if (!slot) slot = std::make_shared<LayerCache>();
    return *static_cast<LayerCache*>(slot.get());
}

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

// What a layer shows of its own, and the layer rectangle it fills.
struct Picture {
    Ref<CGImage> image;
    CGRect rect = CGRectZero;
};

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

// A sampled copy warped onto the device: only device pixels whose centres
// lie within one copy pixel of the picture (the picture grown by one pixel,
// where bilinear filtering fades its edges out) are sampled, so every sample
// falls on the copy. Pictures under perspective are drawn along the rows of
// that polygon by the renderer's own loop, which is several times faster than
// pixman's general projective fetch; the rest take pixman's affine paths.
class Warp {
public:
    // `reveal`: the part of the picture from its left edge shown (0 to 1).
    Warp(const SampledCopy& copy, const CGRect& rect, const CATransform3D& m, const PixelBox& clip, double reveal)
        : m_copy(copy)
    {
        const double w = copy.width, h = copy.height;
        const double sx = rect.size.width / w, sy = rect.size.height / h;
        // Copy pixels (p, q) to layer points: x = rect.x + (p - B) sx,
        // y = rect.maxY - (q - B) sy; then the layer's plane to the device.
        const double a[3][3] = {{sx, 0, 0},
                                {0, -sy, 0},
                                {rect.origin.x - kBorder * sx, rect.origin.y + rect.size.height + kBorder * sy, 1}};
        const double n[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
        double copyToDevice[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                copyToDevice[i][j] = 0;
                for (int k = 0; k < 3; ++k) copyToDevice[i][j] += a[i][k] * n[k][j];
            }
        // The grown picture in layer space, cut at the eye's plane.
        const double right = -1 + (w + 2) * std::clamp(reveal, 0.0, 1.0);
        const double us[4] = {-1, right, right, -1}, vs[4] = {-1, -1, h + 1, h + 1};
        Polygon layerPoly;
        for (int i = 0; i < 4; ++i) {
            const double p = us[i] + kBorder, q = vs[i] + kBorder;
            layerPoly.push({a[0][0] * p + a[1][0] * q + a[2][0], a[0][1] * p + a[1][1] * q + a[2][1]});
        }
        m_poly = projectClipped(layerPoly, m);
        m_box = boxOf(m_poly, 0, clip);
        if (m_poly.size() < 3 || m_box.empty()) return;
        double inv[3][3];
        if (!Homographies::invert(copyToDevice, inv, 1e-15)) return;
        // Without perspective the divisor is constant: with it at 1, pixman
        // takes its affine paths, which read outside the copy as transparent,
        // so the whole box goes in one call; an unscaled, unturned picture
        // at whole pixels is copied without filtering.
        const double w0 = inv[2][2];
        if (std::fabs(inv[0][2]) <= 1e-12 * std::fabs(w0) && std::fabs(inv[1][2]) <= 1e-12 * std::fabs(w0) && w0 != 0) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) inv[i][j] /= w0;
            inv[0][2] = inv[1][2] = 0;
            inv[2][2] = 1;
            m_affine = std::fabs(inv[2][0]) < 30000 && std::fabs(inv[2][1]) < 30000;
            const bool unit = std::fabs(inv[0][0] - 1) < 1e-9 && std::fabs(inv[1][1] - 1) < 1e-9 &&
                              std::fabs(inv[0][1]) < 1e-9 && std::fabs(inv[1][0]) < 1e-9;
            m_shiftX = int(std::lround(inv[2][0]));
            m_shiftY = int(std::lround(inv[2][1]));
            m_shift =
                m_affine && unit && std::fabs(inv[2][0] - m_shiftX) < 1e-6 && std::fabs(inv[2][1] - m_shiftY) < 1e-6;
        }
        if (m_affine) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m_transform.matrix[i][j] = pixman_double_to_fixed(inv[j][i]);
            m_valid = true;
            return;
        }
        // Beyond pixman's affine paths the picture is drawn along the
        // polygon's rows by the renderer's own projective loop.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m_inverse[i][j] = inv[i][j];
        m_valid =
            std::isfinite(m_inverse[0][0] + m_inverse[0][1] + m_inverse[0][2] + m_inverse[1][0] + m_inverse[1][1] +
                          m_inverse[1][2] + m_inverse[2][0] + m_inverse[2][1] + m_inverse[2][2]);
    }

    bool valid() const { return m_valid; }
    const PixelBox& box() const { return m_box; }

    // Composites onto the target within the box, `offset` pixels further on,
    // scaled by an opacity.
    void composite(pixman_op_t op, pixman_image_t* target, const PixelBox& within, double opacity = 1, int offsetX = 0,
                   int offsetY = 0) const
    {
        const PixelBox box = intersect(within, m_box);
        if (box.empty()) return;
        if (!m_affine) {
            const ProjectiveSpans::Picture picture{
                pixman_image_get_data(m_copy.image), pixman_image_get_width(m_copy.image),
                pixman_image_get_height(m_copy.image), pixman_image_get_stride(m_copy.image) / 4};
            uint32_t* pixels = pixman_image_get_data(target);
            const int stride = pixman_image_get_stride(target) / 4;
            const auto blend = op == PIXMAN_OP_SRC ? ProjectiveSpans::Blend::Copy : ProjectiveSpans::Blend::Over;
            const auto alpha = unsigned(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
            forEachRun(m_poly, box, [&](int y, int x0, int x1) {
                ProjectiveSpans::fill(pixels + (y - offsetY) * stride - offsetX, y, x0, x1, picture, m_inverse, blend,
                                      alpha);
            });
            return;
        }
        pixman_image_t* mask = nullptr;
        if (opacity < 1) {
            const pixman_color_t alpha{0, 0, 0, uint16_t(std::lround(std::max(0.0, opacity) * 0xffff))};
            mask = pixman_image_create_solid_fill(&alpha);
        }
        pixman_image_set_repeat(m_copy.image, PIXMAN_REPEAT_NONE);
        if (m_shift) {
            pixman_image_set_transform(m_copy.image, nullptr);
            pixman_image_set_filter(m_copy.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
            // Only the copy's own pixels: its transparent border adds nothing.
            const PixelBox picture{kBorder - m_shiftX, kBorder - m_shiftY, kBorder - m_shiftX + m_copy.width,
                                   kBorder - m_shiftY + m_copy.height};
            const PixelBox b = intersect(box, picture);
            if (!b.empty())
                pixman_image_composite32(op, m_copy.image, mask, target, b.x0 + m_shiftX, b.y0 + m_shiftY, 0, 0,
                                         b.x0 - offsetX, b.y0 - offsetY, b.x1 - b.x0, b.y1 - b.y0);
        } else {
            pixman_image_set_transform(m_copy.image, &m_transform);
            pixman_image_set_filter(m_copy.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(op, m_copy.image, mask, target, box.x0, box.y0, 0, 0, box.x0 - offsetX,
                                     box.y0 - offsetY, box.x1 - box.x0, box.y1 - box.y0);
            pixman_image_set_transform(m_copy.image, nullptr);
        }
        if (mask) pixman_image_unref(mask);
    }

private:
    const SampledCopy& m_copy;
    Polygon m_poly;
    PixelBox m_box{0, 0, 0, 0};
    pixman_transform_t m_transform{};
    double m_inverse[3][3] = {};  // device pixels to the copy's, without an affine transform
    bool m_valid = false;
    bool m_affine = false, m_shift = false;
    int m_shiftX = 0, m_shiftY = 0;
};

struct Context {
    pixman_image_t* target;
    PixelBox clip;
    NSTimeInterval now;
    CATransform3D base;
};

void drawShadow(const CALayer& layer, const Warp& warp, const Context& cx)
{
    const double radius = std::max<double>(0, layer.shadowRadius());
    // The offset is in the superlayer's units, y up; on the device it goes
    // through the base's linear part.
    const CGSize o = layer.shadowOffset();
    const double dx = o.width * cx.base.m11 + o.height * cx.base.m21;
    const double dy = o.width * cx.base.m12 + o.height * cx.base.m22;
    const int margin = int(std::ceil(radius * 2)) + 1;
    const PixelBox wb = warp.box();
    const PixelBox box{wb.x0 - margin, wb.y0 - margin, wb.x1 + margin, wb.y1 + margin};
    if (box.empty()) return;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    pixman_image_t* coverage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!coverage) return;
    warp.composite(PIXMAN_OP_SRC, coverage, box, 1, box.x0, box.y0);
    CGRGBA rgba;  // black unless set
    if (auto c = layer.shadowColor()) rgba = c->rgba();
    CGTintedBlur(reinterpret_cast<uint8_t*>(pixman_image_get_data(coverage)), w, h, pixman_image_get_stride(coverage),
                 radius / 2, rgba.r, rgba.g, rgba.b, rgba.a * layer.shadowOpacity());
    const int ox = box.x0 + int(std::lround(dx)), oy = box.y0 + int(std::lround(dy));
    const PixelBox t = intersect({ox, oy, ox + w, oy + h}, cx.clip);
    if (!t.empty())
        pixman_image_composite32(PIXMAN_OP_OVER, coverage, nullptr, cx.target, t.x0 - ox, t.y0 - oy, 0, 0, t.x0, t.y0,
                                 t.x1 - t.x0, t.y1 - t.y0);
    pixman_image_unref(coverage);
}

bool finite(const CATransform3D& m)
{
    const double* e = &m.m11;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(e[i])) return false;
    return true;
}

void renderLayer(CALayer& layer, const CALayerState& state, const CATransform3D& parentToDevice, double opacity,
                 const double offsets[4], const Context& cx);

// A bound of the sublayers' space through a replicator's instances (the
// replicator's own bounds place them, so they are applied as it is drawn).
bool instancesBound(CALayer& layer, const Box3& bound, Box3& out)
{
    auto* replicator = dynamic_cast<CAReplicatorLayer*>(&layer);
    if (!replicator) {
        out = bound;
        return true;
    }
    out = Box3();
    const NSInteger count = replicator->instanceCount();
    if (count > NSInteger(kKeptStates)) return false;
    if (count > 0) out = bound;
    for (NSInteger k = 1; k < count; ++k) {
        Box3 instance;
        if (!mapBox(bound, replicator->transformOfInstance(k), instance)) return false;
        out.add(instance);
    }
    return true;
}

// The layer's bound of what its sublayers draw, made from the model values
// (no animation runs below a bounded layer) and kept until a change below.
// A layer with many sublayers has none: they change at every frame, and each
// is culled on its own.
const LayerCache& sublayerBoundOf(CALayer& layer)
{
    LayerCache& cache = cacheOf(layer);
    if (layer.sublayerBoundIsCurrent()) return cache;
    layer.markSublayerBoundCurrent();
    cache.bounded = false;
    cache.sublayerBound = Box3();
    if (layer.sublayers().size() > kKeptStates) return cache;
    Box3 all;
    for (const auto& sublayer : layer.sublayers()) {
        CALayer& s = *sublayer;
        if (s.hasAnimations() || s.shadowOpacity() > 0) return cache;
        const CALayerState& state = s.modelState();
        Box3 own;
        own.add(state.bounds);
        own.add(s.contentsRect());
        if (!s.sublayers().empty()) {
            const LayerCache& below = sublayerBoundOf(s);
            Box3 instances, mapped;
            if (!below.bounded || !instancesBound(s, below.sublayerBound, instances) ||
                !mapBox(instances, CALayer::sublayerSpace(state, s.preservesDepthOfSublayers()), mapped))
                return cache;
            own.add(mapped);
        }
        Box3 placed;
        if (!mapBox(own, CALayer::layerToSuperlayer(state), placed)) return cache;
        all.add(placed);
    }
    cache.sublayerBound = all;
    cache.bounded = true;
    return cache;
}

// Whether nothing the sublayers draw reaches the clip: a whole subtree off
// screen costs neither its states nor its projections.
bool sublayersMissClip(CALayer& layer, const CALayerState& state, const CATransform3D& m, const Context& cx)
{
    const LayerCache& cache = sublayerBoundOf(layer);
    Box3 instances, device;
    if (!cache.bounded || !instancesBound(layer, cache.sublayerBound, instances)) return false;
    if (!mapBox(instances, CATransform3DConcat(CALayer::sublayerSpace(state, layer.preservesDepthOfSublayers()), m),
                device))
        return false;
    if (device.empty()) return true;
    // Grown as a picture's box is, for the filter's reach.
    const Polygon corners{
        {device.x0, device.y0}, {device.x1, device.y0}, {device.x1, device.y1}, {device.x0, device.y1}};
    return boxOf(corners, 2, cx.clip).empty();
}

void drawSublayers(CALayer& layer, const CALayerState& state, const CATransform3D& m, double opacity,
                   const double offsets[4], const Context& cx)
{
    if (layer.sublayers().empty()) return;
    const CATransform3D space = CALayer::sublayerSpace(state, layer.preservesDepthOfSublayers());
    // Each sublayer's state once, for the order and for every instance; the
    // order sorts indexes, not the states, which are large. For many
    // sublayers their storage is kept with the layer from frame to frame:
    // allocated anew, it would map and fault in fresh pages at every frame.
    // A single sublayer (most of a large tree) needs neither.
    const auto& sublayers = layer.sublayers();
    const size_t n = sublayers.size();
    LayerCache* cache = n > kKeptStates ? &cacheOf(layer) : nullptr;
    CALayerState single;
    size_t singleOrder = 0;
    std::vector<CALayerState> states;
    std::vector<size_t> order;
    if (n == 1) {
        single = sublayers.front()->stateAtTime(cx.now);
    } else {
        if (cache) {
            states = std::move(cache->sublayerStates);
            order = std::move(cache->sublayerOrder);
        }
        states.clear();
        states.reserve(n);
        for (const auto& s : sublayers) states.push_back(s->stateAtTime(cx.now));
        order.resize(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        // Mostly the order of the sublayers already: checking is cheaper
        // than the sort's buffer.
        const auto byDepth = [&](size_t a, size_t b) { return states[a].zPosition < states[b].zPosition; };
        if (!std::is_sorted(order.begin(), order.end(), byDepth)) std::stable_sort(order.begin(), order.end(), byDepth);
    }
    const CALayerState* stateOf = n == 1 ? &single : states.data();
    const size_t* drawn = n == 1 ? &singleOrder : order.data();
    auto* replicator = dynamic_cast<CAReplicatorLayer*>(&layer);
    const NSInteger instances = replicator ? replicator->instanceCount() : 1;
    for (NSInteger k = 0; k < instances; ++k) {
        double shifted[4];
        for (int c = 0; c < 4; ++c) shifted[c] = offsets[c] + double(k) * state.instanceOffsets[c];
        CATransform3D childSpace = CATransform3DConcat(space, m);
        if (replicator && k > 0) childSpace = CATransform3DConcat(replicator->transformOfInstance(k), childSpace);
        for (size_t j = 0; j < n; ++j)
            renderLayer(*sublayers[drawn[j]], stateOf[drawn[j]], childSpace, opacity, shifted, cx);
    }
    if (cache) {
        cache->sublayerStates = std::move(states);
        cache->sublayerOrder = std::move(order);
    }
}

// The sublayers of a masking layer drawn apart, then kept within its bounds'
// projected (rounded) outline.
void drawMaskedSublayers(CALayer& layer, const CALayerState& state, const CATransform3D& m, double opacity,
                         const double offsets[4], const Context& cx)
{
    const CGRect b = state.bounds;
    Polygon outline;
    const double radius = std::min({double(layer.cornerRadius()), b.size.width / 2, b.size.height / 2});
    if (radius <= 0) {
        outline = {{NSMinX(b), NSMinY(b)}, {NSMaxX(b), NSMinY(b)}, {NSMaxX(b), NSMaxY(b)}, {NSMinX(b), NSMaxY(b)}};
    } else {
        const Point2 centres[4] = {{NSMaxX(b) - radius, NSMinY(b) + radius},
                                   {NSMaxX(b) - radius, NSMaxY(b) - radius},
                                   {NSMinX(b) + radius, NSMaxY(b) - radius},
                                   {NSMinX(b) + radius, NSMinY(b) + radius}};
        for (int corner = 0; corner < 4; ++corner)
            for (int step = 0; step <= 8; ++step) {
                const double angle = -M_PI / 2 + corner * M_PI / 2 + step * M_PI / 16;
                outline.push(
                    {centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
            }
    }
    const auto device = projectClipped(outline, m);
    const PixelBox box = boxOf(device, 1, cx.clip);
    if (box.empty() || device.size() < 3) return;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    pixman_image_t* layerImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);
    if (layerImage && mask) {
        const CATransform3D shift = CATransform3DMakeTranslation(-box.x0, -box.y0, 0);
        Context inner{layerImage, {0, 0, w, h}, cx.now, CATransform3DConcat(cx.base, shift)};
        drawSublayers(layer, state, CATransform3DConcat(m, shift), opacity, offsets, inner);
        cairo_surface_t* ms =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixman_image_get_data(mask)),
                                                CAIRO_FORMAT_A8, w, h, pixman_image_get_stride(mask));
        cairo_t* cr = cairo_create(ms);
        cairo_move_to(cr, device[0].x - box.x0, device[0].y - box.y0);
        for (size_t i = 1; i < device.size(); ++i) cairo_line_to(cr, device[i].x - box.x0, device[i].y - box.y0);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(ms);
        cairo_surface_destroy(ms);
        pixman_image_composite32(PIXMAN_OP_OVER, layerImage, mask, cx.target, 0, 0, 0, 0, box.x0, box.y0, w, h);
    }
    if (layerImage) pixman_image_unref(layerImage);
    if (mask) pixman_image_unref(mask);
}

void renderLayer(CALayer& layer, const CALayerState& state, const CATransform3D& parentToDevice, double opacity,
                 const double offsets[4], const Context& cx)
{
    if (layer.isHidden()) return;
    const auto transition = layer.transitionAtTime(cx.now);
    opacity *= std::clamp(state.opacity, 0.0, 1.0);
    if (transition.running && !transition.reveal) opacity *= transition.progress;
    if (opacity <= 0) return;
    const CATransform3D m = CATransform3DConcat(CALayer::layerToSuperlayer(state), parentToDevice);
    if (!finite(m)) {
        NSLog("Layer %@ skipped: its transform is not finite", layer.name() ? layer.name() : "(unnamed)"_ns);
        return;
    }
    const Picture picture = pictureOf(layer, state);
    if (picture.image) {
        // Culled before anything else: the projected picture's box.
        const CGRect r = picture.rect;
        const auto poly = projectClipped(
            {{NSMinX(r), NSMinY(r)}, {NSMaxX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)}, {NSMinX(r), NSMaxY(r)}}, m);
        const int grow = layer.shadowOpacity() > 0 ? int(std::ceil(layer.shadowRadius() * 2)) + 40 : 2;
        if (!boxOf(poly, grow, cx.clip).empty()) {
            CALayerState facing = state;
            facing.transform = CATransform3DIdentity;
            const CATransform3D front = CATransform3DConcat(CALayer::layerToSuperlayer(facing), parentToDevice);
            if (layer.isDoubleSided() || !CARenderer::facesAway(Ref<CALayer>(&layer), m, front)) {
                if (const auto copy = sampledCopy(picture, offsets)) {
                    const Warp warp(*copy, picture.rect, m, cx.clip, transition.reveal ? transition.progress : 1);
                    if (warp.valid()) {
                        ++g_drawn;
                        if (layer.shadowOpacity() > 0) drawShadow(layer, warp, cx);
                        warp.composite(PIXMAN_OP_OVER, cx.target, cx.clip, opacity);
                    }
                }
            }
        }
    }
    if (layer.sublayers().empty() || sublayersMissClip(layer, state, m, cx)) return;
    if (layer.masksToBounds()) drawMaskedSublayers(layer, state, m, opacity, offsets, cx);
    else drawSublayers(layer, state, m, opacity, offsets, cx);
}

}

namespace CARenderer {

bool projectedContentQuad(const Ref<CALayer>& layer, const CATransform3D& m, CAProjectedPoint quad[4])
{
    const CGRect c = layer->contentsRect();
    const double xs[4] = {c.origin.x, c.origin.x + c.size.width, c.origin.x + c.size.width, c.origin.x};
    const double ys[4] = {c.origin.y, c.origin.y, c.origin.y + c.size.height, c.origin.y + c.size.height};
    for (int i = 0; i < 4; ++i) {
        quad[i] = CATransform3DProjectPoint(m, xs[i], ys[i]);
        if (quad[i].w <= 0) return false;
    }
    return true;
}

bool facesAway(const Ref<CALayer>& layer, const CATransform3D& m, const CATransform3D& front)
{
    CAProjectedPoint shown[4], facing[4];
    if (!projectedContentQuad(layer, m, shown) || !projectedContentQuad(layer, front, facing)) return false;
    const double a = signedArea(shown), b = signedArea(facing);
    return a * b < 0 || a == 0;
}

void render(const Ref<CALayer>& root, const Ref<CGImage>& target, const CATransform3D& base, NSTimeInterval now,
            const CGRect& clip)
{
    g_drawn = 0;
    if (!root || !target) return;
    root->layoutIfNeeded();
    const CGRect bounds = CGRectMake(0, 0, CGFloat(target->width()), CGFloat(target->height()));
    const CGRect area = CGRectIntersection(bounds, clip);
    if (CGRectIsEmpty(area)) return;
    pixman_image_t* destination = wrap(target);
    if (!destination) return;
    const PixelBox box{int(std::floor(area.origin.x)), int(std::floor(area.origin.y)),
                       int(std::ceil(area.origin.x + area.size.width)),
                       int(std::ceil(area.origin.y + area.size.height))};
    const Context cx{destination, box, now, base};
    const double none[4] = {0, 0, 0, 0};
    renderLayer(*root, root->stateAtTime(now), base, 1, none, cx);
    pixman_image_unref(destination);
    target->markDirty();
}

size_t lastDrawnPictureCount() { return g_drawn; }

size_t keptCopyBytes() { return keptCopies().bytes(); }

size_t keptCopyBudget() { return keptCopies().budget(); }

void setKeptCopyBudget(size_t bytes) { keptCopies().setBudget(bytes); }

}
