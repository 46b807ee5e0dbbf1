#pragma once
// A layer whose sublayers are drawn instanceCount times: instance k under
// the instance transform applied k times (about the replicator's centre),
// its colours shifted by k times the colour offsets on every premultiplied
// pixel (c' = clamp(c + offset x alpha)). With preservesDepth the sublayers
// keep their depth in the superlayer's space instead of being flattened.
#include "QuartzCore/CALayer.h"

class CAReplicatorLayer : public CALayer {
    NS_OBJECT(CAReplicatorLayer, CALayer)
protected:
    CAReplicatorLayer() = default;

public:
    static Ref<CAReplicatorLayer> layer() { return make<CAReplicatorLayer>(); }

    NSInteger instanceCount() const { return m_instanceCount; }
    void setInstanceCount(NSInteger count);
    CATransform3D instanceTransform() const { return m_instanceTransform; }
    void setInstanceTransform(const CATransform3D& t);
    // Animatable ("instanceRedOffset" ...).
    float instanceRedOffset() const { return float(modelState().instanceOffsets[0]); }
    void setInstanceRedOffset(float offset) { setOffset(0, offset); }
    float instanceGreenOffset() const { return float(modelState().instanceOffsets[1]); }
    void setInstanceGreenOffset(float offset) { setOffset(1, offset); }
    float instanceBlueOffset() const { return float(modelState().instanceOffsets[2]); }
    void setInstanceBlueOffset(float offset) { setOffset(2, offset); }
    float instanceAlphaOffset() const { return float(modelState().instanceOffsets[3]); }
    void setInstanceAlphaOffset(float offset) { setOffset(3, offset); }
    bool preservesDepth() const { return m_preservesDepth; }
    void setPreservesDepth(bool flag) { m_preservesDepth = flag; }
    bool preservesDepthOfSublayers() const override { return m_preservesDepth; }
    bool isAnimatableKey(const std::string& key) const override;
    // The transform of instance k in the replicator's space.
    CATransform3D transformOfInstance(NSInteger k) const;

protected:
    void copyLayerValuesFrom(const CALayer& other) override;
    CAPropertyValue valueInState(const std::string& key, const CALayerState& state) const override;
    void setValueInState(const std::string& key, const CAPropertyValue& value, CALayerState& state) const override;

private:
    void setOffset(int channel, float offset);

    NSInteger m_instanceCount = 1;
    CATransform3D m_instanceTransform;
    bool m_preservesDepth = false;
};
