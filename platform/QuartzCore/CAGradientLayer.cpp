/*
 * Keeps a gradient layer's colours, locations and unit end points, and each setter marks the layer
 * for redrawing. `drawInContext` turns them into gradient stops and maps both end points from the
 * unit square into the bounds. `copyLayerValuesFrom` adds the gradient fields after the base
 * layer's values.
 */
#include "QuartzCore/CAGradientLayer.h"

#include "Foundation/NSClass.h"

#include "CoreGraphics/CGContext.h"

NS_CLASS_DEFINE(CAGradientLayer)

void CAGradientLayer::setColors(const std::vector<Ref<CGColor>>& colors)
{
    m_colors = colors;
    setNeedsDisplay();
}

void CAGradientLayer::setLocations(const std::vector<double>& locations)
{
    m_locations = locations;
    setNeedsDisplay();
}

void CAGradientLayer::setStartPoint(CGPoint p)
{
    m_start = p;
    setNeedsDisplay();
}

void CAGradientLayer::setEndPoint(CGPoint p)
{
    m_end = p;
    setNeedsDisplay();
}

void CAGradientLayer::drawInContext(CGContext* context) const
{
    // No context or no colours means nothing is drawn, matching `drawsContent`.
    if (!context || m_colors.empty()) return;
    std::vector<CGGradientStop> stops;
    const size_t n = m_colors.size();
    for (size_t i = 0; i < n; ++i) {
        // Locations are used only when there is exactly one per colour. Otherwise colours are
        // spread evenly: three colours sit at 0, 0.5 and 1, and a single colour sits at 0.
        const double location = m_locations.size() == n ? m_locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        // A null colour becomes a stop with all four components 0.
        stops.push_back({location, m_colors[i] ? m_colors[i]->rgba() : CGRGBA{0, 0, 0, 0}});
    }
    const CGRect b = bounds();
    const auto at = [&](CGPoint unit) {
        // For example, bounds (10, 20, 100, 50) and the default start point (0.5, 0) give (60,
        // 20).
        return CGPointMake(b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height);
    };
    context->drawLinearGradient(stops, at(m_start), at(m_end), 0);
}

void CAGradientLayer::copyLayerValuesFrom(const CALayer& other)
{
    CALayer::copyLayerValuesFrom(other);
    // Copying from a layer that is not a gradient layer keeps only the base layer's values.
    auto o = dynamic_cast<const CAGradientLayer*>(&other);
    if (!o) return;
    m_colors = o->m_colors;
    m_locations = o->m_locations;
    m_start = o->m_start;
    m_end = o->m_end;
    m_type = o->m_type;
}
