#include "QuartzCore/ProjectiveSpans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ProjectiveSpans {

namespace {

constexpr int kChunk = 64;  // pixels whose sample points are computed together
constexpr int kAhead = 8;   // pixels whose taps are fetched ahead

// Sample points of a run of pixels in 16.16 fixed point, already moved by
// half a pixel to the top left tap and clamped inside the picture (NaN to
// 0). Room for n + 1 points: pairs are written.
void samplePoints(int n, double x, double p, double q, double w, const double m[3][3], double maxX, double maxY,
                  int32_t* fx, int32_t* fy)
{
#if defined(__SSE2__)
    const __m128d m00 = _mm_set1_pd(m[0][0]), m01 = _mm_set1_pd(m[0][1]), m02 = _mm_set1_pd(m[0][2]);
    const __m128d P = _mm_set1_pd(p), Q = _mm_set1_pd(q), W = _mm_set1_pd(w), half = _mm_set1_pd(0.5);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), fixed = _mm_set1_pd(65536);
    const __m128d mx = _mm_set1_pd(maxX), my = _mm_set1_pd(maxY), two = _mm_set1_pd(2);
    __m128d xc = _mm_set_pd(x + 1, x);
    for (int i = 0; i < n; i += 2, xc = _mm_add_pd(xc, two)) {
        const __m128d r = _mm_div_pd(one, _mm_add_pd(_mm_mul_pd(xc, m02), W));
        __m128d u = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(xc, m00), P), r), half);
        __m128d v = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(xc, m01), Q), r), half);
        // maxpd answers its second operand for a NaN.
        u = _mm_min_pd(_mm_max_pd(u, zero), mx);
        v = _mm_min_pd(_mm_max_pd(v, zero), my);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fx + i), _mm_cvttpd_epi32(_mm_mul_pd(u, fixed)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fy + i), _mm_cvttpd_epi32(_mm_mul_pd(v, fixed)));
    }
#else
    for (int i = 0; i < n; ++i) {
        const double xc = x + i;
        const double r = 1 / (xc * m[0][2] + w);
        double u = (xc * m[0][0] + p) * r - 0.5, v = (xc * m[0][1] + q) * r - 0.5;
        u = u > 0 ? (u < maxX ? u : maxX) : 0;
        v = v > 0 ? (v < maxY ? v : maxY) : 0;
        fx[i] = int32_t(u * 65536);
        fy[i] = int32_t(v * 65536);
    }
#endif
}

#if defined(__SSE2__)

// Bilinear sample of the 2 x 2 taps at p, weights 0 to 128, in 16-bit lanes.
inline __m128i sample(const uint32_t* p, int stride, int wx, int wy)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(64);
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
    // Down first, both taps of a row at once: t·128 + (b − t)·wy stays
    // within 16 bits, as does the step across.
    __m128i v =
        _mm_add_epi16(_mm_slli_epi16(top, 7), _mm_mullo_epi16(_mm_sub_epi16(bottom, top), _mm_set1_epi16(short(wy))));
    v = _mm_srli_epi16(_mm_add_epi16(v, half), 7);
    const __m128i right = _mm_srli_si128(v, 8);
    __m128i h =
        _mm_add_epi16(_mm_slli_epi16(v, 7), _mm_mullo_epi16(_mm_sub_epi16(right, v), _mm_set1_epi16(short(wx))));
    return _mm_srli_epi16(_mm_add_epi16(h, half), 7);
}

// x · (255 − a) / 255 for 16-bit lanes of x ≤ 255, exactly rounded.
inline __m128i fade(__m128i x, int a)
{
    x = _mm_mullo_epi16(x, _mm_set1_epi16(short(255 - a)));
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

#else

struct Lanes {
    int c[4];
};

inline Lanes sample(const uint32_t* p, int stride, int wx, int wy)
{
    Lanes out;
    for (int k = 0; k < 4; ++k) {
        const int s = 8 * k;
        const int t0 = int((p[0] >> s) & 0xff), t1 = int((p[1] >> s) & 0xff);
        const int b0 = int((p[stride] >> s) & 0xff), b1 = int((p[stride + 1] >> s) & 0xff);
        const int l = (t0 * 128 + (b0 - t0) * wy + 64) >> 7, r = (t1 * 128 + (b1 - t1) * wy + 64) >> 7;
        out.c[k] = (l * 128 + (r - l) * wx + 64) >> 7;
    }
    return out;
}

#endif

}

void fill(uint32_t* row, int y, int x0, int x1, const Picture& picture, const double m[3][3], Blend blend,
          unsigned alpha)
{
    if (x1 <= x0 || alpha == 0) return;
    alpha = std::min(alpha, 256u);
    const double yc = y + 0.5;
    const double p = yc * m[1][0] + m[2][0], q = yc * m[1][1] + m[2][1], w = yc * m[1][2] + m[2][2];
    // The top left tap at most one pixel before the last, so that its
    // neighbours are inside.
    const double maxX = picture.width - 1 - 1.0 / 65536, maxY = picture.height - 1 - 1.0 / 65536;
    const int stride = picture.stride;
    int32_t fx[kChunk + 1], fy[kChunk + 1];
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        samplePoints(n, x + 0.5, p, q, w, m, maxX, maxY, fx, fy);
        uint32_t* out = row + x;
        for (int i = 0; i < n; ++i) {
            const uint32_t* tap = picture.pixels + (fy[i] >> 16) * stride + (fx[i] >> 16);
#if defined(__SSE2__)
            // Pictures seen at a slant are read across their rows: asked for
            // early, the taps of later pixels arrive in time.
            if (i + kAhead < n) {
                const uint32_t* later = picture.pixels + (fy[i + kAhead] >> 16) * stride + (fx[i + kAhead] >> 16);
                _mm_prefetch(reinterpret_cast<const char*>(later), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(later + stride), _MM_HINT_T0);
            }
#endif
            // Weights rounded to 0...128: within 1/256 of the exact ones.
            const int wx = ((fx[i] & 0xffff) + 256) >> 9, wy = ((fy[i] & 0xffff) + 256) >> 9;
#if defined(__SSE2__)
            if (blend == Blend::Over && (tap[0] | tap[1] | tap[stride] | tap[stride + 1]) == 0) continue;
            __m128i s = sample(tap, stride, wx, wy);
            if (alpha < 256) s = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_set1_epi16(short(alpha))), 8);
            const int a = _mm_extract_epi16(s, 3);
            if (blend == Blend::Over && a < 255) {
                if (a == 0 && _mm_movemask_epi8(_mm_cmpeq_epi16(s, _mm_setzero_si128())) == 0xffff) continue;
                const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(out[i])), _mm_setzero_si128());
                s = _mm_add_epi16(s, fade(d, a));
            }
            out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(s, s)));
#else
            Lanes s = sample(tap, stride, wx, wy);
            if (alpha < 256)
                for (int& c : s.c) c = (c * int(alpha)) >> 8;
            const int a = s.c[3];
            uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k) {
                int c = s.c[k];
                if (blend == Blend::Over && a < 255) {
                    const int t = int((out[i] >> (8 * k)) & 0xff) * (255 - a) + 128;
                    c += (t + (t >> 8)) >> 8;
                }
                pixel |= uint32_t(std::min(c, 255)) << (8 * k);
            }
            out[i] = pixel;
#endif
        }
    }
}

}
