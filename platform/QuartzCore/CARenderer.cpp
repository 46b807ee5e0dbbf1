/*
 * Draws a layer tree into a target image. `render` wraps the target's pixels in a pixman image,
 * then `renderLayer` walks the tree depth first, multiplying opacity and concatenating each
 * layer's transform down to the device. For each layer it culls the projected picture against the
 * clip (grown for a shadow), skips a single-sided layer facing away, and composites a warp of the
 * picture's sampled copy, with the shadow first. Sublayers go through `drawSublayers` in zPosition
 * order for each replicator instance, or through `drawMaskedSublayers`, which draws them into a
 * scratch image and composites it through a mask of the layer's outline. A file-wide count of
 * drawn warps is reset at each render.
 */
#include "QuartzCore/CARenderer.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreGraphics/CGImageSurface.h"
#include "CoreGraphics/CGShadowBlur.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CARendererInternals.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/PictureWarp.h"

using namespace RenderGeometry;
using namespace CARendererInternals;

// Creates the layer's cache on first use and leaves it in the layer's slot, so later calls return
// the same object; the cast assumes the slot holds a LayerCache, as the one made here does.
LayerCache& CARendererInternals::cacheOf(CALayer& layer)
{
    auto& slot = layer.rendererCache();
    if (!slot) slot = std::make_shared<LayerCache>();
    return *static_cast<LayerCache*>(slot.get());
}

namespace {

// Picture warps composited since `render` last began; `lastDrawnPictureCount` reads it.
size_t g_drawn = 0;

// Flushes cairo's pending drawing so pixman sees current pixels, then wraps the same memory with
// cairo's stride without copying, so the image must outlive the returned pixman image.
pixman_image_t* wrap(const Ref<CGImage>& image)
{
    cairo_surface_t* s = CGImageSurface::of(*image);
    cairo_surface_flush(s);
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, int(image->width()), int(image->height()),
                                    reinterpret_cast<uint32_t*>(image->data()), cairo_image_surface_get_stride(s));
}

// Pixels a shadow's coverage may take: a blur too wide for that around the
// clip is drawn as wide as fits.
constexpr double kShadowPixels = double(1 << 25);

