#include "QuartzCore/PictureWarp.h"

#include <algorithm>
#include <cmath>

#include "QuartzCore/Homographies.h"
#include "QuartzCore/ProjectiveSpans.h"

using namespace RenderGeometry;

PictureWarp::PictureWarp(const SampledCopy& copy, const CGRect& rect, const CATransform3D& m, const PixelBox& clip,
                         double reveal)
    : m_copy(copy)
{
    const double w = copy.width, h = copy.height;
    const double sx = rect.size.width / w, sy = rect.size.height / h;
    // Copy pixels (p, q) to layer points: x = rect.x + (p - B) sx,
    // y = rect.maxY - (q - B) sy; then the layer's plane to the device.
    const double a[3][3] = {
        {sx, 0, 0}, {0, -sy, 0}, {rect.origin.x - kBorder * sx, rect.origin.y + rect.size.height + kBorder * sy, 1}};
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
        // Pixman's transforms are 16.16 fixed point: every entry must fit.
        m_affine = true;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) m_affine = m_affine && std::fabs(inv[i][j]) < 30000;
        const bool unit = std::fabs(inv[0][0] - 1) < 1e-9 && std::fabs(inv[1][1] - 1) < 1e-9 &&
                          std::fabs(inv[0][1]) < 1e-9 && std::fabs(inv[1][0]) < 1e-9;
        if (m_affine) {
            m_shiftX = int(std::lround(inv[2][0]));
            m_shiftY = int(std::lround(inv[2][1]));
        }
        m_shift = m_affine && unit && std::fabs(inv[2][0] - m_shiftX) < 1e-6 && std::fabs(inv[2][1] - m_shiftY) < 1e-6;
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
    m_valid = std::isfinite(m_inverse[0][0] + m_inverse[0][1] + m_inverse[0][2] + m_inverse[1][0] + m_inverse[1][1] +
                            m_inverse[1][2] + m_inverse[2][0] + m_inverse[2][1] + m_inverse[2][2]);
}

void PictureWarp::composite(pixman_op_t op, pixman_image_t* target, const PixelBox& within, double opacity, int offsetX,
                            int offsetY) const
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
