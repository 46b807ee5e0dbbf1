#include "CoreGraphics/CGCairoBounds.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGCairoPath.h"
#include "CoreGraphics/CGStrokeOutline.h"

namespace {

constexpr CGFloat kFlatness = 0.1;           // device pixels a cut fill's curves may stray
constexpr CGFloat kMostDashes = 1'000'000;   // a finer pattern is drawn solid
constexpr CGFloat kFinestDashPeriod = 0.25;  // device pixels: a finer pattern is drawn solid

// Sets a path given in device space, leaving the context's matrix as it was.
void setDevicePath(cairo_t* cr, const CGPathElements& devicePath)
{
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_identity_matrix(cr);
    CGCairoSetPath(cr, devicePath.elements);
    cairo_set_matrix(cr, &saved);
}

// An upper bound of the path's length: its control polygons'.
CGFloat lengthBound(const CGPathElements& path)
{
    CGFloat length = 0;
    CGPoint current{}, start{};
    auto to = [&](CGPoint p) {
        length += std::hypot(p.x - current.x, p.y - current.y);
        current = p;
    };
    for (const CGPathElement& e : path.elements) {
        switch (e.kind) {
        case CGPathElementKind::MoveTo: start = current = e.points[0]; break;
        case CGPathElementKind::LineTo: to(e.points[0]); break;
        case CGPathElementKind::CurveTo:
            for (const CGPoint& p : e.points) to(p);
            break;
        case CGPathElementKind::Close: to(start); break;
        }
    }
    return length;
}

void applyLineStyle(cairo_t* cr, const CGStrokeStyle& style)
{
    cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(style.cap));
    cairo_set_line_join(cr, static_cast<cairo_line_join_t>(style.join));
    cairo_set_miter_limit(cr, style.miterLimit);
    cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()), style.dashPhase);
    cairo_set_line_width(cr, style.lineWidth);
}

// A stroke with a sound style and a width above 0, through Cairo's stroker
// when it stays in range, else filled as its outline.
void strokeWide(cairo_t* cr, const CGPathElements& path, const CGStrokeStyle& style, const CGAffineTransform& ctm,
                const CGRect& deviceBox)
{
    if (CGCairoStrokeReach(style, ctm) <= kCGCairoSafeExtent && CGCairoPathFits(path, ctm)) {
        applyLineStyle(cr, style);
        CGCairoSetPath(cr, path.elements);
        cairo_stroke(cr);
        return;
    }
    setDevicePath(cr, CGStrokeOutline(path, style, ctm, deviceBox));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

}

bool CGCairoTransformIsUsable(const CGAffineTransform& t)
{
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.tx) || !std::isfinite(t.ty))
        return false;
    // Cairo works with the inverse and its products: a space squashed by
    // more than this (a sliver of no pixel for any size worth drawing) ends
    // in an error that disables the context.
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (!(std::fabs(det) >= 1e-60) || !std::isfinite(det)) return false;
    const CGAffineTransform inverse = CGAffineTransformInvert(t);
    return std::isfinite(inverse.a) && std::isfinite(inverse.b) && std::isfinite(inverse.c) &&
           std::isfinite(inverse.d) && std::isfinite(inverse.tx) && std::isfinite(inverse.ty);
}

CGStrokeStyle CGCairoStrokeStyle(const CGStrokeStyle& style, const CGPathElements& path, const CGAffineTransform& ctm)
{
    CGStrokeStyle s = style;
    if (s.cap != kCGLineCapButt && s.cap != kCGLineCapRound && s.cap != kCGLineCapSquare) s.cap = kCGLineCapButt;
    if (s.join != kCGLineJoinMiter && s.join != kCGLineJoinRound && s.join != kCGLineJoinBevel)
        s.join = kCGLineJoinMiter;
    if (std::isnan(s.miterLimit)) s.miterLimit = 10;
    if (!std::isfinite(s.dashPhase)) s.dashPhase = 0;
    if (s.dash.empty()) return s;
    CGFloat period = 0;
    bool sound = true;
    for (CGFloat d : s.dash) {
        sound = sound && std::isfinite(d) && d >= 0;
        period += d;
    }
    // An odd pattern runs twice before it repeats.
    if (s.dash.size() % 2) period *= 2;
    // A hairline's dashes are stepped in device pixels.
    const CGFloat scale = s.lineWidth > 0 ? CGAffineTransformLargestScale(ctm) : 1;
    if (!sound || !(period > 0) || !std::isfinite(period) || lengthBound(path) / period > kMostDashes ||
        !(period * scale >= kFinestDashPeriod))
        s.dash.clear();
    if (s.dash.empty()) s.dashPhase = 0;
    return s;
}

