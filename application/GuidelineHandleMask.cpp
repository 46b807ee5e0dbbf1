/*
 * Derives and caches, in the caller's mask, a handle image's per-row bit masks and a row-flipped
 * copy of its pixels. A pixel counts as touched when any of the image's four flips has nonzero
 * alpha there, and as covered only when all four are fully opaque. A failing image stays recorded
 * with width 0, so later calls with it return null at once.
 */
#include "GuidelineHandleMask.h"

#include <cstring>

const GuidelineHandleMask* GuidelineHandleMask::of(const Ref<NSImage>& image, GuidelineHandleMask& mask)
{
    if (!image) return nullptr;
    if (mask.image == image.get()) return mask.width > 0 ? &mask : nullptr;
    mask = GuidelineHandleMask{};
    mask.image = image.get();
    auto pixels = image->CGImageForDrawing();
    const NSSize size = image->size();
    // Only an image drawn pixel for pixel has its pixels' footprint; a row
    // of it is one word.
    if (!pixels || static_cast<CGFloat>(pixels->width()) != size.width ||
        static_cast<CGFloat>(pixels->height()) != size.height || pixels->width() > 64)
        return nullptr;
    const int w = static_cast<int>(pixels->width()), h = static_cast<int>(pixels->height());
    const auto alpha = [&](int x, int y) {
        // Alpha is the top byte of each 32-bit pixel.
        return reinterpret_cast<const uint32_t*>(pixels->data() + static_cast<size_t>(y) * pixels->bytesPerRow())[x] >>
               24;
    };
    mask.width = w;
    mask.height = h;
    mask.upsideDown = CGImage::create(pixels->width(), pixels->height());
    // Source row y goes to row h-1-y, so for h 3 rows 0, 1, 2 become 2, 1, 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(mask.upsideDown->data() + static_cast<size_t>(h - 1 - y) * mask.upsideDown->bytesPerRow(),
                    pixels->data() + static_cast<size_t>(y) * pixels->bytesPerRow(), static_cast<size_t>(w) * 4);
    mask.upsideDown->markDirty();
    mask.touches.assign(static_cast<size_t>(h), 0);
    mask.covers.assign(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Either way up, and either way round, to be sure of the drawn one.
            const uint32_t a[4] = {alpha(x, y), alpha(w - 1 - x, y), alpha(x, h - 1 - y), alpha(w - 1 - x, h - 1 - y)};
            // Bit x of a row's word is pixel x; the 64-pixel width limit keeps this shift in
            // range.
            const uint64_t bit = uint64_t(1) << x;
            if (a[0] || a[1] || a[2] || a[3]) mask.touches[static_cast<size_t>(y)] |= bit;
            if (a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255) mask.covers[static_cast<size_t>(y)] |= bit;
        }
    return &mask;
}
