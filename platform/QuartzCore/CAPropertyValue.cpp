/*
 * Compares and blends property values of the same kind. Values of different kinds never compare
 * equal.
 */
#include "QuartzCore/CAPropertyValue.h"

bool CAPropertyValue::operator==(const CAPropertyValue& o) const
{
    if (value.index() != o.value.index()) return false;
    switch (value.index()) {
    case 0: return number() == o.number();
    case 1: return CGPointEqualToPoint(point(), o.point());
    case 2: return CGRectEqualToRect(rect(), o.rect());
    // Index 3 is the transform alternative.
    default: return transform() == o.transform();
    }
}

CAPropertyValue CAPropertyValueInterpolate(const CAPropertyValue& from, const CAPropertyValue& to, double f)
{
    // Values of different kinds do not blend: the result stays `from` until f reaches 1.
    if (from.value.index() != to.value.index()) return f >= 1 ? to : from;
    // For example, a = 10, b = 20 and f = 0.25 give 12.5. An f outside [0, 1] extrapolates.
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    switch (from.value.index()) {
    case 0: return mix(from.number(), to.number());
    case 1: return CGPointMake(mix(from.point().x, to.point().x), mix(from.point().y, to.point().y));
    case 2: {
        const CGRect a = from.rect(), b = to.rect();
        return CGRectMake(mix(a.origin.x, b.origin.x), mix(a.origin.y, b.origin.y), mix(a.size.width, b.size.width),
                          mix(a.size.height, b.size.height));
    }
    default: return CATransform3DInterpolate(from.transform(), to.transform(), f);
    }
}
