#include "CoreGraphics/CGCairoContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoreGraphics/CGCaches.h"
#include "CoreGraphics/CGCairoBounds.h"
#include "CoreGraphics/CGCairoPath.h"
#include "CoreGraphics/CGCoverageCache.h"
#include "CoreGraphics/CGImageSurface.h"
#include "CoreGraphics/CGShadowBlur.h"
#include "CoreGraphics/CGStrokeOutline.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGCairoContext)

namespace {

cairo_matrix_t toCairo(const CGAffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

cairo_fill_rule_t fillRule(CGPathFillRule rule)
{
    return rule == CGPathFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_pattern_t* gradientStops(cairo_pattern_t* pattern, const std::vector<CGGradientStop>& stops, CGFloat alpha)
{
    auto unit = [](CGFloat v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    for (const CGGradientStop& s : stops)
        if (!std::isnan(s.location))
            cairo_pattern_add_color_stop_rgba(pattern, s.location, unit(s.color.r), unit(s.color.g), unit(s.color.b),
                                              unit(s.color.a) * alpha);
    return pattern;
}

// Pixels of an image the device may lie away from, or a device of that many
// of its pixels: an image so far or so shrunk shows nothing, and pixman,
// reading it through fixed point, could not reach it (Cairo would disable
// the context).
constexpr CGFloat kFarthestTexel = 1 << 24;

bool finitePoints(std::initializer_list<CGPoint> points)
{
    for (const CGPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

bool wholePixel(CGFloat v) { return v == std::trunc(v) && std::fabs(v) < 1e7; }

// Whether a path, in device space, has only horizontal and vertical edges on
// whole pixels: a clip to it leaves every pixel wholly inside or outside.
bool coversWholePixels(const CGPathElements& path, const CGAffineTransform& ctm)
{
    auto straight = [](CGPoint a, CGPoint b) { return a.x == b.x || a.y == b.y; };
    CGPoint start{}, last{};
    bool open = false;
    for (const CGPathElement& e : path.elements) {
        if (e.kind == CGPathElementKind::CurveTo) return false;
        if (e.kind == CGPathElementKind::Close) {
            if (open && !straight(last, start)) return false;
            last = start;
            continue;
        }
        const CGPoint p = CGPointApplyAffineTransform(e.points[0], ctm);
        if (!wholePixel(p.x) || !wholePixel(p.y)) return false;
        if (e.kind == CGPathElementKind::MoveTo || !open) {
            if (open && !straight(last, start)) return false;
            start = last = p;
            open = true;
            continue;
        }
        if (!straight(last, p)) return false;
        last = p;
    }
    return !open || straight(last, start);
}

}

CGCairoContext::~CGCairoContext()
{
    if (m_cr) cairo_destroy(m_cr);
}

Ref<CGCairoContext> CGCairoContext::createForImage(const Ref<CGImage>& image)
{
    if (!image) return nullptr;
    auto context = alloc<CGCairoContext>();
    context->m_image = image;
    context->attachSurface(image->surface(),
                           {static_cast<CGFloat>(image->width()), static_cast<CGFloat>(image->height())});
    return context;
}

void CGCairoContext::attachSurface(cairo_surface_t* surface, CGSize deviceSize)
{
    GraphicsRegisterCacheRelease();
    m_cr = cairo_create(surface);
    m_deviceSize = deviceSize;
}

CGSize CGCairoContext::deviceSize() const { return m_deviceSize; }

void CGCairoContext::didSave() { m_clipStack.push_back({m_clipOnWholePixels}); }

void CGCairoContext::didRestore()
{
    if (m_clipStack.empty()) return;
    if (m_clipStack.back().cairoSaved) cairo_restore(m_cr);
    m_clipOnWholePixels = m_clipStack.back().onWholePixels;
    m_clipStack.pop_back();
}

void CGCairoContext::willChangeClip()
{
    if (m_clipStack.empty() || m_clipStack.back().cairoSaved) return;
    cairo_save(m_cr);
    m_clipStack.back().cairoSaved = true;
}

void CGCairoContext::flush() { cairo_surface_flush(cairo_get_target(m_cr)); }

void CGCairoContext::applyState(cairo_t* cr) const
{
    // Cairo refuses a matrix without an inverse by disabling the whole
    // context; nothing is drawn under one (canDraw), but the state is set.
    cairo_matrix_t m = toCairo(canDraw() ? gstate().ctm : CGAffineTransformIdentity);
    cairo_set_matrix(cr, &m);
    cairo_set_antialias(cr, gstate().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void CGCairoContext::setPaint(cairo_t* cr, const CGPaint& paint) const
{
    CGFloat alpha = std::clamp(gstate().alpha, 0.0, 1.0);
    if (!paint.pattern) {
        const CGRGBA& c = paint.color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, std::clamp(c.a, 0.0, 1.0) * alpha);
        return;
    }
    // Pattern images tile from the device origin.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(paint.pattern->surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m = toCairo(gstate().ctm);
    cairo_pattern_set_matrix(pattern, &m);
    if (alpha < 1) {
        cairo_push_group(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
        pattern = cairo_pop_group(cr);
        cairo_matrix_t id;
        cairo_matrix_init_identity(&id);
        cairo_pattern_set_matrix(pattern, &id);
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void CGCairoContext::render(const Painter& draw, const Painter& coverage)
{
    if (gstate().shadow.enabled) renderShadow(draw);
    int op;
    if (!CGCompositingCairoOperator(gstate().operation, op)) {
        compositeByFormula(draw, coverage);
        return;
    }
    // Every drawing sets all the Cairo state it uses, so no save is needed.
    applyState(m_cr);
    cairo_set_operator(m_cr, static_cast<cairo_operator_t>(op));
    draw(m_cr);
}

void CGCairoContext::renderShadow(const Painter& draw)
{
    const CGShadowStyle& shadow = gstate().shadow;
    const int w = static_cast<int>(std::ceil(m_deviceSize.width)), h = static_cast<int>(std::ceil(m_deviceSize.height));
    // An offset that takes the shadow off the device leaves nothing to draw.
    const CGFloat farthest = 2 * (CGFloat(w) + CGFloat(h)) + kCGCairoSafeExtent;
    if (!(std::fabs(shadow.offset.width) < farthest) || !(std::fabs(shadow.offset.height) < farthest)) return;
    flush();
    // The shape alone, unclipped, so a shadow may fall inside the clip from a
    // shape outside it. It is recorded first, so that only the part of the
    // device around its ink is blurred: a shadowed title in a wide window
    // costs its own size, not the window's.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(recording);
    applyState(rc);
    draw(rc);
    cairo_destroy(rc);
    double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    cairo_recording_surface_ink_extents(recording, &inkX, &inkY, &inkWidth, &inkHeight);
    // Three box passes spread the ink by at most three times (sigma + 1);
    // beyond that the blur leaves nothing, as it does past the device.
    const CGFloat sigma = shadow.blurRadius > 0 ? shadow.blurRadius / 2 : 0;
    // Spreading beyond the device's size reaches nothing more of it.
    const int spread = static_cast<int>(std::min<CGFloat>(std::ceil(3 * sigma), CGFloat(w) + CGFloat(h))) + 4;
    // A paint covers everything: its extents may be vast.
    const auto pixel = [](double v) { return static_cast<int>(std::clamp(v, -1e7, 1e7)); };
    const int x0 = std::max(0, pixel(std::floor(inkX)) - spread);
    const int y0 = std::max(0, pixel(std::floor(inkY)) - spread);
    const int x1 = std::min(w, pixel(std::ceil(inkX + inkWidth)) + spread);
    const int y1 = std::min(h, pixel(std::ceil(inkY + inkHeight)) + spread);
    if (inkWidth <= 0 || inkHeight <= 0 || x1 <= x0 || y1 <= y0) {
        cairo_surface_destroy(recording);
        return;
    }
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    cairo_t* cr = cairo_create(shape);
    cairo_set_source_surface(cr, recording, -x0, -y0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(recording);
    cairo_surface_flush(shape);
    CGTintedBlur(cairo_image_surface_get_data(shape), x1 - x0, y1 - y0, cairo_image_surface_get_stride(shape), sigma,
                 shadow.color.r, shadow.color.g, shadow.color.b, std::clamp(shadow.color.a, 0.0, 1.0));
    cairo_surface_mark_dirty(shape);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    // Base space has y up; the device has y down.
    cairo_set_source_surface(m_cr, shape, x0 + shadow.offset.width, y0 - shadow.offset.height);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    cairo_surface_destroy(shape);
}

void CGCairoContext::compositeByFormula(const Painter& draw, const Painter& coverage)
{
    if (!m_image) {
        // A vector surface has no pixels to read back: the shape is drawn
        // over what is there.
        applyState(m_cr);
        draw(m_cr);
        return;
    }
    flush();
    int w = static_cast<int>(m_image->width()), h = static_cast<int>(m_image->height());
    // The source as drawn (premultiplied, times its coverage) and the
    // coverage alone, both within the clip.
    cairo_save(m_cr);
    applyState(m_cr);
    cairo_push_group_with_content(m_cr, CAIRO_CONTENT_COLOR_ALPHA);
    draw(m_cr);
    cairo_pattern_t* sourceGroup = cairo_pop_group(m_cr);
    cairo_push_group_with_content(m_cr, CAIRO_CONTENT_ALPHA);
    applyState(m_cr);
    cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
    coverage(m_cr);
    cairo_pattern_t* maskGroup = cairo_pop_group(m_cr);
    cairo_restore(m_cr);

    // Bring both to full-size surfaces so pixels line up with the target.
    auto materialise = [&](cairo_pattern_t* group, cairo_format_t format) {
        cairo_surface_t* s = cairo_image_surface_create(format, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source(cr, group);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        cairo_pattern_destroy(group);
        return s;
    };
    cairo_surface_t* src = materialise(sourceGroup, CAIRO_FORMAT_ARGB32);
    cairo_surface_t* mask = materialise(maskGroup, CAIRO_FORMAT_A8);

    NSCompositingOperation op = gstate().operation;
    uint8_t* dst = m_image->data();
    size_t dstStride = m_image->bytesPerRow();
    const uint8_t* srcData = cairo_image_surface_get_data(src);
    const uint8_t* maskData = cairo_image_surface_get_data(mask);
    int srcStride = cairo_image_surface_get_stride(src), maskStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t m8 = maskData[y * maskStride + x];
            if (m8 == 0) continue;
            CGFloat m = m8 / 255.0;
            uint32_t s32, d32;
            std::memcpy(&s32, srcData + y * srcStride + x * 4, 4);
            std::memcpy(&d32, dst + y * dstStride + x * 4, 4);
            CGFloat sa = std::min(1.0, ((s32 >> 24) & 0xff) / 255.0 / m);
            CGFloat da = ((d32 >> 24) & 0xff) / 255.0;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                CGFloat s = std::min(1.0, ((s32 >> shift) & 0xff) / 255.0 / m);
                CGFloat d = ((d32 >> shift) & 0xff) / 255.0;
                CGFloat r = CGCompositeChannel(op, s, sa, d, da);
                CGFloat v = d + (r - d) * m;
                out |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << shift;
            }
            std::memcpy(dst + y * dstStride + x * 4, &out, 4);
        }
    }
    m_image->markDirty();
    cairo_surface_destroy(src);
    cairo_surface_destroy(mask);
}

bool CGCairoContext::canDraw() const { return CGCairoTransformIsUsable(gstate().ctm); }

CGRect CGCairoContext::drawingBox() const
{
    // A pixel's worth beyond the device, for antialiasing; a shadow's offset
    // and blur bring in shapes from further out.
    CGFloat margin = 2;
    const CGShadowStyle& shadow = gstate().shadow;
    if (shadow.enabled) {
        margin +=
            std::fabs(shadow.offset.width) + std::fabs(shadow.offset.height) + 3 * std::fabs(shadow.blurRadius) + 8;
        if (!(margin <= kCGCairoSafeExtent)) margin = kCGCairoSafeExtent;
    }
    return CGRectMake(-margin, -margin, m_deviceSize.width + 2 * margin, m_deviceSize.height + 2 * margin);
}

void CGCairoContext::clipToPath(const CGPathElements& path, CGPathFillRule rule)
{
    m_hasKeptPath = false;
    willChangeClip();
    applyState(m_cr);
    if (!canDraw()) {
        // A space squashed flat holds nothing.
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    m_clipOnWholePixels = m_clipOnWholePixels && coversWholePixels(path, gstate().ctm);
    CGCairoSetFillPath(m_cr, path, gstate().ctm, drawingBox());
    cairo_set_fill_rule(m_cr, fillRule(rule));
    cairo_clip(m_cr);
}

void CGCairoContext::replaceClip(const CGPathElements& path, CGPathFillRule rule)
{
    m_hasKeptPath = false;
    willChangeClip();
    cairo_reset_clip(m_cr);
    m_clipOnWholePixels = true;
    if (hasBaseClip()) {
        const CGRect& r = baseClip();
        m_clipOnWholePixels =
            wholePixel(r.origin.x) && wholePixel(r.origin.y) && wholePixel(r.size.width) && wholePixel(r.size.height);
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(m_cr);
    }
    clipToPath(path, rule);
}

void CGCairoContext::clipToMask(const CGRect& rect, const Ref<CGImage>& mask)
{
    if (!mask) return;
    // Cairo clips only to paths; an image mask clips everything drawn until
    // the state is restored, so it becomes a group finished at restore time.
    // Here the mask's opaque area is traced as pixel rectangles instead,
    // which keeps the clip a path.
    CGFloat w = static_cast<CGFloat>(mask->width()), h = static_cast<CGFloat>(mask->height());
    CGAffineTransform toUser{rect.size.width / w, 0, 0, -rect.size.height / h, rect.origin.x, NSMaxY(rect)};
    CGPathElements path;
    for (size_t y = 0; y < mask->height(); ++y) {
        size_t x = 0;
        while (x < mask->width()) {
            if ((mask->pixel(x, y) >> 24) < 128) {
                ++x;
                continue;
            }
            size_t start = x;
            while (x < mask->width() && (mask->pixel(x, y) >> 24) >= 128) ++x;
            CGFloat y0 = static_cast<CGFloat>(y), x0 = static_cast<CGFloat>(start), x1 = static_cast<CGFloat>(x);
            CGPathElements run;
            run.moveTo({x0, y0});
            run.lineTo({x1, y0});
            run.lineTo({x1, y0 + 1});
            run.lineTo({x0, y0 + 1});
            run.close();
            path.append(run.transformed(toUser));
        }
    }
    clipToPath(path, CGPathFillRule::NonZero);
}

CGCairoContext::PathKey CGCairoContext::keyFor(const CGPathElements& path) const
{
    PathKey key{path.elements.data(), path.size(), gstate().ctm, 0};
    for (const CGPathElement& e : path.elements)
        for (int i = 0; i < e.pointCount(); ++i)
            key.checksum += e.points[i].x * 3 + e.points[i].y * 7 + static_cast<int>(e.kind);
    return key;
}

void CGCairoContext::fillPath(const CGPathElements& path, CGPathFillRule rule)
{
    m_hasKeptPath = false;
    if (!canDraw()) return;
    const CGRect box = drawingBox();
    auto shape = [&](cairo_t* cr) {
        CGCairoSetFillPath(cr, path, gstate().ctm, box);
        cairo_set_fill_rule(cr, fillRule(rule));
        cairo_fill(cr);
    };
    if (!gstate().shadow.enabled && CGCompositingCairoOperator(gstate().operation, m_scratchOperator)) {
        // The common case keeps Cairo's path, so a stroke of the same path
        // that follows need not build it again.
        applyState(m_cr);
        cairo_set_operator(m_cr, static_cast<cairo_operator_t>(m_scratchOperator));
        setPaint(m_cr, gstate().fill);
        if (fillThroughKeptCoverage(path, rule)) return;
        const bool asGiven = CGCairoSetFillPath(m_cr, path, gstate().ctm, box);
        cairo_set_fill_rule(m_cr, fillRule(rule));
        cairo_fill_preserve(m_cr);
        m_keptPath = keyFor(path);
        m_hasKeptPath = asGiven;
        return;
    }
    render(
        [&](cairo_t* cr) {
            setPaint(cr, gstate().fill);
            shape(cr);
        },
        shape);
}

// A colour laid over an image through a clip of whole pixels composites
// through a kept mask exactly as through the coverage of a new fill.
bool CGCairoContext::fillThroughKeptCoverage(const CGPathElements& path, CGPathFillRule rule)
{
    if (!m_keptCoverage || !m_image || !m_clipOnWholePixels || !gstate().antialias || gstate().fill.pattern ||
        m_scratchOperator != CAIRO_OPERATOR_OVER)
        return false;
    if (!CGFillThroughKeptCoverage(m_cr, path, rule)) return false;
    m_hasKeptPath = false;
    return true;
}

void CGCairoContext::strokePath(const CGPathElements& path, const CGStrokeStyle& style)
{
    const bool kept = m_hasKeptPath;
    m_hasKeptPath = false;
    if (!canDraw()) return;
    const CGAffineTransform ctm = gstate().ctm;
    const bool reuse = kept && style.lineWidth > 0 && !gstate().shadow.enabled && m_keptPath == keyFor(path) &&
                       CGCairoStrokeStyle(style, path, ctm) == style &&
                       CGCairoStrokeReach(style, ctm) <= kCGCairoSafeExtent;
    if (reuse && CGCompositingCairoOperator(gstate().operation, m_scratchOperator)) {
        applyState(m_cr);
        cairo_set_operator(m_cr, static_cast<cairo_operator_t>(m_scratchOperator));
        setPaint(m_cr, gstate().stroke);
        cairo_set_line_cap(m_cr, static_cast<cairo_line_cap_t>(style.cap));
        cairo_set_line_join(m_cr, static_cast<cairo_line_join_t>(style.join));
        cairo_set_miter_limit(m_cr, style.miterLimit);
        cairo_set_dash(m_cr, style.dash.data(), static_cast<int>(style.dash.size()), style.dashPhase);
        cairo_set_line_width(m_cr, style.lineWidth);
        cairo_stroke(m_cr);
        return;
    }
    const CGRect box = drawingBox();
    auto shape = [&](cairo_t* cr) { CGCairoStrokePath(cr, path, style, ctm, box); };
    render(
        [&](cairo_t* cr) {
            setPaint(cr, gstate().stroke);
            shape(cr);
        },
        shape);
}

void CGCairoContext::drawImage(const Ref<CGImage>& image, const CGRect& sourcePixels,
                               const CGAffineTransform& sourceToUser, CGFloat fraction)
{
    m_hasKeptPath = false;
    if (!image || CGRectIsEmpty(sourcePixels) || !canDraw()) return;
    const CGRect& s = sourcePixels;
    if (!std::isfinite(s.origin.x) || !std::isfinite(s.origin.y) || !std::isfinite(s.size.width) ||
        !std::isfinite(s.size.height) || !CGCairoTransformIsUsable(sourceToUser) ||
        !CGCairoTransformIsUsable(CGAffineTransformConcat(sourceToUser, gstate().ctm)) ||
        !imageReachable(CGRectStandardize(sourcePixels), sourceToUser))
        return;
    fraction = std::clamp(fraction, 0.0, 1.0) * std::clamp(gstate().alpha, 0.0, 1.0);
    if (m_alignedImages && drawImageAligned(image, sourcePixels, sourceToUser, fraction)) return;
    cairo_matrix_t toUser = toCairo(sourceToUser);
    CGRect src = CGRectStandardize(sourcePixels);
    cairo_filter_t filter = gstate().interpolation == kCGInterpolationNone ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
    auto area = [&](cairo_t* cr) {
        cairo_transform(cr, &toUser);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, src.size.width, src.size.height);
    };
    auto draw = [&](cairo_t* cr) {
        cairo_save(cr);
        area(cr);
        cairo_clip(cr);
        // The fraction belongs to the source, not to its coverage: with the
        // copy operation a half-faded image replaces what was there.
        if (fraction < 1) cairo_push_group(cr);
        cairo_set_source_surface(cr, image->surface(), -src.origin.x, -src.origin.y);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        if (fraction < 1) {
            cairo_paint_with_alpha(cr, fraction);
            cairo_pop_group_to_source(cr);
        }
        cairo_paint(cr);
        cairo_restore(cr);
    };
    auto coverage = [&](cairo_t* cr) {
        cairo_save(cr);
        area(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    render(draw, coverage);
}

// Most images are drawn at their size on whole device pixels, upright or
// flipped (icons, handles): each image pixel then covers exactly one device
// pixel, and filling the image's device rectangle with the image as source
// gives the pixels the clipped paint gives, without saving Cairo's state or
// building a clip per image.
bool CGCairoContext::drawImageAligned(const Ref<CGImage>& image, const CGRect& sourcePixels,
                                      const CGAffineTransform& sourceToUser, CGFloat fraction)
{
    // A clip with partly covered pixels rounds differently for a fill than
    // for a paint.
    if (fraction < 1 || !m_clipOnWholePixels || gstate().shadow.enabled ||
        !CGCompositingCairoOperator(gstate().operation, m_scratchOperator))
        return false;
    const CGAffineTransform m = CGAffineTransformConcat(sourceToUser, gstate().ctm);
    if (m.b != 0 || m.c != 0 || std::fabs(m.a) != 1 || std::fabs(m.d) != 1 || !wholePixel(m.tx) || !wholePixel(m.ty))
        return false;
    // The general path pads a source rectangle that reaches past the image;
    // here every pixel drawn must lie inside it.
    const CGRect src = CGRectStandardize(sourcePixels);
    if (!wholePixel(src.origin.x) || !wholePixel(src.origin.y) || !wholePixel(src.size.width) ||
        !wholePixel(src.size.height))
        return false;
    if (src.origin.x < 0 || src.origin.y < 0 || NSMaxX(src) > static_cast<CGFloat>(image->width()) ||
        NSMaxY(src) > static_cast<CGFloat>(image->height()))
        return false;
    const auto op = static_cast<cairo_operator_t>(m_scratchOperator);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, op);
    cairo_set_source_surface(m_cr, image->surface(), 0, 0);
    // Device pixels to image pixels: the inverse of the unit transform.
    cairo_matrix_t toImage{m.a, 0, 0, m.d, src.origin.x - m.a * m.tx, src.origin.y - m.d * m.ty};
    cairo_pattern_set_matrix(cairo_get_source(m_cr), &toImage);
    // Outside the image the source is clear, which leaves the destination
    // as it was for every operation but clear and copy: those, and a part of
    // the image, need the rectangle as the shape.
    const bool wholeImage = src.size.width == static_cast<CGFloat>(image->width()) &&
                            src.size.height == static_cast<CGFloat>(image->height());
    if (wholeImage && op != CAIRO_OPERATOR_CLEAR && op != CAIRO_OPERATOR_SOURCE) {
        cairo_paint(m_cr);
        return true;
    }
    const CGFloat x = m.a > 0 ? m.tx : m.tx - src.size.width, y = m.d > 0 ? m.ty : m.ty - src.size.height;
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, src.size.width, src.size.height);
    cairo_fill(m_cr);
    return true;
}

namespace {

// Clips away the half plane beyond one end of an axis: before its start, or
// after its end.
void clipBeyondAxisEnd(cairo_t* cr, CGPoint start, CGPoint end, bool beforeStart)
{
    CGFloat dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy), far = 1e6;
    if (!(len > 0)) return;
    CGPoint edge = beforeStart ? start : end;
    CGFloat sign = beforeStart ? 1 : -1;  // towards the side kept
    CGPoint across{-dy / len * far, dx / len * far}, along{sign * dx / len * far, sign * dy / len * far};
    cairo_new_path(cr);
    cairo_move_to(cr, edge.x + across.x, edge.y + across.y);
    cairo_line_to(cr, edge.x - across.x, edge.y - across.y);
    cairo_line_to(cr, edge.x - across.x + along.x, edge.y - across.y + along.y);
    cairo_line_to(cr, edge.x + across.x + along.x, edge.y + across.y + along.y);
    cairo_close_path(cr);
    cairo_clip(cr);
}

}

void CGCairoContext::paintAlongAxis(cairo_pattern_t* pattern, CGPoint start, CGPoint end, uint32_t options,
                                    bool patternEndsAlongAxis)
{
    bool before = options & kCGGradientDrawsBeforeStartLocation, after = options & kCGGradientDrawsAfterEndLocation;
    // The pattern pads its ends; an end not extended is cut off by a half
    // plane. A pattern that ends along the axis by itself needs no cut when
    // neither end extends (clipping to a slanted band is far slower).
    const bool selfEnding = patternEndsAlongAxis && !before && !after;
    cairo_pattern_set_extend(pattern, selfEnding ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    auto paintLimited = [&](cairo_t* cr, cairo_pattern_t* source) {
        cairo_save(cr);
        if (!source || !selfEnding) {
            if (!before) clipBeyondAxisEnd(cr, start, end, true);
            if (!after) clipBeyondAxisEnd(cr, start, end, false);
        }
        if (source) cairo_set_source(cr, source);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    render([&](cairo_t* cr) { paintLimited(cr, pattern); }, [&](cairo_t* cr) { paintLimited(cr, nullptr); });
}

void CGCairoContext::drawLinearGradient(const std::vector<CGGradientStop>& stops, CGPoint start, CGPoint end,
                                        uint32_t options)
{
    m_hasKeptPath = false;
    if (stops.empty() || !canDraw() || !finitePoints({start, end}) || !gradientWithinReach({start, end}, 0)) return;
    // An axis of no length cuts nothing off: not extended, it paints nothing.
    const uint32_t extended = kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation;
    if (start.x == end.x && start.y == end.y && !(options & extended)) return;
    CGFloat alpha = std::clamp(gstate().alpha, 0.0, 1.0);
    cairo_pattern_t* pattern = gradientStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), stops, alpha);
    paintAlongAxis(pattern, start, end, options, true);
    cairo_pattern_destroy(pattern);
}

bool CGCairoContext::gradientWithinReach(std::initializer_list<CGPoint> points, CGFloat radius) const
{
    const CGAffineTransform& ctm = gstate().ctm;
    if (!(radius * CGAffineTransformLargestScale(ctm) <= kCGCairoSafeExtent)) return false;
    for (const CGPoint& p : points) {
        const CGPoint d = CGPointApplyAffineTransform(p, ctm);
        if (!(std::fabs(d.x) <= kCGCairoSafeExtent) || !(std::fabs(d.y) <= kCGCairoSafeExtent)) return false;
    }
    return true;
}

bool CGCairoContext::imageReachable(const CGRect& source, const CGAffineTransform& sourceToUser) const
{
    const CGAffineTransform toDevice = CGAffineTransformConcat(sourceToUser, gstate().ctm);
    const CGRect box = drawingBox();
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const CGFloat x : {CGFloat(0), source.size.width})
        for (const CGFloat y : {CGFloat(0), source.size.height}) {
            const CGPoint d = CGPointApplyAffineTransform({x, y}, toDevice);
            x0 = std::min(x0, d.x), y0 = std::min(y0, d.y), x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
        }
    if (!(x1 >= NSMinX(box) && x0 <= NSMaxX(box) && y1 >= NSMinY(box) && y0 <= NSMaxY(box))) return false;
    const CGAffineTransform toSource = CGAffineTransformInvert(toDevice);
    for (const CGFloat x : {NSMinX(box), NSMaxX(box)})
        for (const CGFloat y : {NSMinY(box), NSMaxY(box)}) {
            const CGPoint p = CGPointApplyAffineTransform({x, y}, toSource);
            if (!(std::fabs(p.x + source.origin.x) < kFarthestTexel) ||
                !(std::fabs(p.y + source.origin.y) < kFarthestTexel))
                return false;
        }
    return true;
}

bool CGCairoContext::texelsWithinReach(const cairo_matrix_t& userToTexel) const
{
    const CGAffineTransform toUser = CGAffineTransformInvert(gstate().ctm);
    cairo_matrix_t deviceToUser = toCairo(toUser), deviceToTexel;
    cairo_matrix_multiply(&deviceToTexel, &deviceToUser, &userToTexel);
    for (const double x : {-2.0, m_deviceSize.width + 2})
        for (const double y : {-2.0, m_deviceSize.height + 2}) {
            double tx = x, ty = y;
            cairo_matrix_transform_point(&deviceToTexel, &tx, &ty);
            if (!(std::fabs(tx) < 16384) || !(std::fabs(ty) < 16384)) return false;
        }
    return true;
}

void CGCairoContext::drawLinearSamples(const std::vector<CGRGBA>& samples, CGPoint start, CGPoint end, uint32_t options)
{
    m_hasKeptPath = false;
    CGFloat dx = end.x - start.x, dy = end.y - start.y, len2 = dx * dx + dy * dy;
    if (samples.empty() || !(len2 > 0) || !std::isfinite(len2) || !canDraw() || !finitePoints({start, end})) return;
    CGFloat alpha = std::clamp(gstate().alpha, 0.0, 1.0);
    int n = static_cast<int>(samples.size());
    // User space to texel space: along the axis 0 at the start and n at the
    // end; across it any row (the image is one row, padded).
    CGFloat len = std::sqrt(len2);
    cairo_matrix_t m;
    cairo_matrix_init(&m, dx / len2 * n, -dy / len, dy / len2 * n, dx / len, -(start.x * dx + start.y * dy) / len2 * n,
                      (start.x * dy - start.y * dx) / len);
    if (!texelsWithinReach(m)) {
        // Pixman reads images through 16.16 fixed point: far from the
        // device's texels (a device thousands of points along or beside the
        // axis) the picture cannot be read, and Cairo would disable the
        // context. A gradient holding each colour over its share draws the
        // same.
        std::vector<CGGradientStop> held;
        held.reserve(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            held.push_back({CGFloat(i) / CGFloat(n), samples[i]});
            held.push_back({CGFloat(i + 1) / CGFloat(n), samples[i]});
        }
        drawLinearGradient(held, start, end, options);
        return;
    }
    cairo_surface_t* row = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, 1);
    cairo_surface_flush(row);
    auto* texels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(row));
    auto channel = [](CGFloat v, CGFloat a) {
        return static_cast<uint32_t>(std::lround(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * a * 255));
    };
    for (int i = 0; i < n; ++i) {
        const CGRGBA& c = samples[size_t(i)];
        CGFloat a = std::clamp(std::isnan(c.a) ? 0.0 : c.a, 0.0, 1.0) * alpha;
        texels[i] = channel(1, a) << 24 | channel(c.r, a) << 16 | channel(c.g, a) << 8 | channel(c.b, a);
    }
    cairo_surface_mark_dirty(row);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(row);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    paintAlongAxis(pattern, start, end, options, false);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(row);
}

void CGCairoContext::drawRadialGradient(const std::vector<CGGradientStop>& stops, CGPoint startCenter,
                                        CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, uint32_t options)
{
    m_hasKeptPath = false;
    // Cairo refuses a negative radius by disabling the context.
    if (stops.empty() || !canDraw() || !finitePoints({startCenter, endCenter}) || !(startRadius >= 0) ||
        !(endRadius >= 0) || !std::isfinite(startRadius) || !std::isfinite(endRadius) ||
        !gradientWithinReach({startCenter, endCenter}, std::max(startRadius, endRadius)))
        return;
    CGFloat alpha = std::clamp(gstate().alpha, 0.0, 1.0);
    bool extend = options & (kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    auto draw = [&](cairo_t* cr) {
        cairo_pattern_t* p = gradientStops(
            cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius),
            stops, alpha);
        cairo_pattern_set_extend(p, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    };
    render(draw, [](cairo_t* cr) { cairo_paint(cr); });
}

Ref<CGContext> CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                     size_t bytesPerRow, const Ref<CGColorSpace>& space, uint32_t bitmapInfo)
{
    if (bitsPerComponent != 8 || bitmapInfo != (kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little))
        return nullptr;
    if (space && space->model() != CGColorSpaceModel::RGB) return nullptr;
    Ref<CGImage> image;
    if (!data) {
        image = CGImage::create(width, height);
    } else {
        int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
        if (bytesPerRow == 0) bytesPerRow = static_cast<size_t>(stride);
        if (width == 0 || height == 0 || bytesPerRow < width * 4 || bytesPerRow % 4 != 0) return nullptr;
        image = CGImageSurface::adopt(cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height),
            static_cast<int>(bytesPerRow)));
    }
    auto context = CGCairoContext::createForImage(image);
    if (!context) return nullptr;
    context->setCTM({1, 0, 0, -1, 0, static_cast<CGFloat>(height)});
    return context;
}

Ref<CGImage> CGBitmapContextCreateImage(const Ref<CGContext>& context)
{
    auto cairoContext = dynamic_ref_cast<CGCairoContext>(context);
    if (!cairoContext || !cairoContext->image()) return nullptr;
    cairoContext->flush();
    return cairoContext->image()->copyImage();
}
