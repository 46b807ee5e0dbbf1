/*
 * Holds a list of path elements together with a stroke style, a flatness and a winding rule.
 * Building methods append elements, and fill, stroke and clip hand them to the current context's
 * graphics port. Every change to the elements goes through edited(), which first gives the path a
 * fresh stamp, so a stamp marks one state of the content. A copy keeps its source's stamp until
 * its first edit. New paths read the class defaults, which are atomics, only at construction, so
 * later default changes leave existing paths alone.
 */
#include "AppKit/NSBezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"

NS_CLASS_DEFINE(NSBezierPath)

namespace {
// Class defaults, read and written from any thread.
std::atomic<CGFloat> g_defaultLineWidth{1.0};
std::atomic<CGFloat> g_defaultFlatness{0.6};
std::atomic<CGFloat> g_defaultMiterLimit{10.0};
std::atomic<NSWindingRule> g_defaultWindingRule{NSNonZeroWindingRule};
std::atomic<NSLineCapStyle> g_defaultLineCap{NSButtLineCapStyle};
std::atomic<NSLineJoinStyle> g_defaultLineJoin{NSMiterLineJoinStyle};

// Control-point distance for a quarter circle drawn as one cubic.
constexpr CGFloat kKappa = 0.55228474983079339840;

// Stamps are handed to each thread a block at a time, so that building a
// path point by point costs no atomic operation per point. 0 is no stamp.
uint64_t freshStamp()
{
    // Each thread takes 2^20 stamps with a single fetch_add. Relaxed order is enough because the
    // atomic add alone keeps blocks from overlapping.
    constexpr uint64_t kBlock = uint64_t(1) << 20;
    // Starts at one block, not 0, so 0 is never issued.
    static std::atomic<uint64_t> nextBlock{kBlock};
    // Both start at 0, so a thread's first call takes a block. Example: the first thread gets
    // stamps 1048576 through 2097151.
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        next = nextBlock.fetch_add(kBlock, std::memory_order_relaxed);
        end = next + kBlock;
    }
    return next++;
}

CGContext* currentPort()
{
    auto context = NSGraphicsContext::currentContext();
    // With no current context this is null, and fill, stroke and the clip methods return without
    // drawing.
    return context ? context->graphicsPort() : nullptr;
}
}

NSBezierPath::NSBezierPath()
    : m_stamp(freshStamp())
{
    m_style.lineWidth = g_defaultLineWidth.load();
    m_style.miterLimit = g_defaultMiterLimit.load();
    m_style.cap = static_cast<CGLineCap>(g_defaultLineCap.load());
    m_style.join = static_cast<CGLineJoin>(g_defaultLineJoin.load());
    m_flatness = g_defaultFlatness.load();
    m_windingRule = g_defaultWindingRule.load();
}

Ref<NSBezierPath> NSBezierPath::bezierPath() { return make<NSBezierPath>(); }

Ref<NSBezierPath> NSBezierPath::bezierPathWithRect(const NSRect& rect)
{
    auto path = bezierPath();
    path->appendBezierPathWithRect(rect);
    return path;
}

Ref<NSBezierPath> NSBezierPath::bezierPathWithOvalInRect(const NSRect& rect)
{
    auto path = bezierPath();
    path->appendBezierPathWithOvalInRect(rect);
    return path;
}

Ref<NSBezierPath> NSBezierPath::bezierPathWithRoundedRect(const NSRect& rect, CGFloat xRadius, CGFloat yRadius)
{
    auto path = bezierPath();
    path->appendBezierPathWithRoundedRect(rect, xRadius, yRadius);
    return path;
}

void NSBezierPath::fillRect(const NSRect& rect) { bezierPathWithRect(rect)->fill(); }
void NSBezierPath::strokeRect(const NSRect& rect) { bezierPathWithRect(rect)->stroke(); }
void NSBezierPath::clipRect(const NSRect& rect) { bezierPathWithRect(rect)->addClip(); }

void NSBezierPath::strokeLineFromPoint(NSPoint from, NSPoint to)
{
    auto path = bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    path->stroke();
}

