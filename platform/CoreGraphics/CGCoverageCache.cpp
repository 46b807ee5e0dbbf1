/*
 * Speeds up repeated fills of small curved shapes by keeping, per thread, Cairo A8 coverage masks
 * of them in device space. For each fill, the path is mapped to device pixels, shifted to a
 * whole-pixel origin, hashed and looked up in a most-recent-first list. A miss is rasterised and
 * kept only if the same hash missed once before. The source colour is then laid through the mask:
 * written straight into an ARGB32 image when opaque, masked through Cairo otherwise. A false or
 * null result leaves the caller to fill the path itself.
 */
#include "CoreGraphics/CGCoverageCache.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "CoreGraphics/CGCairoPath.h"

namespace {

// Larger shapes cost about as much to composite as to rasterise.
constexpr double kLargestSide = 128;
// At most this many masks are kept; beyond it the least recently used one is destroyed.
constexpr size_t kMasks = 128;
// Hashes of shapes filled once; a shape is kept when it comes again.
constexpr size_t kSightings = 64;

// Compared in full on a hash hit, so two shapes sharing a hash never share a mask.
struct Shape {
    std::vector<CGPathElement> elements;  // device space, moved to the mask's origin
    CGPathFillRule rule;
    bool operator==(const Shape&) const = default;
};

uint64_t hashOf(const Shape& shape)
{
    // Mixes in the fill rule, each element's kind and the raw bits of each point, one 64-bit word
    // at a time, xor then multiply.
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(shape.rule);
    for (const CGPathElement& e : shape.elements) {
        h = (h ^ static_cast<uint64_t>(e.kind)) * 1099511628211ull;
        for (int i = 0; i < e.pointCount(); ++i) {
            uint64_t bits[2];
            // Copies the point as two 64-bit words, so coordinates are hashed by exact bit
            // pattern.
            std::memcpy(bits, &e.points[i], sizeof bits);
            h = (h ^ bits[0]) * 1099511628211ull;
            h = (h ^ bits[1]) * 1099511628211ull;
        }
    }
    return h;
}

class Cache {
public:
    static Cache& forCurrentThread()
    {
        // One cache per thread, so the masks, the swatch and both rings are never shared across
        // threads. All of them are freed when the thread ends.
        thread_local Cache cache;
        return cache;
    }

    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache()
    {
        // The cache owns every kept mask and the swatch. A mask handed out dies on eviction or
        // with the cache.
        for (auto& entry : m_entries) cairo_surface_destroy(entry.mask);
        cairo_surface_destroy(m_swatch);
    }

    // Returns a kept mask with its device origin in x and y. It returns null when the shape is not
    // eligible, collides with a different kept shape, is seen for the first time, or fails to
    // rasterise. The mask stays owned by the cache, and x and y may already be set when null is
    // returned.
    cairo_surface_t* maskFor(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule, int& x, int& y)
    {
        Shape shape;
        if (!deviceShape(cr, path, rule, shape, x, y)) return nullptr;
        const uint64_t hash = hashOf(shape);
        if (auto it = m_index.find(hash); it != m_index.end()) {
            // A different shape under an already kept hash is not cached; the kept one stays.
            if (!(it->second->shape == shape)) return nullptr;
            // Moves the entry to the front as most recent. List iterators stay valid, so the index
            // needs no update.
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return it->second->mask;
        }
        // A first sighting is only remembered, so shapes drawn once never pay for a mask.
        if (!sawBefore(hash)) return nullptr;
        cairo_surface_t* mask = render(shape);
        if (!mask) return nullptr;
        m_entries.push_front({std::move(shape), hash, mask});
        m_index[hash] = m_entries.begin();
        // The new entry sits at the front, so the one evicted from the back is always older.
        if (m_entries.size() > kMasks) {
            m_index.erase(m_entries.back().hash);
            cairo_surface_destroy(m_entries.back().mask);
            m_entries.pop_back();
        }
        return mask;
    }

    // The pixel Cairo fills with for a solid colour: the colour painted on a
    // single pixel, so its conversion is Cairo's own. The last few are kept.
    uint32_t pixelFor(double r, double g, double b, double a)
    {
        // Exact comparison of all four doubles; any difference converts afresh.
        const std::array<double, 4> colour{r, g, b, a};
        for (const auto& [known, pixel] : m_pixels)
            if (known == colour) return pixel;
        // One 1×1 swatch is made on first use and repainted for each new colour.
        if (!m_swatch) m_swatch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(m_swatch);
        // SOURCE replaces the previous colour's pixel instead of compositing over it.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(m_swatch);
        uint32_t pixel;
        // Cairo keeps ARGB32 as one native-endian premultiplied word with alpha in the top byte,
        // which the caller tests.
        std::memcpy(&pixel, cairo_image_surface_get_data(m_swatch), 4);
        // The four slots form a ring, so the oldest colour is overwritten.
        m_pixels[m_nextPixel] = {colour, pixel};
        m_nextPixel = (m_nextPixel + 1) % m_pixels.size();
        return pixel;
    }

private:
    Cache() = default;

