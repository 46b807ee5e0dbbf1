#pragma once
// A row of handles' image as the guideline drawing uses it: which pixels
// its drawing changes (alpha above 0) and which it covers whatever lay
// under them (alpha 1), taken either way up, and its pixels the way they
// show in the flipped view.
#include <cstdint>
#include <vector>

#include "AppKit/NSImage.h"
#include "CoreGraphics/CGImage.h"

struct GuidelineHandleMask {
    const NSImage* image = nullptr;
    int width = 0, height = 0;
    std::vector<uint64_t> touches, covers;  // a word per row
    // The image's pixels with the rows reversed: how it shows in this
    // flipped view, so drawn upright it is a plain copy.
    Ref<CGImage> upsideDown;

    // Made again when the image changes; nil when the image is not drawn
    // pixel for pixel or is wider than a word.
    static const GuidelineHandleMask* of(const Ref<NSImage>& image, GuidelineHandleMask& kept);
};
