#pragma once
// The value of an animatable layer property: a number, a point, a rectangle
// or a 3-D transform. Animations interpolate between two of the same kind.
#include <variant>

#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CATransform3D.h"

struct CAPropertyValue {
    std::variant<double, CGPoint, CGRect, CATransform3D> value;

    CAPropertyValue()
        : value(0.0)
    { }
    CAPropertyValue(double v)
        : value(v)
    { }
    CAPropertyValue(CGPoint v)
        : value(v)
    { }
    CAPropertyValue(const CGRect& v)
        : value(v)
    { }
    CAPropertyValue(const CATransform3D& v)
        : value(v)
    { }

    double number() const { return std::holds_alternative<double>(value) ? std::get<double>(value) : 0; }
    CGPoint point() const { return std::holds_alternative<CGPoint>(value) ? std::get<CGPoint>(value) : CGPointZero; }
    CGRect rect() const { return std::holds_alternative<CGRect>(value) ? std::get<CGRect>(value) : CGRectZero; }
    CATransform3D transform() const
    {
        return std::holds_alternative<CATransform3D>(value) ? std::get<CATransform3D>(value) : CATransform3DIdentity;
    }
    bool operator==(const CAPropertyValue& o) const;
};

// Linear in every component; transforms as CATransform3DInterpolate does.
// Values of different kinds jump to `to` at the end.
CAPropertyValue CAPropertyValueInterpolate(const CAPropertyValue& from, const CAPropertyValue& to, double fraction);