CGFloat CGCairoStrokeReach(const CGStrokeStyle& style, const CGAffineTransform& ctm)
{
    CGFloat factor = 1;
    if (style.cap == kCGLineCapSquare) factor = M_SQRT2;
    if (style.join == kCGLineJoinMiter) factor = std::max(factor, style.miterLimit);
    const CGFloat reach = std::max<CGFloat>(style.lineWidth, 1) / 2 * CGAffineTransformLargestScale(ctm) * factor;
    return std::isnan(reach) ? INFINITY : reach;
}

bool CGCairoPathFits(const CGPathElements& path, const CGAffineTransform& t, CGFloat extent)
{
    for (const CGPathElement& e : path.elements)
        for (int i = 0; i < e.pointCount(); ++i) {
            const CGPoint p = CGPointApplyAffineTransform(e.points[i], t);
            // Written so that a value that is not a number fails.
            if (!(std::fabs(p.x) <= extent) || !(std::fabs(p.y) <= extent)) return false;
        }
    return true;
}

bool CGCairoSetFillPath(cairo_t* cr, const CGPathElements& path, const CGAffineTransform& ctm, const CGRect& deviceBox)
{
    if (CGCairoPathFits(path, ctm)) {
        CGCairoSetPath(cr, path.elements);
        return true;
    }
    CGPathElements cut;
    std::vector<CGPoint> polygon;
    bool broken = false;
    auto flush = [&] {
        if (!broken && polygon.size() >= 3) {
            CGClipPolygonToBox(polygon, deviceBox);
            if (polygon.size() >= 3) {
                cut.moveTo(polygon[0]);
                for (size_t i = 1; i < polygon.size(); ++i) cut.lineTo(polygon[i]);
                cut.close();
            }
        }
        polygon.clear();
        broken = false;
    };
    CGPathVisitFlattenedNear(path, ctm, deviceBox, kFlatness, [&](CGPathElementKind kind, CGPoint p) {
        // A move or a close ends a subpath; a close hands
        // over the start, where drawing goes on.
        if (kind != CGPathElementKind::LineTo) flush();
        polygon.push_back(p);
        broken = broken || !std::isfinite(p.x) || !std::isfinite(p.y);
        return true;
    });
    flush();
    setDevicePath(cr, cut);
    return false;
}

void CGCairoStrokePath(cairo_t* cr, const CGPathElements& path, const CGStrokeStyle& style,
                       const CGAffineTransform& ctm, const CGRect& deviceBox)
{
    CGStrokeStyle s = CGCairoStrokeStyle(style, path, ctm);
    if (s.lineWidth > 0) {
        strokeWide(cr, path, s, ctm, deviceBox);
        return;
    }
    // The thinnest line is stroked in device space. A view at a fractional
    // offset in its window still draws its hairlines on whole pixel rows:
    // the offset is rounded when the transform only moves, flips or turns
    // by quarters.
    CGAffineTransform device = ctm;
    auto unit = [](CGFloat v) { return v == 0 || v == 1 || v == -1; };
    if (unit(ctm.a) && unit(ctm.b) && unit(ctm.c) && unit(ctm.d)) {
        device.tx = std::round(ctm.tx);
        device.ty = std::round(ctm.ty);
    }
    s.lineWidth = 1;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_identity_matrix(cr);
    strokeWide(cr, path.transformed(device), s, CGAffineTransformIdentity, deviceBox);
    cairo_set_matrix(cr, &saved);
}
