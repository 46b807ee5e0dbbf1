/*
 * Builds cubic Bézier timing curves and evaluates them. The curve always runs from (0, 0) to (1,
 * 1) between two stored control points. A name picks a preset set of points, and any other or null
 * name gives the linear curve. valueAtFraction first solves the curve's x for its parameter t,
 * then returns y at that t.
 */
#include "QuartzCore/CAMediaTimingFunction.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

NS_CLASS_DEFINE(CAMediaTimingFunction)

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const Ref<NSString>& name)
{
    if (name && name->isEqualToString(kCAMediaTimingFunctionEaseIn)) return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name && name->isEqualToString(kCAMediaTimingFunctionEaseOut)) return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name && name->isEqualToString(kCAMediaTimingFunctionEaseInEaseOut))
        return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    return functionWithControlPoints(0, 0, 1, 1);
}

// Only the x values are clamped to [0, 1], which keeps x(t) rising. The y values stay free, so a
// curve may overshoot past 0 or 1.
Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x, float c2y)
{
    auto f = make<CAMediaTimingFunction>();
    f->m_c1x = std::clamp(double(c1x), 0.0, 1.0);
    f->m_c1y = c1y;
    f->m_c2x = std::clamp(double(c2x), 0.0, 1.0);
    f->m_c2y = c2y;
    return f;
}

void CAMediaTimingFunction::getControlPointAtIndex(size_t index, float values[2]) const
{
    const double points[4][2] = {{0, 0}, {m_c1x, m_c1y}, {m_c2x, m_c2y}, {1, 1}};
    // Any index past 3 reads the fixed end point (1, 1).
    const size_t i = std::min<size_t>(index, 3);
    values[0] = float(points[i][0]);
    values[1] = float(points[i][1]);
}

double CAMediaTimingFunction::valueAtFraction(double x) const
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) grows with t since both control x values lie in [0, 1]. Newton's
    // steps from t = x usually land within 1e-12 in a few steps (every
    // animated layer asks at every frame); bisection otherwise.
    double t = x;
    // For ease-in-out at x = 0.5, x(0.5) = 0.1575 + 0.2175 + 0.125 = 0.5 exactly, so the first
    // step returns y = 0.5.
    for (int i = 0; i < 8; ++i) {
        const double u = 1 - t;
        const double slope = 3 * u * u * m_c1x + 6 * u * t * (m_c2x - m_c1x) + 3 * t * t * (1 - m_c2x);
        const double error = bezier(t, m_c1x, m_c2x) - x;
        if (std::fabs(error) < 1e-12) return bezier(t, m_c1y, m_c2y);
        // A flat slope, such as 3 × c1x = 0 at t = 0 for ease-out, would divide by zero, so
        // bisection takes over.
        if (slope < 1e-6) break;
        t = std::clamp(t - error / slope, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    // Sixty halvings shrink the bracket to 2^-60.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        (bezier(t, m_c1x, m_c2x) < x ? lo : hi) = t;
    }
    return bezier((lo + hi) / 2, m_c1y, m_c2y);
}
