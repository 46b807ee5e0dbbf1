/*
 * Implements the replicator's properties. The four colour offsets are animatable keys stored in
 * the layer state's instanceOffsets and found by key name, while the count and the instance
 * transform are members whose setters mark the extent changed and the layer for redisplay. The
 * renderer asks transformOfInstance for the k-fold transform applied about the bounds' centre.
 */
#include "QuartzCore/CAReplicatorLayer.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CAReplicatorLayer)

namespace {

const char* const kOffsetKeys[4] = {"instanceRedOffset", "instanceGreenOffset", "instanceBlueOffset",
                                    "instanceAlphaOffset"};

// Returns −1 for any other key, which then goes to CALayer.
int channelOf(const std::string& key)
{
    for (int i = 0; i < 4; ++i)
        if (key == kOffsetKeys[i]) return i;
    return -1;
}

}

void CAReplicatorLayer::setInstanceCount(NSInteger count)
{
    // A negative count is stored as 0.
    m_instanceCount = std::max<NSInteger>(0, count);
    extentChanged();
    setNeedsDisplay();
}

void CAReplicatorLayer::setInstanceTransform(const CATransform3D& t)
{
    m_instanceTransform = t;
    extentChanged();
    setNeedsDisplay();
}

void CAReplicatorLayer::setOffset(int channel, float offset)
{
    // An unchanged value starts no animation. The old value is read from the presentation state
    // before the model changes, so the animation starts from what is shown.
    if (double(offset) == modelState().instanceOffsets[channel]) return;
    const CAPropertyValue from = valueInState(kOffsetKeys[channel], stateAtTime(CACurrentMediaTime()));
    mutableState().instanceOffsets[channel] = offset;
    changeAnimatable(kOffsetKeys[channel], from);
}

bool CAReplicatorLayer::isAnimatableKey(const std::string& key) const
{
    return channelOf(key) >= 0 || CALayer::isAnimatableKey(key);
}

CAPropertyValue CAReplicatorLayer::valueInState(const std::string& key, const CALayerState& s) const
{
    const int c = channelOf(key);
    return c >= 0 ? CAPropertyValue(s.instanceOffsets[c]) : CALayer::valueInState(key, s);
}

void CAReplicatorLayer::setValueInState(const std::string& key, const CAPropertyValue& v, CALayerState& s) const
{
    const int c = channelOf(key);
    if (c >= 0) s.instanceOffsets[c] = v.number();
    else CALayer::setValueInState(key, v, s);
}

CATransform3D CAReplicatorLayer::transformOfInstance(NSInteger k) const
{
    CATransform3D t;
    // Concatenates the transform k times; for example, k = 2 gives the instance transform applied
    // twice.
    for (NSInteger i = 0; i < k; ++i) t = CATransform3DConcat(t, m_instanceTransform);
    if (k == 0) return t;
    const CGRect b = bounds();
    const double cx = b.origin.x + b.size.width / 2, cy = b.origin.y + b.size.height / 2;
    // Moves the centre to the origin, applies t, then moves back, so rotations and scales pivot
    // about the model bounds' centre.
    return CATransform3DConcat(CATransform3DConcat(CATransform3DMakeTranslation(-cx, -cy, 0), t),
                               CATransform3DMakeTranslation(cx, cy, 0));
}

void CAReplicatorLayer::copyLayerValuesFrom(const CALayer& other)
{
    CALayer::copyLayerValuesFrom(other);
    // Members are copied only when the other layer is also a replicator.
    auto o = dynamic_cast<const CAReplicatorLayer*>(&other);
    if (!o) return;
    m_instanceCount = o->m_instanceCount;
    m_instanceTransform = o->m_instanceTransform;
    m_preservesDepth = o->m_preservesDepth;
}
