#pragma once
// Rows of pixels as rows of 64-bit words, a bit per pixel: the footprints
// the guideline drawing tests and marks a word at a time.
#include <algorithm>
#include <cstdint>

namespace PixelRowBits {

// The part of the bits of `row` placed from bit `shift` on that falls in
// word `word` of a row of words.
inline uint64_t bitsInWord(uint64_t row, int shift, int word)
{
    const int offset = shift - 64 * word;
    if (offset >= 64 || offset <= -64) return 0;
    return offset >= 0 ? row << offset : row >> -offset;
}

// Bits [from, to) of word `word`.
inline uint64_t spanInWord(int from, int to, int word)
{
    const int low = std::max(from - 64 * word, 0), high = std::min(to - 64 * word, 64);
    if (low >= high) return 0;
    const uint64_t upTo = high == 64 ? ~uint64_t(0) : (uint64_t(1) << high) - 1;
    return upTo & ~((uint64_t(1) << low) - 1);
}

}
