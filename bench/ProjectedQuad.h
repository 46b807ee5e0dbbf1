#pragma once
// The cover-flow baselines' one drawing step: a layer's picture warped into
// the quad its rectangle projects to, straight with pixman.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "QuartzCore/CATransform3D.h"

namespace bench {

struct QuadBox {
    int bx, by, ex, ey;
};

// The device pixels the projection of r through m can reach, within a
// width x height target; none when a corner is behind the eye or nothing
// is left, as any drawing would cull it.
inline std::optional<QuadBox> projectedBox(const CGRect& r, const CATransform3D& m, int width, int height)
{
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const double x : {NSMinX(r), NSMaxX(r)})
        for (const double y : {NSMinY(r), NSMaxY(r)}) {
            const auto p = CATransform3DProjectPoint(m, x, y);
            if (p.w <= 0) return std::nullopt;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const QuadBox box{std::max(0, int(std::floor(x0))), std::max(0, int(std::floor(y0))),
                      std::min(width, int(std::ceil(x1))), std::min(height, int(std::ceil(y1)))};
    if (box.ex <= box.bx || box.ey <= box.by) return std::nullopt;
    return box;
}

// Composites image, a w x h copy of the picture with a 2-pixel margin, over
// target as r seen through m, bilinearly filtered, within box.
inline void compositeQuad(pixman_image_t* target, pixman_image_t* image, int w, int h, const CGRect& r,
                          const CATransform3D& m, const QuadBox& box)
{
    const double sx = r.size.width / w, sy = r.size.height / h;
    const double a[3][3] = {{sx, 0, 0}, {0, -sy, 0}, {r.origin.x - 2 * sx, NSMaxY(r) + 2 * sy, 1}};
    const double n[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
    pixman_f_transform_t forward, inverse;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += a[i][k] * n[k][j];
            forward.m[j][i] = v;
        }
    if (!pixman_f_transform_invert(&inverse, &forward)) return;
    pixman_transform_t t;
    if (!pixman_transform_from_pixman_f_transform(&t, &inverse)) return;
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, target, box.bx, box.by, 0, 0, box.bx, box.by,
                             box.ex - box.bx, box.ey - box.by);
}

}  // namespace bench
