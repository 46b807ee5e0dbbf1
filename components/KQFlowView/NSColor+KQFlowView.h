#pragma once
// Colours handed to the flow view's layers.
#include "AppKit/NSColor.h"
#include "AppKit/NSColorSpace.h"

namespace NSColorKQFlowViewExt {

// The colour in calibrated RGB as a generic RGB CGColor (nil for nil).
Ref<CGColor> KQFlowCGColor(const Ref<NSColor>& colour);

}
