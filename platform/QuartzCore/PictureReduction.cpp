#include "QuartzCore/PictureReduction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PictureReduction {

namespace {

// For each target index along one axis, the source indexes it covers and the
// part of each it covers, as fractions of the target pixel (summing to 1).
struct Spans {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] weights for each i, in turn
    std::vector<int> offset;     // where target i's weights start

    Spans(int source, int target)
    {
        const double scale = double(source) / target;
        for (int i = 0; i < target; ++i) {
            const double from = i * scale, to = (i + 1) * scale;
            const int k0 = int(std::floor(from)), k1 = std::min(source, int(std::ceil(to)));
            first.push_back(k0);
            count.push_back(k1 - k0);
            offset.push_back(int(weights.size()));
            for (int k = k0; k < k1; ++k)
                weights.push_back(float((std::min(double(k + 1), to) - std::max(double(k), from)) / scale));
        }
    }
};

}

void reduce(const uint32_t* source, int sw, int sh, int sourceStride, uint32_t* target, int dw, int dh,
            int targetStride)
{
    if (dw <= 0 || dh <= 0 || dw > sw || dh > sh) return;
    const Spans across(sw, dw), down(sh, dh);
    // One target row at a time: its source rows summed down into a row of
    // floats, which is then summed across.
    std::vector<float> column(size_t(sw) * 4);
    for (int j = 0; j < dh; ++j) {
        std::fill(column.begin(), column.end(), 0.0f);
        for (int n = 0; n < down.count[j]; ++n) {
            const float w = down.weights[size_t(down.offset[j] + n)];
            const uint32_t* row = source + size_t(down.first[j] + n) * size_t(sourceStride);
            float* c = column.data();
#if defined(__SSE2__)
            // The four channels of a pixel in one register.
            const __m128 weight = _mm_set1_ps(w);
            const __m128i zero = _mm_setzero_si128();
            for (int x = 0; x < sw; ++x, c += 4) {
                const __m128i p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[x])), zero), zero);
                _mm_storeu_ps(c, _mm_add_ps(_mm_loadu_ps(c), _mm_mul_ps(weight, _mm_cvtepi32_ps(p))));
            }
#else
            for (int x = 0; x < sw; ++x, c += 4) {
                const uint32_t p = row[x];
                c[0] += w * float(p & 0xff);
                c[1] += w * float((p >> 8) & 0xff);
                c[2] += w * float((p >> 16) & 0xff);
                c[3] += w * float(p >> 24);
            }
#endif
        }
        uint32_t* out = target + size_t(j) * size_t(targetStride);
        for (int i = 0; i < dw; ++i) {
            const float* weights = &across.weights[size_t(across.offset[i])];
            const float* c = &column[size_t(across.first[i]) * 4];
#if defined(__SSE2__)
            __m128 sum = _mm_setzero_ps();
            for (int n = 0; n < across.count[i]; ++n, c += 4)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[n]), _mm_loadu_ps(c)));
            // Rounded by adding a half and truncating, as below.
            const __m128i v = _mm_cvttps_epi32(_mm_add_ps(sum, _mm_set1_ps(0.5f)));
            const __m128i packed = _mm_packs_epi32(v, v);
            out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
#else
            float sum[4] = {0, 0, 0, 0};
            for (int n = 0; n < across.count[i]; ++n, c += 4)
                for (int k = 0; k < 4; ++k) sum[k] += weights[n] * c[k];
            uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k) pixel |= uint32_t(std::clamp(int(sum[k] + 0.5f), 0, 255)) << (8 * k);
            out[i] = pixel;
#endif
        }
    }
}

}