CGFloat NSBezierPath::defaultLineWidth() { return g_defaultLineWidth.load(); }
void NSBezierPath::setDefaultLineWidth(CGFloat width) { g_defaultLineWidth.store(width); }
CGFloat NSBezierPath::defaultFlatness() { return g_defaultFlatness.load(); }
void NSBezierPath::setDefaultFlatness(CGFloat flatness) { g_defaultFlatness.store(flatness); }
NSWindingRule NSBezierPath::defaultWindingRule() { return g_defaultWindingRule.load(); }
void NSBezierPath::setDefaultWindingRule(NSWindingRule rule) { g_defaultWindingRule.store(rule); }
NSLineCapStyle NSBezierPath::defaultLineCapStyle() { return g_defaultLineCap.load(); }
void NSBezierPath::setDefaultLineCapStyle(NSLineCapStyle style) { g_defaultLineCap.store(style); }
NSLineJoinStyle NSBezierPath::defaultLineJoinStyle() { return g_defaultLineJoin.load(); }
void NSBezierPath::setDefaultLineJoinStyle(NSLineJoinStyle style) { g_defaultLineJoin.store(style); }
CGFloat NSBezierPath::defaultMiterLimit() { return g_defaultMiterLimit.load(); }
void NSBezierPath::setDefaultMiterLimit(CGFloat limit) { g_defaultMiterLimit.store(limit); }

// Any write to m_path must follow a call to this. One call covers a run of writes made straight to
// m_path right after it, as the shape builders below do.
CGPathElements& NSBezierPath::edited()
{
    m_stamp = freshStamp();
    return m_path;
}

void NSBezierPath::requireCurrentPoint(const char* method) const
{
    // Only an empty path lacks a current point. The message names the calling method.
    if (m_path.empty())
        NSException::raise(NSGenericException, std::string("NSBezierPath ") + method + ": no current point");
}

void NSBezierPath::moveToPoint(NSPoint p) { edited().moveTo(p); }

void NSBezierPath::lineToPoint(NSPoint p)
{
    requireCurrentPoint("lineToPoint:");
    edited().lineTo(p);
}

void NSBezierPath::curveToPoint(NSPoint end, NSPoint control1, NSPoint control2)
{
    requireCurrentPoint("curveToPoint:controlPoint1:controlPoint2:");
    edited().curveTo(control1, control2, end);
}

void NSBezierPath::relativeMoveToPoint(NSPoint d)
{
    requireCurrentPoint("relativeMoveToPoint:");
    NSPoint c = currentPoint();
    edited().moveTo({c.x + d.x, c.y + d.y});
}

void NSBezierPath::relativeLineToPoint(NSPoint d)
{
    requireCurrentPoint("relativeLineToPoint:");
    NSPoint c = currentPoint();
    edited().lineTo({c.x + d.x, c.y + d.y});
}

void NSBezierPath::relativeCurveToPoint(NSPoint end, NSPoint control1, NSPoint control2)
{
    requireCurrentPoint("relativeCurveToPoint:controlPoint1:controlPoint2:");
    NSPoint c = currentPoint();
    edited().curveTo({c.x + control1.x, c.y + control1.y}, {c.x + control2.x, c.y + control2.y},
                     {c.x + end.x, c.y + end.y});
}

void NSBezierPath::closePath()
{
    // Does nothing, and keeps the stamp, on an empty path or one already ending in a close.
    if (!m_path.empty() && m_path.elements.back().kind != CGPathElementKind::Close) edited().close();
}

NSPoint NSBezierPath::currentPoint() const
{
    NSPoint p;
    if (!m_path.currentPoint(p)) NSException::raise(NSGenericException, "NSBezierPath currentPoint: no current point");
    return p;
}

void NSBezierPath::appendBezierPath(const Ref<NSBezierPath>& other)
{
    if (other) edited().append(other->m_path);
}

void NSBezierPath::appendBezierPathWithRect(const NSRect& rect)
{
    edited().moveTo({NSMinX(rect), NSMinY(rect)});
    m_path.lineTo({NSMaxX(rect), NSMinY(rect)});
    m_path.lineTo({NSMaxX(rect), NSMaxY(rect)});
    m_path.lineTo({NSMinX(rect), NSMaxY(rect)});
    m_path.close();
}

