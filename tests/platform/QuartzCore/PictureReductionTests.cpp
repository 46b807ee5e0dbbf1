#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "QuartzCore/PictureReduction.h"

namespace {

int channel(uint32_t pixel, int k) { return int((pixel >> (8 * k)) & 0xff); }

// Premultiplied pixels with hard edges (squares of 7), a half-transparent
// quarter and smooth colours.
uint32_t sourcePixel(int x, int y)
{
    const int a = (x < 20 && y < 15) ? 128 : 255;
    const int v = ((x / 7 + y / 7) % 2) ? 255 : 20;
    const int r = v * a / 255, g = ((x * 3) % 256) * a / 255, b = ((y * 5) % 256) * a / 255;
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

}

// Each target pixel is the mean of the source area it covers, computed here
// in doubles over a grid fine enough to cut every pixel exactly.
TEST(PictureReduction, EachPixelIsTheMeanOfTheAreaItCovers)
{
    const int sw = 60, sh = 45;
    std::vector<uint32_t> source(sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) source[y * sw + x] = sourcePixel(x, y);
    const int sizes[][2] = {{60, 45}, {30, 22}, {59, 44}, {41, 31}, {59, 1}, {1, 45}, {7, 5}};
    for (const auto& size : sizes) {
        const int dw = size[0], dh = size[1];
        SCOPED_TRACE(testing::Message() << dw << " x " << dh);
        std::vector<uint32_t> target((dw + 3) * dh, 0xdeadbeefu);
        PictureReduction::reduce(source.data(), sw, sh, sw, target.data(), dw, dh, dw + 3);
        int worst = 0;
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i) {
                // The target pixel's area in source units, cut into dw x dh
                // steps per source pixel, where every boundary falls.
                double sum[4] = {0, 0, 0, 0};
                for (int y = j * sh; y < (j + 1) * sh; ++y)
                    for (int x = i * sw; x < (i + 1) * sw; ++x) {
                        const uint32_t p = source[(y / dh) * sw + x / dw];
                        for (int k = 0; k < 4; ++k) sum[k] += channel(p, k);
                    }
                const uint32_t got = target[j * (dw + 3) + i];
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, int(std::lround(std::fabs(channel(got, k) - sum[k] / (sw * sh)))));
                ASSERT_LE(channel(got, 0), channel(got, 3));
            }
        EXPECT_LE(worst, 1);
        for (int j = 0; j < dh; ++j)  // the rows' padding is untouched
            for (int i = dw; i < dw + 3; ++i) ASSERT_EQ(target[j * (dw + 3) + i], 0xdeadbeefu);
    }
}

// Enlarging is not a reduction: nothing is written.
TEST(PictureReduction, LargerTargetsAreLeftAlone)
{
    std::vector<uint32_t> source(4 * 4, 0xffffffffu), target(8 * 8, 7u);
    PictureReduction::reduce(source.data(), 4, 4, 4, target.data(), 8, 2, 8);
    PictureReduction::reduce(source.data(), 4, 4, 4, target.data(), 0, 2, 8);
    EXPECT_TRUE(std::all_of(target.begin(), target.end(), [](uint32_t p) { return p == 7u; }));
}
