#pragma once
// Premultiplied ARGB pixels (alpha in the top byte, as CGImage holds them)
// blended the way the image contexts draw them, for code that composes
// pixels itself and must arrive at the pixels drawing them would leave.
#include <cstdint>

// A source pixel drawn over a destination pixel with source-over: the
// 8-bit "over" the drawing library composites with, rounding and all, so
// the result equals what CGCairoContext leaves when it draws the one pixel
// over the other at full opacity. Two channels are worked at a time, each
// rounded as one channel alone would be.
inline uint32_t CGPixelBlendSourceOver(uint32_t source, uint32_t destination)
{
    const uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    const auto blend = [inverse](uint32_t under, uint32_t above) {
        uint32_t t = under * inverse + 0x800080;
        t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
        t += above;
        // A channel past 255 saturates.
        t |= 0x1000100 - ((t >> 8) & 0x10001);
        return t & 0xff00ff;
    };
    return blend(destination & 0xff00ff, source & 0xff00ff) |
           blend((destination >> 8) & 0xff00ff, (source >> 8) & 0xff00ff) << 8;
}
