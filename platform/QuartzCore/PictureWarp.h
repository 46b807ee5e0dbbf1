#pragma once
// A sampled copy of a layer's picture warped onto the device: only device
// pixels whose centres lie within one copy pixel of the picture (the picture
// grown by one pixel, where bilinear filtering fades its edges out) are
// sampled, so every sample falls on the copy. Pictures under perspective are
// drawn along the rows of that polygon by the renderer's own loop, which is
// several times faster than pixman's general projective fetch; the rest take
// pixman's affine paths.
#include <pixman.h>

#include "QuartzCore/RenderGeometry.h"
#include "QuartzCore/SampledCopyCache.h"

class PictureWarp {
public:
    // Transparent pixels around each sampled copy: pixman's projective
    // sampling reads outside the picture at its edges.
    static constexpr int kBorder = 2;

    // `rect` is the layer rectangle the copy fills, `m` maps the layer to
    // device pixels; `reveal` is the part of the picture from its left edge
    // shown (0 to 1).
    PictureWarp(const SampledCopy& copy, const CGRect& rect, const CATransform3D& m,
                const RenderGeometry::PixelBox& clip, double reveal);

    bool valid() const { return m_valid; }
    const RenderGeometry::PixelBox& box() const { return m_box; }

    // Composites onto the target within the box, `offset` pixels further on,
    // scaled by an opacity.
    void composite(pixman_op_t op, pixman_image_t* target, const RenderGeometry::PixelBox& within, double opacity = 1,
                   int offsetX = 0, int offsetY = 0) const;

private:
    const SampledCopy& m_copy;
    RenderGeometry::Polygon m_poly;
    RenderGeometry::PixelBox m_box{0, 0, 0, 0};
    pixman_transform_t m_transform{};
    double m_inverse[3][3] = {};  // device pixels to the copy's, without an affine transform
    bool m_valid = false;
    bool m_affine = false, m_shift = false;
    int m_shiftX = 0, m_shiftY = 0;
};