    struct Entry {
        Shape shape;
        uint64_t hash;
        cairo_surface_t* mask;
    };

    // The path in device space, as Cairo itself maps it, moved by whole
    // pixels to the top left of its control points.
    static bool deviceShape(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule, Shape& shape, int& x, int& y)
    {
        // Paths without a curve are left to Cairo's own fill.
        bool curved = false;
        for (const CGPathElement& e : path.elements) curved = curved || e.kind == CGPathElementKind::CurveTo;
        if (!curved) return false;
        shape.rule = rule;
        shape.elements = path.elements;
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (CGPathElement& e : shape.elements)
            for (int i = 0; i < e.pointCount(); ++i) {
                // Uses the context's current matrix, the same mapping Cairo applies when it fills.
                cairo_user_to_device(cr, &e.points[i].x, &e.points[i].y);
                if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y)) return false;
                minX = std::min(minX, e.points[i].x);
                minY = std::min(minY, e.points[i].y);
                maxX = std::max(maxX, e.points[i].x);
                maxY = std::max(maxY, e.points[i].y);
            }
        // Below zero, moving a coordinate by whole pixels may round it.
        if (!(minX >= 0 && minY >= 0 && maxX - minX <= kLargestSide && maxY - minY <= kLargestSide)) return false;
        // Bounds the coordinates so the int conversions of left and top stay in range.
        if (!(maxX < 1e7 && maxY < 1e7)) return false;
        // Shifting by whole pixels keeps the sub-pixel position. The mask therefore matches a fill
        // in place, and the same shape at another whole-pixel offset shares it. A shape spanning
        // 10.25 to 30.25 by 20.5 to 40.5 gets origin (10, 20), with points starting from (0.25,
        // 0.5).
        const double left = std::floor(minX), top = std::floor(minY);
        for (CGPathElement& e : shape.elements)
            for (int i = 0; i < e.pointCount(); ++i) {
                e.points[i].x -= left;
                e.points[i].y -= top;
            }
        x = static_cast<int>(left);
        y = static_cast<int>(top);
        return true;
    }

    bool sawBefore(uint64_t hash)
    {
        // Scans a ring of the last 64 first-time hashes in full. On a miss the hash takes the
        // oldest slot.
        for (uint64_t seen : m_sightings)
            if (seen == hash) return true;
        m_sightings[m_nextSighting] = hash;
        m_nextSighting = (m_nextSighting + 1) % kSightings;
        return false;
    }

    static cairo_surface_t* render(const Shape& shape)
    {
        // After the shift no point is below 0, so the largest coordinates fix the size. A maximum
        // x of 20.25 gives ceil 21 plus 1, a mask 22 pixels wide.
        double maxX = 0, maxY = 0;
        for (const CGPathElement& e : shape.elements)
            for (int i = 0; i < e.pointCount(); ++i) {
                maxX = std::max(maxX, e.points[i].x);
                maxY = std::max(maxY, e.points[i].y);
            }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(std::ceil(maxX)) + 1,
                                                              static_cast<int>(std::ceil(maxY)) + 1);
        cairo_t* cr = cairo_create(surface);
        // Filled with Cairo's default source, so each A8 pixel holds that pixel's coverage.
        CGCairoSetPath(cr, shape.elements);
        cairo_set_fill_rule(cr,
                            shape.rule == CGPathFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        // On any Cairo error the surface is discarded, and the caller's fill falls back.
        const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (ok) return surface;
        cairo_surface_destroy(surface);
        return nullptr;
    }

    // Most recent first, each entry owning its mask; the index finds an entry by hash.
    std::list<Entry> m_entries;
    std::unordered_map<uint64_t, std::list<Entry>::iterator> m_index;
    std::array<uint64_t, kSightings> m_sightings{};
    size_t m_nextSighting = 0;
    cairo_surface_t* m_swatch = nullptr;
    // Recent colours, each with the pixel Cairo produced for it.
    std::array<std::pair<std::array<double, 4>, uint32_t>, 4> m_pixels{};
    size_t m_nextPixel = 0;
};

