#pragma once
// The renderer's inner loop: one row of target pixels filled from a picture
// seen through a projective map, bilinearly filtered. Each pixel centre's
// exact inverse image is computed (no affine approximation); the filter
// weights are rounded to 1/128, as fine as pixman's. Pixels are
// premultiplied ARGB32.
#include <cstdint>

namespace ProjectiveSpans {

// The picture sampled. Samples beyond its edge clamp to the edge pixels, so
// a picture that should fade out at its edges (as the renderer's copies do)
// carries a clear border at least two pixels wide.
struct Picture {
    const uint32_t* pixels;
    int width, height;  // at least 2 x 2 and at most 32,767 x 32,767
    int stride;         // in pixels
};

enum class Blend {
    Over,  // the sample composited over the target's pixel
    Copy,  // the sample replaces it
};

// Fills row[x] for x0 <= x < x1 (target row y) with the picture sampled at
// the inverse image of the pixel centre (x + 0.5, y + 0.5): the row vector
// [x y 1] times deviceToPicture is [p q w], the picture point (p / w, q / w)
// in pixel units (centres at + 0.5). `alpha` (0 to 256) scales each sample.
void fill(uint32_t* row, int y, int x0, int x1, const Picture& picture, const double deviceToPicture[3][3], Blend blend,
          unsigned alpha = 256);

}
