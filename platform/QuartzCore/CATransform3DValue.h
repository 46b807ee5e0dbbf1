#pragma once
// 3-D transforms boxed in NSValue (the platform's NSValue category of the
// layer library); keyed archives keep the sixteen elements.
#include "Foundation/NSValue.h"
#include "QuartzCore/CATransform3D.h"

namespace NSValueExt {

Ref<NSValue> valueWithCATransform3D(const CATransform3D& t);
// The identity when the value holds no transform.
CATransform3D CATransform3DValue(const NSValue* value);

}
