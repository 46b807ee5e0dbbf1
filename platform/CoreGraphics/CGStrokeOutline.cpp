#include "CoreGraphics/CGStrokeOutline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kTolerance = 0.1;  // device pixels a flattened curve or arc may stray
constexpr int kMaxArcDepth = 30;

bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

CGPoint add(CGPoint a, CGPoint b, CGFloat s = 1) { return {a.x + b.x * s, a.y + b.y * s}; }

CGPoint lerp(CGPoint a, CGPoint b, CGFloat t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

CGPoint unit(CGPoint from, CGPoint to)
{
    const CGFloat dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    return {dx / len, dy / len};
}

// The normal to the left of a direction in a y-up frame.
CGPoint leftOf(CGPoint d) { return {-d.y, d.x}; }

bool boxesMeet(CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1, const CGRect& box)
{
    return x1 >= NSMinX(box) && x0 <= NSMaxX(box) && y1 >= NSMinY(box) && y0 <= NSMaxY(box);
}

// A run of points to stroke: an open or closed polyline, or, with a single
// point, a dot facing `facing` (a zero-length dash or subpath).
struct Polyline {
    std::vector<CGPoint> points;
    bool closed = false;
    CGPoint facing{1, 0};
    bool dash = false;  // Cairo draws square dots for dashes only
};

class Outline {
public:
    Outline(const CGStrokeStyle& style, const CGAffineTransform& ctm, const CGRect& box, CGFloat scale, CGFloat half)
        : m_style(style)
        , m_ctm(ctm)
        , m_box(box)
        , m_scale(scale)
        , m_half(half)
    { }

    bool drawsAnything() const { return m_half > 0; }
    bool coversBox() const { return m_coversBox; }
    CGPathElements take() { return std::move(m_out); }

    void stroke(const Polyline& line)
    {
        std::vector<CGPoint> p;
        p.reserve(line.points.size());
        for (const CGPoint& q : line.points)
            if (p.empty() || !(q == p.back())) p.push_back(q);
        if (line.closed && p.size() > 1 && p.front() == p.back()) p.pop_back();
        if (p.size() == 1) {
            dot(p[0], line.facing, line.dash);
            return;
        }
        const size_t n = p.size(), segments = line.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) band(p[i], p[(i + 1) % n]);
        for (size_t i = line.closed ? 0 : 1; i < (line.closed ? n : n - 1); ++i)
            join(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
        if (!line.closed) {
            cap(p[0], unit(p[1], p[0]));
            cap(p[n - 1], unit(p[n - 2], p[n - 1]));
        }
    }

private:
    // Appends a convex polygon given in user space, in device space, cut to
    // the box and wound counterclockwise (in device space).
    void piece(const CGPoint* points, size_t count)
    {
        if (m_coversBox) return;
        m_scratch.clear();
        CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (size_t i = 0; i < count; ++i) {
            const CGPoint d = CGPointApplyAffineTransform(points[i], m_ctm);
            if (!finite(d)) return;
            x0 = std::min(x0, d.x), y0 = std::min(y0, d.y), x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
            m_scratch.push_back(d);
        }
        if (!boxesMeet(x0, y0, x1, y1, m_box)) return;
        CGClipPolygonToBox(m_scratch, m_box);
        if (m_scratch.size() < 3) return;
        CGFloat area = 0;
        for (size_t i = 0; i < m_scratch.size(); ++i) {
            const CGPoint& a = m_scratch[i];
            const CGPoint& b = m_scratch[(i + 1) % m_scratch.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (!(area != 0)) return;
        // A piece that covers the whole box is the whole answer: a wide pen
        // would otherwise send every piece of its path on.
        if (std::fabs(area) / 2 >= m_box.size.width * m_box.size.height * (1 - 1e-9)) {
            m_out = {};
            m_out.moveTo(m_box.origin);
            m_out.lineTo({NSMaxX(m_box), NSMinY(m_box)});
            m_out.lineTo({NSMaxX(m_box), NSMaxY(m_box)});
            m_out.lineTo({NSMinX(m_box), NSMaxY(m_box)});
            m_out.close();
            m_coversBox = true;
            return;
        }
        if (area < 0) std::reverse(m_scratch.begin(), m_scratch.end());
        m_out.moveTo(m_scratch[0]);
        for (size_t i = 1; i < m_scratch.size(); ++i) m_out.lineTo(m_scratch[i]);
        m_out.close();
    }
    void piece(std::initializer_list<CGPoint> points) { piece(points.begin(), points.size()); }

    void band(CGPoint a, CGPoint b)
    {
        const CGPoint n = leftOf(unit(a, b));
        piece({add(a, n, m_half), add(b, n, m_half), add(b, n, -m_half), add(a, n, -m_half)});
    }

    // The outer side of the turn at `at`, between the bands of the two
    // segments meeting there.
    void join(CGPoint before, CGPoint at, CGPoint after)
    {
        const CGPoint d1 = unit(before, at), d2 = unit(at, after);
        const CGFloat cross = d1.x * d2.y - d1.y * d2.x, dot = d1.x * d2.x + d1.y * d2.y;
        if (cross == 0 && dot > 0) return;  // straight on
        // The outer side is away from the turn; a full reversal has its
        // wedge straight ahead.
        const CGFloat side = cross > 0 ? -1 : 1;
        const CGPoint n1{leftOf(d1).x * side, leftOf(d1).y * side}, n2{leftOf(d2).x * side, leftOf(d2).y * side};
        switch (m_style.join) {
        case kCGLineJoinRound: {
            const CGFloat a1 = std::atan2(n1.y, n1.x);
            CGFloat sweep = std::atan2(n2.y, n2.x) - a1;
            if (sweep > M_PI) sweep -= 2 * M_PI;
            if (sweep < -M_PI) sweep += 2 * M_PI;
            if (cross == 0) sweep = -side * M_PI;  // ahead, through d1
            wedge(at, a1, sweep);
            return;
        }
        case kCGLineJoinMiter: {
            const CGFloat cosine = n1.x * n2.x + n1.y * n2.y, limit = m_style.miterLimit;
            if (2 <= limit * limit * (1 + cosine)) {
                const CGPoint tip = add(at, {n1.x + n2.x, n1.y + n2.y}, m_half / (1 + cosine));
                piece({at, add(at, n1, m_half), tip, add(at, n2, m_half)});
                return;
            }
            [[fallthrough]];
        }
        case kCGLineJoinBevel: piece({at, add(at, n1, m_half), add(at, n2, m_half)}); return;
        }
    }

    // The cap at an open end, `outward` pointing away from the line.
    void cap(CGPoint end, CGPoint outward)
    {
        const CGPoint n = leftOf(outward);
        switch (m_style.cap) {
        case kCGLineCapButt: return;
        case kCGLineCapSquare: {
            const CGPoint far = add(end, outward, m_half);
            piece({add(end, n, -m_half), add(far, n, -m_half), add(far, n, m_half), add(end, n, m_half)});
            return;
        }
        case kCGLineCapRound: wedge(end, std::atan2(-n.y, -n.x), M_PI); return;
        }
    }

    // A zero-length piece: its caps either side.
    void dot(CGPoint at, CGPoint facing, bool dash)
    {
        if (m_style.cap == kCGLineCapSquare && !dash) return;
        cap(at, facing);
        cap(at, {-facing.x, -facing.y});
        if (m_style.cap == kCGLineCapSquare) band(add(at, facing, -1e-9), add(at, facing, 1e-9));
    }

    // The pie slice of the pen's circle from `start` through `sweep` (at
    // most a half turn), refined only where it meets the box.
    void wedge(CGPoint centre, CGFloat start, CGFloat sweep)
    {
        m_arc.clear();
        m_arc.push_back(centre);
        m_arc.push_back(pointAt(centre, start));
        const int quarters = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
        for (int q = 0; q < quarters; ++q)
            arc(centre, start + sweep * q / quarters, start + sweep * (q + 1) / quarters, 0);
        piece(m_arc.data(), m_arc.size());
    }

    CGPoint pointAt(CGPoint centre, CGFloat angle) const
    {
        return {centre.x + m_half * std::cos(angle), centre.y + m_half * std::sin(angle)};
    }

    // Appends the points after a0 up to a1. Between its chord and the arc a
    // piece lies within the triangle of its ends and their tangents'
    // meeting point: a piece whose triangle misses the box stays a chord.
    void arc(CGPoint centre, CGFloat a0, CGFloat a1, int depth)
    {
        const CGFloat half = (a1 - a0) / 2;
        const CGFloat sag = m_half * (1 - std::cos(half)) * m_scale;
        if (depth < kMaxArcDepth && sag > kTolerance) {
            const CGFloat mid = a0 + half, reach = m_half / std::cos(half);
            const CGPoint corners[3] = {pointAt(centre, a0),
                                        {centre.x + reach * std::cos(mid), centre.y + reach * std::sin(mid)},
                                        pointAt(centre, a1)};
            CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const CGPoint& c : corners) {
                const CGPoint d = CGPointApplyAffineTransform(c, m_ctm);
                x0 = std::min(x0, d.x), y0 = std::min(y0, d.y), x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
            }
            if (boxesMeet(x0, y0, x1, y1, m_box)) {
                arc(centre, a0, mid, depth + 1);
                arc(centre, mid, a1, depth + 1);
                return;
            }
        }
        m_arc.push_back(pointAt(centre, a1));
    }

    const CGStrokeStyle& m_style;
    CGAffineTransform m_ctm;
    CGRect m_box;
    CGFloat m_scale;
    CGFloat m_half;
    CGPathElements m_out;
    bool m_coversBox = false;
    std::vector<CGPoint> m_scratch, m_arc;
};

// Cuts a polyline into its dashes as Cairo does: the pattern starts afresh
// on every subpath at the phase, an odd pattern runs twice with the roles
// swapped, and on a closed subpath a dash running through the start joins
// the one that ends there.
class Dasher {
public:
    explicit Dasher(const CGStrokeStyle& style)
        : m_dashes(style.dash)
    {
        if (m_dashes.size() % 2) m_dashes.insert(m_dashes.end(), style.dash.begin(), style.dash.end());
        for (CGFloat d : m_dashes) m_period += d;
        m_phase = std::fmod(style.dashPhase, m_period);
        if (m_phase < 0) m_phase += m_period;
    }

    void cut(const Polyline& line, std::vector<Polyline>& out)
    {
        size_t index = 0;
        bool on = true;
        CGFloat offset = m_phase;
        while (offset > 0 && offset >= m_dashes[index]) {
            offset -= m_dashes[index];
            index = (index + 1) % m_dashes.size();
            on = !on;
        }
        CGFloat remaining = m_dashes[index] - offset;
        const size_t first = out.size();
        const bool startsOn = on;
        Polyline current;
        if (on) current.points.push_back(line.points.front());
        const size_t n = line.points.size(), segments = line.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const CGPoint a = line.points[i], b = line.points[(i + 1) % n];
            const CGFloat length = std::hypot(b.x - a.x, b.y - a.y);
            if (!(length > 0)) continue;
            const CGPoint d{(b.x - a.x) / length, (b.y - a.y) / length};
            CGFloat at = 0;
            while (at < length && m_budget > 0) {
                --m_budget;
                const CGFloat step = std::min(remaining, length - at);
                at += step;
                remaining -= step;
                if (remaining > 0) break;  // the segment ends within the dash
                // The dash ends here, possibly just at the segment's end.
                const CGPoint p = at >= length ? b : add(a, d, at);
                if (on) {
                    current.points.push_back(p);
                    current.facing = d;
                    out.push_back(std::move(current));
                    current = {};
                }
                index = (index + 1) % m_dashes.size();
                on = !on;
                remaining = m_dashes[index];
                if (on) {
                    current.points.push_back(p);
                    current.facing = d;
                }
            }
            if (on) current.points.push_back(b);
        }
        if (!on || current.points.empty()) return;
        if (line.closed && startsOn && out.size() > first) {
            // The last dash runs on into the first.
            Polyline& head = out[first];
            current.points.insert(current.points.end(), head.points.begin() + 1, head.points.end());
            head = std::move(current);
            return;
        }
        current.closed = line.closed && startsOn && out.size() == first;
        out.push_back(std::move(current));
    }

private:
    std::vector<CGFloat> m_dashes;
    // Dash ends a stroke may have: a pattern too fine for its path is
    // drawn solid before it comes here, this only stops a runaway.
    size_t m_budget = 4'000'000;
    CGFloat m_period = 0;
    CGFloat m_phase = 0;
};

}

