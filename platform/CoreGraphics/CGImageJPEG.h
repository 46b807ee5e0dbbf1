#pragma once
// JPEG images through libjpeg-turbo: baseline and progressive files, grey,
// RGB and CMYK, into opaque ARGB32 images. Damaged or truncated data gives
// nil, never a partial picture.
#include <cstdint>
#include <string>

#include "CoreGraphics/CGImage.h"

// What decoding a file may take. A file of a few hundred bytes can declare a
// picture of 16384 x 16384 that libjpeg decodes whole (a progressive one
// holds all its coefficients, gigabytes, for tens of seconds): files of more
// pixels than allowed are refused before any is decoded, and libjpeg's own
// memory is bounded in proportion to them.
struct CGImageDecodeLimits {
    uint64_t largestPixelCount = 100'000'000;
    // When not zero, a JPEG picture larger than this (in pixels) is decoded
    // scaled down by libjpeg, in eighths, to the smallest size that still
    // covers it on both sides: a picture shown small costs its shown size.
    CGSize largestSizeWanted = CGSizeZero;
};

// nil for damaged data or a file over the limits; `whyNot` then says which
// (a file over the limits is also logged).
Ref<CGImage> CGImageCreateWithJPEGData(const Ref<NSData>& data, const CGImageDecodeLimits& limits = {},
                                       std::string* whyNot = nullptr);
// PNG or JPEG, told apart by their signatures; the pixel limit holds for
// both.
Ref<CGImage> CGImageCreateWithImageData(const Ref<NSData>& data, const CGImageDecodeLimits& limits = {},
                                        std::string* whyNot = nullptr);
