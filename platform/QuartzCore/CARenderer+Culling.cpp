// Culling: each layer keeps a bound of what its sublayers draw, made from
// the model values while nothing below animates, so that a subtree off the
// clip is skipped whole.
#include "QuartzCore/CARendererInternals.h"
#include "QuartzCore/CAReplicatorLayer.h"

using namespace RenderGeometry;

namespace CARendererInternals {

namespace {

// A bound of the sublayers' space through a replicator's instances (the
// replicator's own bounds place them, so they are applied as it is drawn).
bool instancesBound(CALayer& layer, const Box3& bound, Box3& out)
{
    auto* replicator = dynamic_cast<CAReplicatorLayer*>(&layer);
    if (!replicator) {
        out = bound;
        return true;
    }
    out = Box3();
    const NSInteger count = replicator->instanceCount();
    if (count > NSInteger(kKeptStates)) return false;
    if (count > 0) out = bound;
    for (NSInteger k = 1; k < count; ++k) {
        Box3 instance;
        if (!mapBox(bound, replicator->transformOfInstance(k), instance)) return false;
        out.add(instance);
    }
    return true;
}

// The layer's bound of what its sublayers draw, made from the model values
// (no animation runs below a bounded layer) and kept until a change below.
// A layer with many sublayers has none: they change at every frame, and each
// is culled on its own.
const LayerCache& sublayerBoundOf(CALayer& layer)
{
    LayerCache& cache = cacheOf(layer);
    if (layer.sublayerBoundIsCurrent()) return cache;
    layer.markSublayerBoundCurrent();
    cache.bounded = false;
    cache.sublayerBound = Box3();
    if (layer.sublayers().size() > kKeptStates) return cache;
    Box3 all;
    for (const auto& sublayer : layer.sublayers()) {
        CALayer& s = *sublayer;
        if (s.hasAnimations() || s.shadowOpacity() > 0) return cache;
        const CALayerState& state = s.modelState();
        Box3 own;
        own.add(state.bounds);
        own.add(s.contentsRect());
        if (!s.sublayers().empty()) {
            const LayerCache& below = sublayerBoundOf(s);
            Box3 instances, mapped;
            if (!below.bounded || !instancesBound(s, below.sublayerBound, instances) ||
                !mapBox(instances, CALayer::sublayerSpace(state, s.preservesDepthOfSublayers()), mapped))
                return cache;
            own.add(mapped);
        }
        Box3 placed;
        if (!mapBox(own, CALayer::layerToSuperlayer(state), placed)) return cache;
        all.add(placed);
    }
    cache.sublayerBound = all;
    cache.bounded = true;
    return cache;
}
}

bool sublayersMissClip(CALayer& layer, const CALayerState& state, const CATransform3D& m, const Context& cx)
{
    const LayerCache& cache = sublayerBoundOf(layer);
    Box3 instances, device;
    if (!cache.bounded || !instancesBound(layer, cache.sublayerBound, instances)) return false;
    if (!mapBox(instances, CATransform3DConcat(CALayer::sublayerSpace(state, layer.preservesDepthOfSublayers()), m),
                device))
        return false;
    if (device.empty()) return true;
    // Grown as a picture's box is, for the filter's reach.
    const Polygon corners{
        {device.x0, device.y0}, {device.x1, device.y0}, {device.x1, device.y1}, {device.x0, device.y1}};
    return boxOf(corners, 2, cx.clip).empty();
}

}  // namespace CARendererInternals