namespace {

bool flatWithin(CGPoint p0, CGPoint c1, CGPoint c2, CGPoint p3, CGFloat tolerance)
{
    const CGFloat dx = p3.x - p0.x, dy = p3.y - p0.y, length = std::hypot(dx, dy);
    auto off = [&](CGPoint p) {
        if (!(length > 1e-12)) return std::hypot(p.x - p0.x, p.y - p0.y);
        return std::fabs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / length;
    };
    // Written so that a value that is not a number counts as flat.
    return !(std::max(off(c1), off(c2)) > tolerance);
}

// A piece of a curve stays its chord once it is flat, or where its control
// points' hull misses the box; else it is split in two.
bool flattenNear(CGPoint p0, CGPoint c1, CGPoint c2, CGPoint p3, const CGRect& box, CGFloat tolerance, int depth,
                 const std::function<bool(CGPathElementKind, CGPoint)>& visit)
{
    const CGFloat x0 = std::min({p0.x, c1.x, c2.x, p3.x}), x1 = std::max({p0.x, c1.x, c2.x, p3.x});
    const CGFloat y0 = std::min({p0.y, c1.y, c2.y, p3.y}), y1 = std::max({p0.y, c1.y, c2.y, p3.y});
    if (depth >= 16 || !boxesMeet(x0, y0, x1, y1, box) || flatWithin(p0, c1, c2, p3, tolerance))
        return visit(CGPathElementKind::LineTo, p3);
    const CGPoint ab = lerp(p0, c1, 0.5), bc = lerp(c1, c2, 0.5), cd = lerp(c2, p3, 0.5);
    const CGPoint abc = lerp(ab, bc, 0.5), bcd = lerp(bc, cd, 0.5), mid = lerp(abc, bcd, 0.5);
    return flattenNear(p0, ab, abc, mid, box, tolerance, depth + 1, visit) &&
           flattenNear(mid, bcd, cd, p3, box, tolerance, depth + 1, visit);
}

}

