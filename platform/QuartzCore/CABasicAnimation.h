#pragma once
// An animation of one key path from a value to a value: any animatable
// property of a layer (a number, point, rectangle or 3-D transform). A
// missing from- or to-value is the layer's model value.
#include <optional>

#include "Foundation/NSString.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAPropertyValue.h"

class CABasicAnimation : public CAAnimation {
    NS_OBJECT(CABasicAnimation, CAAnimation)
protected:
    CABasicAnimation() = default;

public:
    static Ref<CABasicAnimation> animationWithKeyPath(const Ref<NSString>& keyPath);

    Ref<NSString> keyPath() const { return m_keyPath; }
    void setKeyPath(const Ref<NSString>& keyPath) { m_keyPath = keyPath; }
    std::optional<CAPropertyValue> fromValue() const { return m_from; }
    void setFromValue(const std::optional<CAPropertyValue>& value) { m_from = value; }
    std::optional<CAPropertyValue> toValue() const { return m_to; }
    void setToValue(const std::optional<CAPropertyValue>& value) { m_to = value; }

    // The value at a time for a layer whose model value is `model`.
    CAPropertyValue valueAtTime(NSTimeInterval now, const CAPropertyValue& model) const;
    CATransform3D transformAtTime(NSTimeInterval now, const CATransform3D& model) const
    {
        return valueAtTime(now, model).transform();
    }

protected:
    void copyValuesFrom(const CAAnimation& other) override;

private:
    Ref<NSString> m_keyPath;
    std::optional<CAPropertyValue> m_from, m_to;
};