void NSBezierPath::appendBezierPathWithOvalInRect(const NSRect& r)
{
    // Four quarter-circle cubics run counterclockwise from the middle of the right edge. Example:
    // for rect 0,0 10×20, the center is (5, 10), the path starts at (10, 10), and the first curve
    // ends at (5, 20).
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2, cx = NSMidX(r), cy = NSMidY(r);
    CGFloat kx = rx * kKappa, ky = ry * kKappa;
    edited().moveTo({cx + rx, cy});
    m_path.curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    m_path.curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    m_path.curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    m_path.curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    m_path.close();
}

void NSBezierPath::appendBezierPathWithRoundedRect(const NSRect& r, CGFloat xRadius, CGFloat yRadius)
{
    // The radii are clamped to half the size. Example: a 100×40 rect with radii 30, 30 uses 30
    // across and 20 up.
    xRadius = std::min(xRadius, r.size.width / 2);
    yRadius = std::min(yRadius, r.size.height / 2);
    // Written as a negation so that a NaN radius, as well as zero or a negative one, gives a plain
    // rectangle.
    if (!(xRadius > 0 && yRadius > 0)) {
        appendBezierPathWithRect(r);
        return;
    }
    CGFloat x0 = NSMinX(r), y0 = NSMinY(r), x1 = NSMaxX(r), y1 = NSMaxY(r);
    // Control points sit this far in from each corner along the edges, so each corner curve leaves
    // and meets the straight sides tangentially.
    CGFloat kx = xRadius * (1 - kKappa), ky = yRadius * (1 - kKappa);
    // Ten elements follow: a move, four lines, four curves and a close.
    m_path.elements.reserve(m_path.size() + 10);
    edited().moveTo({x0 + xRadius, y0});
    m_path.lineTo({x1 - xRadius, y0});
    m_path.curveTo({x1 - kx, y0}, {x1, y0 + ky}, {x1, y0 + yRadius});
    m_path.lineTo({x1, y1 - yRadius});
    m_path.curveTo({x1, y1 - ky}, {x1 - kx, y1}, {x1 - xRadius, y1});
    m_path.lineTo({x0 + xRadius, y1});
    m_path.curveTo({x0 + kx, y1}, {x0, y1 - ky}, {x0, y1 - yRadius});
    m_path.lineTo({x0, y0 + yRadius});
    m_path.curveTo({x0, y0 + ky}, {x0 + kx, y0}, {x0 + xRadius, y0});
    m_path.close();
}

void NSBezierPath::appendBezierPathWithPoints(const NSPoint* points, NSInteger count)
{
    if (!points) return;
    for (NSInteger i = 0; i < count; ++i) {
        // The first point starts a subpath only on an empty path. Otherwise every point, including
        // the first, is a line from the current point. A count of 0 or less adds nothing.
        if (m_path.empty()) edited().moveTo(points[i]);
        else edited().lineTo(points[i]);
    }
}

void NSBezierPath::appendBezierPathWithArcWithCenter(NSPoint center, CGFloat radius, CGFloat startAngle,
                                                     CGFloat endAngle, bool clockwise)
{
    // The sweep, in the direction asked, reduced to at most one turn.
    CGFloat sweep = clockwise ? startAngle - endAngle : endAngle - startAngle;
    // Example: counterclockwise from 0 to 450 degrees gives 90. A sweep of exactly 360 is kept,
    // drawing a full circle.
    if (sweep > 360) sweep = std::fmod(sweep, 360.0);
    // Example: clockwise from 0 to 90 gives −90, which becomes 270, and the next line makes it
    // −270.
    if (sweep < 0) sweep = std::fmod(sweep, 360.0) + 360;
    // The sign of the sweep carries the direction, negative for clockwise, into appendArc, which
    // takes radians.
    if (clockwise) sweep = -sweep;
    constexpr CGFloat toRadians = std::numbers::pi / 180;
    edited().appendArc(center, radius, radius, startAngle * toRadians, sweep * toRadians);
}

