#include "AppKit/ParagraphBreakMask.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

uint64_t paragraphBreakMaskPortable(const char16_t* at)
{
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n'), cr = _mm_set1_epi16(u'\r'), ps = _mm_set1_epi16(0x2029);
    auto breaks = [&](const char16_t* units) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)), _mm_cmpeq_epi16(v, ps));
    };
    for (int block = 0; block < 4; ++block) {
        const char16_t* units = at + 16 * block;
        const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(breaks(units), breaks(units + 8))));
        mask |= static_cast<uint64_t>(bits) << (16 * block);
    }
#else
    for (int k = 0; k < 64; ++k)
        if (at[k] == u'\n' || at[k] == u'\r' || at[k] == 0x2029) mask |= uint64_t{1} << k;
#endif
    return mask;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMBLINE_WIDE_BREAK_MASK 1
namespace {

// A long text is scanned with a fifth of the instructions.
__attribute__((target("avx512bw"))) uint64_t breakMaskWide(const char16_t* at)
{
    const __m512i lf = _mm512_set1_epi16(u'\n'), cr = _mm512_set1_epi16(u'\r'), ps = _mm512_set1_epi16(0x2029);
    const __m512i low = _mm512_loadu_si512(at), high = _mm512_loadu_si512(at + 32);
    const uint64_t lowMask =
        _mm512_cmpeq_epi16_mask(low, lf) | _mm512_cmpeq_epi16_mask(low, cr) | _mm512_cmpeq_epi16_mask(low, ps);
    const uint64_t highMask =
        _mm512_cmpeq_epi16_mask(high, lf) | _mm512_cmpeq_epi16_mask(high, cr) | _mm512_cmpeq_epi16_mask(high, ps);
    return lowMask | highMask << 32;
}

}  // namespace
#endif

ParagraphBreakMask paragraphBreakMaskWide()
{
#if defined(PLUMBLINE_WIDE_BREAK_MASK)
    static const ParagraphBreakMask wide = __builtin_cpu_supports("avx512bw") ? breakMaskWide : nullptr;
    return wide;
#else
    return nullptr;
#endif
}

ParagraphBreakMask paragraphBreakMask()
{
    static const ParagraphBreakMask chosen =
        paragraphBreakMaskWide() ? paragraphBreakMaskWide() : paragraphBreakMaskPortable;
    return chosen;
}
