/*
 * Converts transforms to and from NSValue's 4x4 matrix storage, copying the sixteen elements from
 * m11 in order. Unboxing first requires a non-null value whose type string begins with
 * {CATransform3D.
 */
#include "QuartzCore/CATransform3DValue.h"

#include <cstring>
#include <string_view>

namespace NSValueExt {

Ref<NSValue> valueWithCATransform3D(const CATransform3D& t)
{
    std::array<double, 16> elements;
    std::memcpy(elements.data(), &t.m11, sizeof elements);
    return NSValue::valueWithMatrix4(elements);
}

CATransform3D CATransform3DValue(const NSValue* value)
{
    if (!value || !std::string_view(value->objCType()).starts_with("{CATransform3D")) return CATransform3DIdentity;
    const auto elements = value->matrix4Value();
    CATransform3D t;
    std::memcpy(&t.m11, elements.data(), sizeof elements);
    return t;
}

}
