/*
 * Builds and samples basic animations. `valueAtTime` blends the from- and to-values by the base
 * class's progress at that time, with either missing end replaced by the layer's model value.
 * `copyValuesFrom` carries the key path and both ends into a copy.
 */
#include "QuartzCore/CABasicAnimation.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CABasicAnimation)

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const Ref<NSString>& keyPath)
{
    auto a = make<CABasicAnimation>();
    a->setKeyPath(keyPath);
    return a;
}

CAPropertyValue CABasicAnimation::valueAtTime(NSTimeInterval now, const CAPropertyValue& model) const
{
    // With neither end set, both sides are the model value, so the result is the model value at
    // every moment.
    return CAPropertyValueInterpolate(m_from.value_or(model), m_to.value_or(model), progressAtTime(now));
}

void CABasicAnimation::copyValuesFrom(const CAAnimation& other)
{
    CAAnimation::copyValuesFrom(other);
    // Copying from an animation that is not a `CABasicAnimation` keeps only the base class's
    // values.
    auto o = dynamic_cast<const CABasicAnimation*>(&other);
    if (!o) return;
    m_keyPath = o->m_keyPath;
    m_from = o->m_from;
    m_to = o->m_to;
}
