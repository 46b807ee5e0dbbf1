#pragma once
// A drag step among many lines: while one line keeps moving and nothing
// else changes, the row of handles it moves along is kept apart from it
// (see GuidelineHandleRow), so the strips of a step are made whole (the
// strokes crossing them from their band, the row of handles from what was
// kept) and copied in, at a cost that follows the strips and not the lines
// in them.
#include <cstdint>
#include <utility>
#include <vector>

#include "AppKit/NSColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "GuidelineGeometry.h"
#include "GuidelineHandleMask.h"
#include "GuidelineHandleRow.h"
#include "GuidelineSet.h"
#include "GuidelineStrokes.h"

class GuidelineDragStep {
public:
    // What a step draws with: the view's layout, the guideline colour, the
    // masks of both rows of handles and the strokes' bands.
    struct Drawing {
        const GuidelineGeometry& geometry;
        const Ref<NSColor>& colour;
        const GuidelineHandleMask& hor;
        const GuidelineHandleMask& ver;
        GuidelineStrokes& strokes;
    };

    // Draws the strips `rects` of a view whose window clears to nothing;
    // false, drawing nothing, when this step must be drawn the general way.
    bool draw(const GuidelineSet& set, std::vector<NSRect>& rects, CGContext& port, const Drawing& drawing);

private:
    // Whether the strips qualify and the row of handles is at hand.
    bool prepare(const GuidelineSet& set, const Guidelines& moving, std::vector<NSRect>& rects, const Drawing& drawing);
    void keepHandleRow(const GuidelineSet& set, const Guidelines& moving, const Drawing& drawing);
    void composeStrip(const GuidelineSet& set, const Guidelines& moving, const GuidelineStrokes::Band& band,
                      const NSRect& strip, CGContext& port);

    // While one line is dragged, the row of handles it moves along, kept
    // apart from it, with what it was made from.
    GuidelineHandleRow m_handleRow;
    struct HandleRowKey {
        const Guidelines* line = nullptr;
        uint64_t still = 0;
        uint32_t stroke = 0;
        NSSize size = NSZeroSize;
        float horController = 0, verController = 0;
        bool operator==(const HandleRowKey&) const = default;
    };
    HandleRowKey m_handleRowKey;
    NSUInteger m_handleRowPlace = 0;  // the moving line's place in the list
    bool m_handleRowBuilt = false;
    NSRect m_handleRowRect = NSZeroRect;
    Ref<CGImage> m_strip;
    std::vector<uint8_t> m_stripStrokes;
    std::vector<std::pair<float, float>> m_runs;
};