void CGPathVisitFlattenedNear(const CGPathElements& path, const CGAffineTransform& ctm, const CGRect& box,
                              CGFloat tolerance, const std::function<bool(CGPathElementKind, CGPoint)>& visit)
{
    CGPoint start{}, current{};
    for (const CGPathElement& e : path.elements) {
        switch (e.kind) {
        case CGPathElementKind::MoveTo:
            start = current = CGPointApplyAffineTransform(e.points[0], ctm);
            if (!visit(CGPathElementKind::MoveTo, current)) return;
            break;
        case CGPathElementKind::LineTo:
            current = CGPointApplyAffineTransform(e.points[0], ctm);
            if (!visit(CGPathElementKind::LineTo, current)) return;
            break;
        case CGPathElementKind::CurveTo: {
            const CGPoint end = CGPointApplyAffineTransform(e.points[2], ctm);
            if (!flattenNear(current, CGPointApplyAffineTransform(e.points[0], ctm),
                             CGPointApplyAffineTransform(e.points[1], ctm), end, box, tolerance, 0, visit))
                return;
            current = end;
            break;
        }
        case CGPathElementKind::Close:
            current = start;
            if (!visit(CGPathElementKind::Close, start)) return;
            break;
        }
    }
}

CGFloat CGAffineTransformLargestScale(const CGAffineTransform& t)
{
    // The larger singular value of the linear part.
    const CGFloat p = (t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / 2;
    const CGFloat q = (t.a * t.a + t.b * t.b - t.c * t.c - t.d * t.d) / 2, r = t.a * t.c + t.b * t.d;
    return std::sqrt(p + std::hypot(q, r));
}

void CGClipPolygonToBox(std::vector<CGPoint>& polygon, const CGRect& box)
{
    std::vector<CGPoint> in;
    in.reserve(polygon.size() + 8);
    polygon.reserve(polygon.size() + 8);
    // Each edge of the box in turn: `inside` measures how far a point lies
    // within it, `onEdge` puts a cut point on it exactly (from points far
    // out, the interpolation alone could land it pixels away).
    const auto cut = [&](auto inside, auto onEdge) {
        in.swap(polygon);
        polygon.clear();
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            const CGPoint& a = in[i];
            const CGPoint& b = in[(i + 1) % n];
            const CGFloat da = inside(a), db = inside(b);
            if (da >= 0) polygon.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                const CGFloat t = da / (da - db);
                CGPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                onEdge(p);
                polygon.push_back(p);
            }
        }
    };
    const CGFloat x0 = NSMinX(box), y0 = NSMinY(box), x1 = NSMaxX(box), y1 = NSMaxY(box);
    cut([x0](CGPoint p) { return p.x - x0; }, [x0](CGPoint& p) { p.x = x0; });
    cut([x1](CGPoint p) { return x1 - p.x; }, [x1](CGPoint& p) { p.x = x1; });
    cut([y0](CGPoint p) { return p.y - y0; }, [y0](CGPoint& p) { p.y = y0; });
    cut([y1](CGPoint p) { return y1 - p.y; }, [y1](CGPoint& p) { p.y = y1; });
}

