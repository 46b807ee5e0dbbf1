#pragma once
// Draws a layer tree into an ARGB32 image as it is shown at a time, after
// laying out what is marked for layout. Each layer's picture (its contents,
// or, with a background, border, corners, masking or drawing of its own, all
// of these composed at its bounds' size) is projected through the layer's
// transforms with the perspective divide and warped into its quad with
// bilinear filtering (pixman for affine maps, ProjectiveSpans under
// perspective). A layer whose quad misses the clip costs no pixel work, and
// sublayers whose kept bound (made when nothing below animates) misses it
// are not walked; a single-sided layer facing away is skipped; a layer
// partly behind the eye is cut at the eye's plane. Each
// picture is sampled from one bordered copy, scaled down to the size it is
// shown at and shifted by a replicator's colour offsets, kept within a
// budget for all layers (least recently drawn dropped first) and shared by
// layers showing one image at one size with the same offsets. Sublayers are drawn in stable
// zPosition order, replicator instances in turn, masked sublayers within
// their layer's (rounded) bounds; opacity multiplies down the tree.
#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CALayer.h"

namespace CARenderer {

// `base` maps the root layer's superlayer coordinates (y up) to pixels of the
// target (row 0 at the top); only pixels inside `clip` (pixels) change.
void render(const Ref<CALayer>& root, const Ref<CGImage>& target, const CATransform3D& base, NSTimeInterval now,
            const CGRect& clip);

// The device quad of a layer's contents, corners in the order (min x, min y),
// (max x, min y), (max x, max y), (min x, max y) of its content rectangle;
// false when a corner is at or behind the eye.
bool projectedContentQuad(const Ref<CALayer>& layer, const CATransform3D& layerToDevice, CAProjectedPoint quad[4]);
// Whether the layer shows its back under that transform.
bool facesAway(const Ref<CALayer>& layer, const CATransform3D& layerToDevice, const CATransform3D& frontToDevice);

// Layers whose picture warps were drawn by the last render (measurements).
size_t lastDrawnPictureCount();
// The bytes of the sampled copies kept between renders, and what they may
// hold (one copy larger than that is kept alone).
size_t keptCopyBytes();
size_t keptCopyBudget();
// For tests and measurements: copies over the new budget go at once.
void setKeptCopyBudget(size_t bytes);

}
