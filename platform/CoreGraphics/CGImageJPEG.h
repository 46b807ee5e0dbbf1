#pragma once
// JPEG images through libjpeg-turbo: baseline and progressive files, grey,
// RGB and CMYK, into opaque ARGB32 images. Damaged or truncated data gives
// nil, never a partial picture.
#include "CoreGraphics/CGImage.h"

Ref<CGImage> CGImageCreateWithJPEGData(const Ref<NSData>& data);
// PNG or JPEG, told apart by their signatures.
Ref<CGImage> CGImageCreateWithImageData(const Ref<NSData>& data);
