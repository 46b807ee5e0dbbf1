/*
 * Sets a caller's transform to mirror points about a rectangle's horizontal centre line, returning
 * that transform; a null transform yields null.
 */
#include "KQTabBarView/NSAffineTransform+KQTabBarViewExtensions.h"

namespace NSAffineTransformKQTabBarViewExt {

Ref<NSAffineTransform> kq_flipVertical(const Ref<NSAffineTransform>& transform, const NSRect& r)
{
    if (!transform) return nullptr;
    transform->setTransformStruct({1, 0, 0, -1, 0, r.origin.y + r.size.height});
    transform->translateXBy(0, -r.origin.y);
    return transform;
}

}  // namespace NSAffineTransformExt
