#pragma once
// A layer filled with an axial gradient across its bounds: colours at
// locations (0 to 1, spread evenly when none are given) along the line from
// startPoint to endPoint, in the unit square of the bounds; no extension
// past either end.
#include <vector>

#include "QuartzCore/CALayer.h"

inline const Ref<NSString> kCAGradientLayerAxial = "axial"_ns;

class CAGradientLayer : public CALayer {
    NS_OBJECT(CAGradientLayer, CALayer)
protected:
    CAGradientLayer() = default;

public:
    static Ref<CAGradientLayer> layer() { return make<CAGradientLayer>(); }

    const std::vector<Ref<CGColor>>& colors() const { return m_colors; }
    void setColors(const std::vector<Ref<CGColor>>& colors);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(const std::vector<double>& locations);
    CGPoint startPoint() const { return m_start; }
    void setStartPoint(CGPoint p);
    CGPoint endPoint() const { return m_end; }
    void setEndPoint(CGPoint p);
    Ref<NSString> type() const { return m_type; }
    // Axial is the one kind drawn.
    void setType(const Ref<NSString>& type) { m_type = type ? type : kCAGradientLayerAxial; }

    bool drawsContent() const override { return !m_colors.empty(); }
    void drawInContext(CGContext* context) const override;

protected:
    void copyLayerValuesFrom(const CALayer& other) override;

private:
    std::vector<Ref<CGColor>> m_colors;
    std::vector<double> m_locations;
    CGPoint m_start = CGPointMake(0.5, 0);
    CGPoint m_end = CGPointMake(0.5, 1);
    Ref<NSString> m_type = kCAGradientLayerAxial;
};
