#pragma once
// What the renderer's topic files share: what it keeps with each layer, a
// layer's picture and its sampled copy, the state of one render, and the
// culling of subtrees off the clip.
#include <pixman.h>

#include <memory>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/RenderGeometry.h"
#include "QuartzCore/SampledCopyCache.h"

namespace CARendererInternals {

constexpr size_t kKeptStates = 64;  // sublayers from which their states' storage is kept

struct LayerCache {
    uint64_t generation = ~uint64_t(0);
    Ref<CGImage> composed;             // the layer's picture when it is composed
    CGRect composedPart = CGRectZero;  // the part of the bounds it shows
    double composedScale = 1;          // its pixels per point
    // Room for the sublayers' states and drawing order while drawing them.
    std::vector<CALayerState> sublayerStates;
    std::vector<size_t> sublayerOrder;
    // What the sublayers and theirs draw, in the layer's sublayer space;
    // unknown (not `bounded`) with an animation, shadow or replicator below.
    RenderGeometry::Box3 sublayerBound;
    bool bounded = false;
};

LayerCache& cacheOf(CALayer& layer);

// What a layer shows of its own, and the layer rectangle it fills.
struct Picture {
    Ref<CGImage> image;
    CGRect rect = CGRectZero;
};

// One render: the target, the pixels that may change, the time shown and
// the base transform (superlayer points of the root to pixels).
struct Context {
    pixman_image_t* target;
    RenderGeometry::PixelBox clip;
    NSTimeInterval now;
    CATransform3D base;
};

// The kept sampled copies of all layers.
SampledCopyCache& keptCopies();

// The layer's picture at the state shown: its contents as they are, or its
// background, contents, drawing and border composed. Of a layer larger than
// a composed picture may be, the part whose picture reaches the clip
// (through the layer's transform to the device).
Picture pictureOf(CALayer& layer, const CALayerState& state, const CATransform3D& layerToDevice,
                  const RenderGeometry::PixelBox& clip);

// The picture's copy for sampling, with its border, scaled down to the
// size shown when that is smaller, colours shifted by the offsets.
std::shared_ptr<SampledCopy> sampledCopy(const Picture& picture, const double offsets[4]);

// Whether nothing the sublayers draw reaches the clip: a whole subtree off
// screen costs neither its states nor its projections.
bool sublayersMissClip(CALayer& layer, const CALayerState& state, const CATransform3D& m, const Context& cx);

}  // namespace CARendererInternals
