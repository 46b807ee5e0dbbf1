#pragma once
// Pictures of themed controls drawn off screen on a backdrop, compared pixel
// by pixel, and the contrast of two colours as the accessibility guidelines
// measure it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImage.h"

namespace themed_pixels {

struct Picture {
    size_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB, rows from the top
    uint32_t at(size_t x, size_t y) const { return pixels[y * width + x]; }
};

inline Picture draw(NSSize size, const Ref<NSColor>& backdrop, const std::function<void(NSRect)>& paint)
{
    auto image = NSImage::initWithSize(size);
    image->lockFocus();
    backdrop->setFill();
    NSRectFill(NSMakeRect(0, 0, size.width, size.height));
    paint(NSMakeRect(0, 0, size.width, size.height));
    image->unlockFocus();
    auto cg = image->CGImageForProposedRect(nullptr, nullptr, nullptr);
    Picture p{size_t(size.width), size_t(size.height), {}};
    for (size_t y = 0; y < p.height; ++y)
        for (size_t x = 0; x < p.width; ++x) p.pixels.push_back(cg->pixel(x, y));
    return p;
}

inline int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Pixels whose colour differs by more than rounding.
inline size_t differingPixels(const Picture& a, const Picture& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(channel(a.pixels[i], shift) - channel(b.pixels[i], shift)) > 3) {
                ++n;
                break;
            }
    return n;
}

inline double luminance(uint32_t pixel)
{
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(channel(pixel, 16)) + 0.7152 * linear(channel(pixel, 8)) +
           0.0722 * linear(channel(pixel, 0));
}

inline double contrast(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of text against the face it is drawn on: the
// picture with the text against the same one without it, over the pixels the
// text changed.
inline double textContrast(const Picture& face, const Picture& withText)
{
    double best = 1;
    for (size_t i = 0; i < face.pixels.size(); ++i)
        if (face.pixels[i] != withText.pixels[i]) best = std::max(best, contrast(face.pixels[i], withText.pixels[i]));
    return best;
}

}  // namespace themed_pixels
