#pragma once
// The renderer's plane geometry: boxes of device pixels, convex polygons of a
// layer's plane cut at the eye's plane and projected, and boxes of 3-D bounds
// through transforms.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CATransform3D.h"

namespace RenderGeometry {

constexpr double kNearPlane = 1e-6;  // smallest divisor kept in front of the eye

struct PixelBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

inline PixelBox intersect(const PixelBox& a, const PixelBox& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

struct Point2 {
    double x, y;
};

// The signed area of a projected quad, positive when it runs counterclockwise.
double signedArea(const CAProjectedPoint q[4]);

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
Polygon projectClipped(const Polygon& layerPoly, const CATransform3D& m);

// The pixels a polygon grown by `grow` touches within the clip.
PixelBox boxOf(const Polygon& poly, double grow, const PixelBox& clip);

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
        // Clamped both ways: a polygon may lie wholly off to either side.
        const int x0 = std::max(within.x0, int(std::ceil(std::clamp(left - 0.5, -1e9, 1e9))));
        const int x1 = std::min(within.x1, int(std::floor(std::clamp(right - 0.5, -1e9, 1e9))) + 1);
        if (x0 < x1) each(y, x0, x1);
    }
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
bool mapBox(const Box3& b, const CATransform3D& m, Box3& out);

}  // namespace RenderGeometry
