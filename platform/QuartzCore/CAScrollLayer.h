#pragma once
// A layer that shows part of its sublayers: scrolling moves its bounds
// origin (an animatable change of "bounds"), only along the axes its mode
// allows.
#include "QuartzCore/CALayer.h"

inline const Ref<NSString> kCAScrollNone = "none"_ns;
inline const Ref<NSString> kCAScrollVertically = "vertically"_ns;
inline const Ref<NSString> kCAScrollHorizontally = "horizontally"_ns;
inline const Ref<NSString> kCAScrollBoth = "both"_ns;

class CAScrollLayer : public CALayer {
    NS_OBJECT(CAScrollLayer, CALayer)
protected:
    CAScrollLayer() = default;

public:
    static Ref<CAScrollLayer> layer() { return make<CAScrollLayer>(); }

    Ref<NSString> scrollMode() const { return m_scrollMode; }
    void setScrollMode(const Ref<NSString>& mode) { m_scrollMode = mode ? mode : kCAScrollBoth; }
    // Makes the point the bounds origin along the allowed axes.
    void scrollToPoint(CGPoint p);
    // Scrolls the least that brings the rectangle into view.
    void scrollToRect(const CGRect& r);

protected:
    void copyLayerValuesFrom(const CALayer& other) override;

private:
    Ref<NSString> m_scrollMode = kCAScrollBoth;
};
