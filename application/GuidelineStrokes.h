#pragma once
// The strokes of all guidelines drawn together, apart from their list
// order: as one fill of merged runs, or copied from a band that holds a
// kind of line's strokes drawn once.
#include <cstdint>
#include <utility>
#include <vector>

#include "AppKit/NSColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "GuidelineGeometry.h"
#include "GuidelineSet.h"

class GuidelineStrokes {
public:
    // How thin a strip must be to take its strokes from a band.
    static constexpr CGFloat kBand = 64;

    // Per kind of line, the strokes of all its lines drawn once across a
    // band: the vertical lines' in a band of rows, the horizontal lines' in a
    // band of columns. A thin strip (a drag step's) copies its part of the
    // band, which costs the same however many lines cross it.
    struct Band {
        Ref<CGImage> image;
        uint64_t generation = 0;
        Ref<NSColor> colour;
        float first = 0, last = 0;  // the extent of its strokes along the lines' positions
    };

    // Fills the strokes of every line reaching `dirtyRect` in the colour of
    // both kinds of line; false, drawing nothing, when they cannot go down
    // together.
    bool drawTogether(const GuidelineSet& set, const NSRect& dirtyRect, const GuidelineGeometry& geometry,
                      const Ref<NSColor>& horColour, const Ref<NSColor>& verColour);
    // The strokes of one kind of line in `dirtyRect` copied from its band;
    // false when the rectangle is not a thin strip across them.
    bool drawFromBand(int8_t type, const GuidelineSet& set, const NSRect& dirtyRect, CGContext& port,
                      const GuidelineGeometry& geometry, const Ref<NSColor>& colour);
    // The band of one kind of line's strokes, drawn again when those lines,
    // the colour or the view's size have changed since it was drawn.
    const Band* band(int8_t type, const GuidelineSet& set, const GuidelineGeometry& geometry,
                     const Ref<NSColor>& colour);
    // The pixel a stroke of the colour leaves, drawn as the strokes are.
    uint32_t strokePixel(const Ref<NSColor>& colour);

private:
    static Ref<CGImage> imageWithStrokes(size_t width, size_t height, const std::vector<CGRect>& strokes,
                                         const Ref<NSColor>& colour);

    Band m_bands[2];
    std::vector<std::pair<float, float>> m_runs;
    Ref<NSColor> m_strokePixelColour;
    uint32_t m_strokePixel = 0;
};