void NSBezierPath::appendBezierPathWithArcFromPoint(NSPoint p1, NSPoint p2, CGFloat radius)
{
    requireCurrentPoint("appendBezierPathWithArcFromPoint:toPoint:radius:");
    NSPoint p0 = currentPoint();
    // a runs from the corner p1 back to the current point, and b runs from p1 to p2. Their cross
    // product is zero when the three points are collinear.
    CGFloat ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    CGFloat la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    CGFloat cross = ax * by - ay * bx;
    // Without a corner (a point repeated, or all on one line) arct draws a
    // line to the first point.
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12 * la * lb) {
        edited().lineTo(p1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    // theta is the angle between the legs. The clamp keeps rounding from pushing the dot product
    // out of acos's domain.
    CGFloat theta = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
    // Example: a right-angle corner with radius 10 has tangent points 10 from the corner along
    // each leg, and a center 10/sin 45° ≈ 14.14 out along the bisector.
    CGFloat tangentDistance = radius / std::tan(theta / 2);
    NSPoint t1{p1.x + ax * tangentDistance, p1.y + ay * tangentDistance};
    NSPoint t2{p1.x + bx * tangentDistance, p1.y + by * tangentDistance};
    // The sum of the unit legs points along the bisector and is non-zero, because collinear legs
    // were turned away above.
    CGFloat mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    CGFloat centerDistance = radius / std::sin(theta / 2);
    NSPoint c{p1.x + mx / ml * centerDistance, p1.y + my / ml * centerDistance};
    CGFloat a1 = std::atan2(t1.y - c.y, t1.x - c.x), a2 = std::atan2(t2.y - c.y, t2.x - c.x);
    // Wrapping into ±π keeps the short arc between the tangent points, the one that faces the
    // corner.
    CGFloat sweep = a2 - a1;
    while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
    size_t lineIndex = m_path.size();
    // Overwrites point 0 of the first element appendArc adds and the end point of its last curve.
    edited().appendArc(c, radius, radius, a1, sweep);
    // Start and end exactly on the tangent points, not on cos/sin round-off.
    edited().elements[lineIndex].points[0] = t1;
    edited().elements.back().points[2] = t2;
}

void NSBezierPath::appendBezierPathWithGlyph(uint32_t glyph, const Ref<NSFont>& font)
{
    appendBezierPathWithGlyphs(&glyph, 1, font);
}

void NSBezierPath::appendBezierPathWithGlyphs(const uint32_t* glyphs, NSInteger count, const Ref<NSFont>& font)
{
    requireCurrentPoint("appendBezierPathWithGlyphs:count:inFont:");
    if (!font || !glyphs) return;
    NSPoint pen = currentPoint();
    for (NSInteger i = 0; i < count; ++i) {
        // Each glyph's outline is placed at the pen, and the pen then moves right by that glyph's
        // advance.
        font->cgFont()->appendGlyphOutline(glyphs[i], font->pointSize(), pen, edited());
        pen.x += font->advancementForGlyph(glyphs[i]).width;
    }
    // Leaves the current point just after the last glyph, so a further run continues from there.
    edited().moveTo(pen);
}

bool NSBezierPath::containsPoint(NSPoint p) const { return m_path.contains(p, fillRule()); }

NSBezierPathElement NSBezierPath::elementAtIndex(NSInteger index) const { return elementAtIndex(index, nullptr); }

NSBezierPathElement NSBezierPath::elementAtIndex(NSInteger index, NSPoint* points) const
{
    // Negative or too-large indexes raise NSRangeException before any element is read.
    if (index < 0 || index >= elementCount())
        NSException::raise(NSRangeException, "NSBezierPath elementAtIndex: index out of range");
    const CGPathElement& e = m_path.elements[static_cast<size_t>(index)];
    // The caller's buffer must hold the element's point count, which is three for a curve.
    if (points)
        for (int i = 0; i < e.pointCount(); ++i) points[i] = e.points[i];
    return static_cast<NSBezierPathElement>(e.kind);
}

void NSBezierPath::setAssociatedPoints(const NSPoint* points, NSInteger index)
{
    if (index < 0 || index >= elementCount())
        NSException::raise(NSRangeException, "NSBezierPath setAssociatedPoints:atIndex: index out of range");
    // A null buffer, after the range check, changes nothing and keeps the stamp.
    if (!points) return;
    CGPathElement& e = edited().elements[static_cast<size_t>(index)];
    for (int i = 0; i < e.pointCount(); ++i) e.points[i] = points[i];
}

Ref<NSBezierPath> NSBezierPath::bezierPathByFlatteningPath() const
{
    return bezierPathByFlatteningPathWithTolerance(defaultFlatness());
}

Ref<NSBezierPath> NSBezierPath::bezierPathByFlatteningPathWithTolerance(CGFloat tolerance) const
{
    auto path = static_ref_cast<NSBezierPath>(copy());
    // The copy keeps the style, flatness and winding rule. Writing the new elements through
    // edited() gives it its own stamp.
    path->edited() = m_path.flattened(tolerance);
    return path;
}

Ref<NSBezierPath> NSBezierPath::bezierPathByReversingPath() const
{
    auto path = static_ref_cast<NSBezierPath>(copy());
    path->edited() = m_path.reversed();
    return path;
}

void NSBezierPath::transformUsingAffineTransform(const Ref<NSAffineTransform>& transform)
{
    if (transform) edited().transform(transform->cgTransform());
}

void NSBezierPath::setLineDash(const CGFloat* pattern, NSInteger count, CGFloat phase)
{
    // A null pattern or a count of zero or less clears the dash.
    m_style.dash.assign(pattern, pattern + (pattern && count > 0 ? count : 0));
    m_style.dashPhase = phase;
}

void NSBezierPath::getLineDash(CGFloat* pattern, NSInteger* count, CGFloat* phase) const
{
    // The buffer must hold the whole pattern, so callers can ask first with a null pattern to get
    // the count.
    if (pattern) std::copy(m_style.dash.begin(), m_style.dash.end(), pattern);
    if (count) *count = static_cast<NSInteger>(m_style.dash.size());
    if (phase) *phase = m_style.dashPhase;
}

void NSBezierPath::fill() const
{
    CGContext* port = currentPort();
    if (!port) return;
    // While the port's state asks only for focus rings, the path is drawn as a focus ring instead
    // of being filled.
    if (port->gstate().focusRingOnly) return DrawFocusRingForPath(*this);
    port->fillPath(m_path, fillRule());
}

void NSBezierPath::stroke() const
{
    CGContext* port = currentPort();
    if (!port) return;
    if (port->gstate().focusRingOnly) return DrawFocusRingForPath(*this);
    port->strokePath(m_path, m_style);
}

void NSBezierPath::addClip() const
{
    // addClip intersects the port's clip with the path, while setClip below replaces the clip.
    if (CGContext* port = currentPort()) port->clipToPath(m_path, fillRule());
}

void NSBezierPath::setClip() const
{
    if (CGContext* port = currentPort()) port->replaceClip(m_path, fillRule());
}

Id NSBezierPath::copy() const
{
    auto path = alloc<NSBezierPath>();
    path->m_path = m_path;
    // The copy shares the stamp because its elements are the same; its first edit gives it a new
    // one.
    path->m_stamp = m_stamp;
    path->m_style = m_style;
    path->m_flatness = m_flatness;
    path->m_windingRule = m_windingRule;
    return path;
}

Ref<NSString> NSBezierPath::description() const
{
    std::string text = "NSBezierPath {";
    // Each element's text fits easily, since %g prints at most six significant digits per number,
    // and snprintf truncates rather than overflows.
    char buffer[160];
    for (const CGPathElement& e : m_path.elements) {
        const CGPoint* p = e.points;
        switch (e.kind) {
        case CGPathElementKind::MoveTo: std::snprintf(buffer, sizeof buffer, " %g %g moveto", p[0].x, p[0].y); break;
        case CGPathElementKind::LineTo: std::snprintf(buffer, sizeof buffer, " %g %g lineto", p[0].x, p[0].y); break;
        case CGPathElementKind::CurveTo:
            std::snprintf(buffer, sizeof buffer, " %g %g %g %g %g %g curveto", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x,
                          p[2].y);
            break;
        case CGPathElementKind::Close: std::snprintf(buffer, sizeof buffer, " closepath"); break;
        }
        text += buffer;
    }
    // Example: a line from (0, 0) to (10, 0), then closed, reads "NSBezierPath { 0 0 moveto 10 0
    // lineto closepath }".
    return NSString::stringWithUTF8String(text + " }");
}
