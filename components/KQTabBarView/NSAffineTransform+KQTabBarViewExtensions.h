#pragma once
// NSAffineTransform(KQTabBarViewExtensions): the mirror about a rectangle's
// horizontal centre line, which the tab paths use to turn a card upside down.
#include "AppKit/NSAffineTransform.h"

namespace NSAffineTransformKQTabBarViewExt {

// Sets the transform to map (x, y) to (x, 2 * r.y + r.height - y) and
// answers it.
Ref<NSAffineTransform> kq_flipVertical(const Ref<NSAffineTransform>& transform, const NSRect& r);

}  // namespace NSAffineTransformExt