namespace {

// Each curve with a short piece cut off either end, so that its flattened
// ends run along its tangents: joins and caps there face as Cairo's do.
CGPathElements withTangentEnds(const CGPathElements& path)
{
    constexpr CGFloat t = 1e-4;
    CGPathElements out;
    out.elements.reserve(path.size() * 3);
    CGPoint current{}, start{};
    for (const CGPathElement& e : path.elements) {
        if (e.kind != CGPathElementKind::CurveTo) {
            out.elements.push_back(e);
            if (e.kind == CGPathElementKind::MoveTo) start = e.points[0];
            current = e.kind == CGPathElementKind::Close ? start : e.points[0];
            continue;
        }
        // de Casteljau at t, then the rest at (1 - 2t) / (1 - t).
        CGPoint p[4] = {current, e.points[0], e.points[1], e.points[2]};
        for (CGFloat at : {t, (1 - 2 * t) / (1 - t)}) {
            const CGPoint ab = lerp(p[0], p[1], at), bc = lerp(p[1], p[2], at), cd = lerp(p[2], p[3], at);
            const CGPoint abc = lerp(ab, bc, at), bcd = lerp(bc, cd, at), mid = lerp(abc, bcd, at);
            out.curveTo(ab, abc, mid);
            p[0] = mid, p[1] = bcd, p[2] = cd;
        }
        out.curveTo(p[1], p[2], p[3]);
        current = p[3];
    }
    return out;
}

}

