/*
 * Converts an NSColor to a generic RGB CGColor through its calibrated RGB components.
 */
#include "KQFlowView/NSColor+KQFlowView.h"

namespace NSColorKQFlowViewExt {

Ref<CGColor> KQFlowCGColor(const Ref<NSColor>& colour)
{
    if (!colour) return nullptr;
    auto rgb = colour->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    // A colour with no calibrated RGB form yields nil.
    if (!rgb) return nullptr;
    CGFloat r = 0, g = 0, b = 0, a = 1;
    rgb->getRed(&r, &g, &b, &a);
    return CGColor::createGenericRGB(r, g, b, a);
}

}
