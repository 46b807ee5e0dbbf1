#pragma once
// Pictures reduced to the size they are shown at before the renderer warps
// them: each target pixel is the average of the source area it covers (a box
// filter, exact to the fraction of a pixel), on premultiplied ARGB32.
#include <cstdint>

namespace PictureReduction {

// Writes the dw x dh reduction of the sw x sh source; strides in pixels.
// Nothing is written unless 0 < dw <= sw and 0 < dh <= sh.
void reduce(const uint32_t* source, int sw, int sh, int sourceStride, uint32_t* target, int dw, int dh,
            int targetStride);

}