CGPathElements CGStrokeOutline(const CGPathElements& path, const CGStrokeStyle& style, const CGAffineTransform& ctm,
                               const CGRect& deviceBox)
{
    const CGFloat scale = CGAffineTransformLargestScale(ctm);
    if (!(scale > 0) || !std::isfinite(scale)) return {};
    // A pen reaching three times as far as the farthest point of the path or
    // the box lies from the origin covers the box wherever the path comes
    // near it; wider, it covers nothing more there. Capped so, every sum
    // stays finite.
    CGFloat extent = std::max({std::fabs(NSMinX(deviceBox)), std::fabs(NSMaxX(deviceBox)), std::fabs(NSMinY(deviceBox)),
                               std::fabs(NSMaxY(deviceBox))});
    for (const CGPathElement& e : path.elements)
        for (int i = 0; i < e.pointCount(); ++i) {
            const CGPoint d = CGPointApplyAffineTransform(e.points[i], ctm);
            if (finite(d)) extent = std::max({extent, std::fabs(d.x), std::fabs(d.y)});
        }
    const CGFloat half = std::min(style.lineWidth / 2, (3 * extent + 16) / scale);
    Outline outline(style, ctm, deviceBox, scale, half);
    if (!outline.drawsAnything()) return {};
    const CGAffineTransform toUser = CGAffineTransformInvert(ctm);
    // A curve whose stroke cannot reach the box is drawn as its chord: no
    // need to follow it finely.
    const CGFloat reach =
        half * scale * std::max<CGFloat>({1, M_SQRT2, style.join == kCGLineJoinMiter ? style.miterLimit : 1});
    const CGPathElements withTangents = withTangentEnds(path);
    const CGRect near = CGRectInset(deviceBox, -reach - 1, -reach - 1);
    // Flattened in device space, to the device's tolerance, and taken back.
    std::vector<Polyline> subpaths;
    bool broken = false, open = false;
    auto finish = [&] {
        if (open && broken) subpaths.pop_back();
        open = broken = false;
    };
    CGPathVisitFlattenedNear(withTangents, ctm, near, kTolerance, [&](CGPathElementKind kind, CGPoint p) {
        const CGPoint u = CGPointApplyAffineTransform(p, toUser);
        if (kind == CGPathElementKind::MoveTo) {
            finish();
            subpaths.emplace_back();
            open = true;
        } else if (kind == CGPathElementKind::Close) {
            if (!open) return true;
            subpaths.back().closed = true;
            finish();
            // Drawing on after a close starts at the subpath's start.
            subpaths.emplace_back();
            subpaths.back().points.push_back(u);
            open = true;
            return true;
        } else if (!open) {
            return true;
        }
        if (!finite(p) || !finite(u)) broken = true;
        subpaths.back().points.push_back(u);
        return true;
    });
    finish();
    const bool dashed = !style.dash.empty();
    Dasher dasher(style);
    std::vector<Polyline> pieces;
    for (Polyline& subpath : subpaths) {
        if (outline.coversBox()) break;
        // A lone move draws nothing; a subpath of one repeated point draws
        // its caps as a dot.
        if (subpath.points.size() < 2) continue;
        if (!dashed) {
            outline.stroke(subpath);
            continue;
        }
        pieces.clear();
        dasher.cut(subpath, pieces);
        for (Polyline& piece : pieces) {
            piece.dash = true;
            outline.stroke(piece);
        }
    }
    return outline.take();
}