// Renders the warped picture's coverage into a scratch image covering only what can blur into the
// clip, tints and blurs it in place, then composites it OVER the target moved by the device
// offset. It runs before the picture's own composite so that the shadow lies beneath.
void drawShadow(const CALayer& layer, const PictureWarp& warp, const Context& cx)
{
    // The offset is in the superlayer's units, y up; on the device it goes
    // through the base's linear part.
    const CGSize o = layer.shadowOffset();
    // Rounded to whole pixels so the scratch box and its shifted copy stay on the pixel grid; for
    // example, an offset of (3, -4) under a base that flips y (m22 = -1) gives dx = 3, dy = 4.
    const double dx = std::round(o.width * cx.base.m11 + o.height * cx.base.m21);
    const double dy = std::round(o.width * cx.base.m12 + o.height * cx.base.m22);
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    const PixelBox& clip = cx.clip;
    double radius = layer.shadowRadius();
    // A negative or NaN radius fails the test and becomes 0, meaning no blur.
    if (!(radius > 0)) radius = 0;
    // Blurred over far more than its area, the shape leaves less than half
    // a level of alpha anywhere: nothing to draw.
    const PixelBox wb = warp.box();
    const double area = double(wb.x1 - wb.x0) * double(wb.y1 - wb.y0), sigma = radius / 2;
    // The blur spreads the covered area over about 2πσ² pixels; past 510 times that area, the peak
    // is below 255/510 of a level. For example, a 1-pixel picture is dropped only once σ exceeds
    // about 9, that is, once the radius exceeds about 18.
    if (2 * M_PI * sigma * sigma > 510 * area) return;
    // The blur's reach is twice the radius (four sigma) plus one pixel; for example, a radius of
    // 3.2 gives ceil(6.4) + 1 = 8.
    double margin = std::ceil(radius * 2) + 1;
    // The margin at which the clip's longer side plus two margins still fits in √2²⁵ ≈ 5792
    // pixels; for example, a clip 1000 pixels wide gives floor(4792.6 / 2) = 2396.
    const double widest = std::floor((std::sqrt(kShadowPixels) - std::max(clip.x1 - clip.x0, clip.y1 - clip.y0)) / 2);
    // Shrinking the radius to (margin − 1) / 2 inverts the margin formula, so the blur still fits
    // its margin; when the clip alone exceeds the limit, the margin is 1 and the radius is 0.
    if (margin > widest) {
        margin = std::max(1.0, widest);
        radius = (margin - 1) / 2;
    }
    // The coverage the shadow's pixels in the clip blur: the picture grown
    // by the blur's reach, within that reach of the clip moved back by the
    // offset. The warp's box lies in the clip, so every value is an int.
    const double x0 = std::max(wb.x0 - margin, clip.x0 - dx - margin),
                 y0 = std::max(wb.y0 - margin, clip.y0 - dy - margin),
                 x1 = std::min(wb.x1 + margin, clip.x1 - dx + margin),
                 y1 = std::min(wb.y1 + margin, clip.y1 - dy + margin);
    // Empty when the clip, moved back by the offset and grown by the reach, misses the grown
    // picture.
    if (!(x0 < x1) || !(y0 < y1)) return;
    const PixelBox box{int(x0), int(y0), int(x1), int(y1)};
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // With null bits, pixman allocates and clears the buffer, so the coverage starts transparent;
    // it returns null when the allocation fails.
    pixman_image_t* coverage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!coverage) return;
    // SRC at full opacity, with the box origin as the device offset, so that coverage pixel (0, 0)
    // is device pixel (box.x0, box.y0).
    warp.composite(PIXMAN_OP_SRC, coverage, box, 1, box.x0, box.y0);
    CGRGBA rgba;  // black unless set
    if (auto c = layer.shadowColor()) rgba = c->rgba();
    // The blur uses σ = radius / 2, and the tint's alpha carries shadowOpacity.
    CGTintedBlur(reinterpret_cast<uint8_t*>(pixman_image_get_data(coverage)), w, h, pixman_image_get_stride(coverage),
                 radius / 2, rgba.r, rgba.g, rgba.b, rgba.a * layer.shadowOpacity());
    // Where the blurred box lands once shifted; only its part inside the clip is composited, read
    // from the matching offset within the coverage.
    const int ox = box.x0 + int(dx), oy = box.y0 + int(dy);
    const PixelBox t = intersect({ox, oy, ox + w, oy + h}, clip);
    if (!t.empty())
        pixman_image_composite32(PIXMAN_OP_OVER, coverage, nullptr, cx.target, t.x0 - ox, t.y0 - oy, 0, 0, t.x0, t.y0,
                                 t.x1 - t.x0, t.y1 - t.y0);
    pixman_image_unref(coverage);
}

// Reads the 16 entries as one run of doubles starting at m11; a single NaN or infinity fails the
// test.
bool finite(const CATransform3D& m)
{
    const double* e = &m.m11;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(e[i])) return false;
    return true;
}

// Declared ahead because it and drawSublayers call each other down the tree.
void renderLayer(CALayer& layer, const CALayerState& state, const CATransform3D& parentToDevice, double opacity,
                 const double offsets[4], const Context& cx);

