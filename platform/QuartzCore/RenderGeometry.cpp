/*
 * Implements the plane geometry: a quad's signed area by the shoelace sum, a layer polygon lifted
 * to homogeneous device coordinates and cut where w reaches the near plane before dividing, a
 * polygon's pixel box grown outward and clamped to a clip, and a 3-D box's image through a
 * transform taken from its eight corners.
 */
#include "QuartzCore/RenderGeometry.h"

namespace RenderGeometry {

double signedArea(const CAProjectedPoint q[4])
{
    double a = 0;
    // Each edge adds its cross product; the unit square (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1
    // + 0 = 2, so its area is 1.
    for (int i = 0; i < 4; ++i) a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return a / 2;
}

Polygon projectClipped(const Polygon& layerPoly, const CATransform3D& m)
{
    struct H {
        double x, y, X, Y, W;
    };
    // The layer point has z = 0, so only rows 1, 2 and 4 of the matrix take part.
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
        // Keeps corners with w in front of the near plane and adds a corner where an edge crosses
        // it.
        const bool aIn = a.W > kNearPlane, bIn = b.W > kNearPlane;
        if (aIn) out.push({a.X / a.W, a.Y / a.W});
        if (aIn != bIn) {
            // The cut point has w exactly kNearPlane, hence the division by it: a.W = -1, b.W = 1
            // give t just over 0.5.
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
    // NaN coordinates fail these comparisons and yield an empty box.
    if (!(minX <= maxX) || !(minY <= maxY)) return {0, 0, 0, 0};
    // Clamping before the conversion keeps it within int; floor and ceil round outward, so partly
    // touched pixels count.
    return {int(std::floor(std::clamp(minX - grow, double(clip.x0), double(clip.x1)))),
            int(std::floor(std::clamp(minY - grow, double(clip.y0), double(clip.y1)))),
            int(std::ceil(std::clamp(maxX + grow, double(clip.x0), double(clip.x1)))),
            int(std::ceil(std::clamp(maxY + grow, double(clip.y0), double(clip.y1))))};
}

bool mapBox(const Box3& b, const CATransform3D& m, Box3& out)
{
    out = Box3();
    if (b.empty()) return true;
    for (int i = 0; i < 8; ++i) {
        const double x = i & 1 ? b.x1 : b.x0, y = i & 2 ? b.y1 : b.y0, z = i & 4 ? b.z1 : b.z0;
        const double w = x * m.m14 + y * m.m24 + z * m.m34 + m.m44;
        // Also fails for a NaN w.
        if (!(w > kNearPlane)) return false;
        out.add((x * m.m11 + y * m.m21 + z * m.m31 + m.m41) / w, (x * m.m12 + y * m.m22 + z * m.m32 + m.m42) / w,
                (x * m.m13 + y * m.m23 + z * m.m33 + m.m43) / w);
    }
    // Finite inputs can still divide out to infinity when w is tiny.
    return std::isfinite(out.x0) && std::isfinite(out.x1) && std::isfinite(out.y0) && std::isfinite(out.y1) &&
           std::isfinite(out.z0) && std::isfinite(out.z1);
}

}  // namespace RenderGeometry