// Cairo's fill of an opaque colour: each pixel moves from the destination
// towards the colour by its coverage, both halves rounded as Cairo rounds
// them (a half of 0x7f, not 0x80).
uint32_t lerpChannelPairs(uint32_t source, uint8_t a, uint32_t destination)
{
    // Works on two 8-bit channels at once, in bits 0–7 and 16–23. multiply gives x·b/255 rounded
    // as (t + t/256)/256 with t = x·b + 0x7f. For 255·255, t = 65152, plus 254 is 65406, and
    // shifting down gives 255.
    constexpr uint32_t kMask = 0x00ff00ff, kHalf = 0x007f007f, kPlusOne = 0x01000100;
    auto multiply = [&](uint32_t x, uint8_t b) {
        const uint32_t t = (x & kMask) * b + kHalf;
        return ((t + ((t >> 8) & kMask)) >> 8) & kMask;
    };
    // The source weighted by coverage plus the destination weighted by its complement; a lane can
    // carry past 255.
    uint32_t t = multiply(source, a) + multiply(destination, static_cast<uint8_t>(~a));
    // Saturates each lane. A lane that carried into bit 8 becomes 0xff; without a carry, the bit
    // set here is masked away.
    t |= kPlusOne - ((t >> 8) & kMask);
    return t & kMask;
}

uint32_t lerp(uint32_t source, uint8_t a, uint32_t destination)
{
    // Bytes 0 and 2 go through one pass. Bytes 1 and 3 are shifted down for the other and shifted
    // back.
    return lerpChannelPairs(source, a, destination) | lerpChannelPairs(source >> 8, a, destination >> 8) << 8;
}

// Lays the opaque pixel through the mask at (x, y) within the clip.
bool fillOpaque(cairo_t* cr, cairo_surface_t* mask, int x, int y, uint32_t pixel)
{
    // Pixels are written by raw device index, so only an ARGB32 image target with no device offset
    // is handled. Anything else returns false untouched. With a pushed group, the group's surface
    // is written.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || offsetX != 0 || offsetY != 0)
        return false;
    // Fails when the clip is not a list of rectangles. The caller has set an identity matrix, so
    // the rectangles are in device pixels.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }
    // Flushed before the data is written directly; the dirty marks below tell Cairo what changed.
    cairo_surface_flush(target);
    uint8_t* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const uint8_t* coverage = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    // The mask's rectangle on the target, cut to the target's size. Each clip rectangle is
    // intersected with it.
    const int right = std::min(width, x + cairo_image_surface_get_width(mask));
    const int bottom = std::min(height, y + cairo_image_surface_get_height(mask));
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        const int x0 = std::max(x, static_cast<int>(r.x)), y0 = std::max(y, static_cast<int>(r.y));
        const int x1 = std::min(right, static_cast<int>(r.x + r.width));
        const int y1 = std::min(bottom, static_cast<int>(r.y + r.height));
        for (int py = y0; py < y1; ++py) {
            // Offset by -x so cover[px] reads mask column px - x. Neither x nor y is negative,
            // since deviceShape rejects shapes below zero.
            const uint8_t* cover = coverage + (py - y) * maskStride - x;
            auto* row = reinterpret_cast<uint32_t*>(data + py * stride);
            for (int px = x0; px < x1; ++px) {
                const uint8_t a = cover[px];
                // Full coverage writes the colour, partial coverage blends, and zero leaves the
                // pixel as it was.
                if (a == 0xff) row[px] = pixel;
                else if (a) row[px] = lerp(pixel, a, row[px]);
            }
        }
        // An empty intersection marks a zero-size rectangle.
        cairo_surface_mark_dirty_rectangle(target, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    cairo_rectangle_list_destroy(clip);
    return true;
}

}  // namespace

// Lends the kept mask to other drawing code under the same sighting rule.
cairo_surface_t* CGKeptCoverageFor(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule, int& x, int& y)
{
    return Cache::forCurrentThread().maskFor(cr, path, rule, x, y);
}

bool CGFillThroughKeptCoverage(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule)
{
    // Returns false without drawing when no mask is kept or the source is not a solid colour, and
    // the caller then fills the path itself.
    Cache& cache = Cache::forCurrentThread();
    int x = 0, y = 0;
    cairo_surface_t* mask = cache.maskFor(cr, path, rule, x, y);
    if (!mask) return false;
    double r, g, b, a;
    // Only a solid source has one colour to lay through the mask.
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr, &userToDevice);
    // The mask origin, the clip rectangles and the mask offset are all in device pixels, so user
    // space is made device space.
    cairo_identity_matrix(cr);
    const uint32_t pixel = cache.pixelFor(r, g, b, a);
    // An opaque colour takes Cairo's opaque fill, which rounds unlike its
    // general compositing: where that cannot be repeated here, the shape is
    // rasterised. A translucent colour takes the general compositing, which
    // laying it through the mask repeats.
    if (pixel >> 24 == 0xff) {
        if (fillOpaque(cr, mask, x, y, pixel)) return true;
        // Puts the user matrix back so the caller can fill the path as given.
        cairo_set_matrix(cr, &userToDevice);
        return false;
    }
    // Uses the context's source, operator and clip. With the identity matrix, the mask sits at
    // device (x, y).
    cairo_mask_surface(cr, mask, x, y);
    return true;
}
