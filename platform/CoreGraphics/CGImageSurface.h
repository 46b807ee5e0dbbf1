#pragma once
// The Cairo image surface under a CGImage, for the drawing layers only:
// CoreGraphics, QuartzCore and the backends (scripts/check-layering refuses
// this header, Cairo, pixman and xcb anywhere else). Everything above them
// draws through a CGContext.
#include "CoreGraphics/CGImage.h"

struct CGImageSurface {
    // Callers that write to it call the image's markDirty() afterwards.
    static cairo_surface_t* of(const CGImage& image) { return image.surface(); }
    // Takes over one reference to an ARGB32 image surface; nil for a
    // surface in error.
    static Ref<CGImage> adopt(cairo_surface_t* surface) { return CGImage::adoptSurface(surface); }
};