// Draws every sublayer of the layer once per replicator instance (once for other layers), each
// under the child space built from the sublayer space and `m`.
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
    // Only a layer with more than kKeptStates (64) sublayers keeps its buffers between frames.
    LayerCache* cache = n > kKeptStates ? &cacheOf(layer) : nullptr;
    CALayerState single;
    size_t singleOrder = 0;
    std::vector<CALayerState> states;
    std::vector<size_t> order;
    // With a single sublayer, `singleOrder` (0) serves as the order, and no vector is filled.
    if (n == 1) {
        single = sublayers.front()->stateAtTime(cx.now);
    } else {
        if (cache) {
            // Moving the kept vectors in reuses their capacity; `clear` below keeps it.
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
        // A stable sort keeps the sibling order among equal depths; for example, zPositions [0, 1,
        // 0] draw in the order 0, 2, 1.
        if (!std::is_sorted(order.begin(), order.end(), byDepth)) std::stable_sort(order.begin(), order.end(), byDepth);
    }
    const CALayerState* stateOf = n == 1 ? &single : states.data();
    const size_t* drawn = n == 1 ? &singleOrder : order.data();
    auto* replicator = dynamic_cast<CAReplicatorLayer*>(&layer);
    // A replicator with instanceCount 0 draws no sublayer at all.
    const NSInteger instances = replicator ? replicator->instanceCount() : 1;
    for (NSInteger k = 0; k < instances; ++k) {
        double shifted[4];
        for (int c = 0; c < 4; ++c) {
            // Each instance adds k times the replicator's offsets to those inherited; for example,
            // an inherited offset of 0 and a red offset of −0.25 give −0.5 at k = 2.
            shifted[c] = offsets[c] + double(k) * state.instanceOffsets[c];
            if (std::isnan(shifted[c])) shifted[c] = 0;  // an offset of no value shifts nothing
        }
        CATransform3D childSpace = CATransform3DConcat(space, m);
        // The instance transform applies in the replicator's space, before the sublayer space and
        // `m`; instance 0 keeps the plain child space.
        if (replicator && k > 0) childSpace = CATransform3DConcat(replicator->transformOfInstance(k), childSpace);
        for (size_t j = 0; j < n; ++j)
            renderLayer(*sublayers[drawn[j]], stateOf[drawn[j]], childSpace, opacity, shifted, cx);
    }
    // Handed back for the next frame; the sublayers' draws above never touch this layer's cache.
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
    // Clamped to half the smaller side, so opposite arcs meet at most; a zero or negative radius
    // gives the plain rectangle.
    const double radius = std::min({double(layer.cornerRadius()), b.size.width / 2, b.size.height / 2});
    if (radius <= 0) {
        outline = {{NSMinX(b), NSMinY(b)}, {NSMaxX(b), NSMinY(b)}, {NSMaxX(b), NSMaxY(b)}, {NSMinX(b), NSMaxY(b)}};
    } else {
        const Point2 centres[4] = {{NSMaxX(b) - radius, NSMinY(b) + radius},
                                   {NSMaxX(b) - radius, NSMaxY(b) - radius},
                                   {NSMinX(b) + radius, NSMaxY(b) - radius},
                                   {NSMinX(b) + radius, NSMinY(b) + radius}};
        // Nine points per corner along a quarter arc in steps of π/16, starting at −π/2 +
        // corner·π/2. Corner 0 (max x, min y) sweeps from −π/2 to 0, and the straight edges join
        // one arc's end to the next arc's start, giving 36 points in all.
        for (int corner = 0; corner < 4; ++corner)
            for (int step = 0; step <= 8; ++step) {
                const double angle = -M_PI / 2 + corner * M_PI / 2 + step * M_PI / 16;
                outline.push(
                    {centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
            }
    }
    // Cut at the eye's plane, then boxed with one pixel to spare and limited to the clip.
    const auto device = projectClipped(outline, m);
    const PixelBox box = boxOf(device, 1, cx.clip);
    // Fewer than three points enclose no area.
    if (box.empty() || device.size() < 3) return;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    pixman_image_t* layerImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);
    if (layerImage && mask) {
        // Moves device pixels so the box's corner becomes the scratch image's origin. The inner
        // base is shifted the same way, which leaves its linear part, and so the shadow offsets,
        // unchanged; the inner clip is the whole scratch image.
        const CATransform3D shift = CATransform3DMakeTranslation(-box.x0, -box.y0, 0);
        Context inner{layerImage, {0, 0, w, h}, cx.now, CATransform3DConcat(cx.base, shift)};
        drawSublayers(layer, state, CATransform3DConcat(m, shift), opacity, offsets, inner);
        // A cairo surface over the mask's own bits fills the outline as alpha; the flush makes the
        // fill visible to pixman before it reads the mask.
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
        // Full strength here, since the opacity was already passed down into the sublayers' draws.
        pixman_image_composite32(PIXMAN_OP_OVER, layerImage, mask, cx.target, 0, 0, 0, 0, box.x0, box.y0, w, h);
    }
    if (layerImage) pixman_image_unref(layerImage);
    if (mask) pixman_image_unref(mask);
}

// Draws one layer and its subtree: cull, back-face test, shadow and picture, then sublayers, which
// are reached even when the layer's own picture is culled.
void renderLayer(CALayer& layer, const CALayerState& state, const CATransform3D& parentToDevice, double opacity,
                 const double offsets[4], const Context& cx)
{
    if (layer.isHidden()) return;
    const auto transition = layer.transitionAtTime(cx.now);
    // A running non-reveal transition fades the layer by its progress.
    opacity *= std::clamp(state.opacity, 0.0, 1.0);
    if (transition.running && !transition.reveal) opacity *= transition.progress;
    // Zero opacity skips the whole subtree, sublayers included.
    if (opacity <= 0) return;
    const CATransform3D m = CATransform3DConcat(CALayer::layerToSuperlayer(state), parentToDevice);
    // A non-finite transform skips the layer and all its sublayers, and logs once per layer per
    // render.
    if (!finite(m)) {
        NSLog("Layer %@ skipped: its transform is not finite", layer.name() ? layer.name() : "(unnamed)"_ns);
        return;
    }
    const Picture picture = pictureOf(layer, state, m, cx.clip);
    if (picture.image) {
        // Culled before anything else: the projected picture's box.
        const CGRect r = picture.rect;
        const auto poly = projectClipped(
            {{NSMinX(r), NSMinY(r)}, {NSMaxX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)}, {NSMinX(r), NSMaxY(r)}}, m);
        // Two pixels of slack, or with a shadow its blur reach plus 40 plus the offset; for
        // example, a radius of 5 and an offset of (3, −4) give 10 + 40 + 7 = 57. The cap also
        // catches NaN and infinity.
        double grow = 2;
        if (layer.shadowOpacity() > 0) {
            const CGSize o = layer.shadowOffset();
            const double radius = layer.shadowRadius() > 0 ? layer.shadowRadius() : 0;
            grow = std::ceil(radius * 2) + 40 + std::fabs(o.width) + std::fabs(o.height);
            if (!(grow < 1e9)) grow = 1e9;
        }
        if (!boxOf(poly, grow, cx.clip).empty()) {
            // The same placement without the layer's own transform, so facesAway compares the
            // shown winding against the unrotated one.
            CALayerState facing = state;
            facing.transform = CATransform3DIdentity;
            const CATransform3D front = CATransform3DConcat(CALayer::layerToSuperlayer(facing), parentToDevice);
            if (layer.isDoubleSided() || !CARenderer::facesAway(Ref<CALayer>(&layer), m, front)) {
                // A null copy draws nothing, though the sublayers below are still drawn.
                if (const auto copy = sampledCopy(picture, offsets)) {
                    const PictureWarp warp(*copy, picture.rect, m, cx.clip,
                                           transition.reveal ? transition.progress : 1);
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

// Projects the contents rectangle's four corners and stops at the first corner with w ≤ 0, leaving
// the later entries unset.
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
    // A quad with a corner behind the eye never counts as facing away.
    if (!projectedContentQuad(layer, m, shown) || !projectedContentQuad(layer, front, facing)) return false;
    const double a = signedArea(shown), b = signedArea(facing);
    // Opposite signs mean the transform mirrors the layer, and a zero shown area (edge-on) also
    // counts as facing away.
    return a * b < 0 || a == 0;
}

void render(const Ref<CALayer>& root, const Ref<CGImage>& target, const CATransform3D& base, NSTimeInterval now,
            const CGRect& clip)
{
    // Reset before the early returns, so a skipped render reports 0.
    g_drawn = 0;
    if (!root || !target) return;
    // Layout runs before any state is read, so the states drawn reflect it.
    root->layoutIfNeeded();
    const CGRect bounds = CGRectMake(0, 0, CGFloat(target->width()), CGFloat(target->height()));
    const CGRect area = CGRectIntersection(bounds, clip);
    if (CGRectIsEmpty(area)) return;
    pixman_image_t* destination = wrap(target);
    if (!destination) return;
    // Rounded outward, so a fractional clip still covers every pixel it touches.
    const PixelBox box{int(std::floor(area.origin.x)), int(std::floor(area.origin.y)),
                       int(std::ceil(area.origin.x + area.size.width)),
                       int(std::ceil(area.origin.y + area.size.height))};
    const Context cx{destination, box, now, base};
    const double none[4] = {0, 0, 0, 0};
    // The root starts at full opacity with no colour offsets, under the base as its
    // parent-to-device transform.
    renderLayer(*root, root->stateAtTime(now), base, 1, none, cx);
    pixman_image_unref(destination);
    // Pixels were written straight into the image's memory, so the image is marked changed
    // afterwards.
    target->markDirty();
}

size_t lastDrawnPictureCount() { return g_drawn; }

// These four forward to the one SampledCopyCache shared by all layers.
size_t keptCopyBytes() { return keptCopies().bytes(); }

size_t keptCopyBudget() { return keptCopies().budget(); }

void setKeptCopyBudget(size_t bytes) { keptCopies().setBudget(bytes); }

}
