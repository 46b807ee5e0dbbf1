#pragma once
// Which lines a guideline drawing of a rectangle visits, in list order, and
// of those which strokes and handles show: what later opaque strokes and
// handles cover entirely is left out.
#include <cstdint>
#include <utility>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSArray.h"
#include "GuidelineGeometry.h"
#include "GuidelineHandleMask.h"
#include "GuidelineSet.h"

class GuidelineCuller {
public:
    // A place in the set's list with the line the set's index holds there.
    using Place = std::pair<NSUInteger, Guidelines*>;
    static constexpr uint8_t kStrokeShows = 1;
    static constexpr uint8_t kHandleShows = 2;

    // The places of the lines one drawing visits, kept to reuse its memory.
    std::vector<Place>& places() { return m_places; }
    // Puts the places in list order, each once.
    void sortPlaces();
    void keepLastAtEachPosition(const GuidelineSet& set, size_t from);
    // The line at a found place: the index's own when the list still holds
    // it there, else whatever guideline the list holds now.
    static Guidelines* lineAt(const std::vector<Id>& objects, const Place& found)
    {
        NSObject* object = objects[found.first].get();
        return object == found.second ? found.second : dynamic_cast<Guidelines*>(object);
    }

    // The mask of a row of handles' image (horizontal lines' when `horRow`).
    const GuidelineHandleMask* handleMask(bool horRow, const Ref<NSImage>& image)
    {
        return GuidelineHandleMask::of(image, m_handleMasks[horRow ? 0 : 1]);
    }

    // Works out which strokes and handles of the places show when the lines
    // are drawn in `strokeRect` (within one row of handles) over strokes
    // already down; false when the drawing must go unculled.
    bool findHidden(const NSArray& lines, bool horRow, const Ref<NSImage>& handleImage, const NSRect& strokeRect,
                    const NSRect& dirtyRect, const CGContext* port, const GuidelineGeometry& geometry);
    // What of the place at `index` shows (kStrokeShows, kHandleShows).
    uint8_t shows(size_t index) const { return m_shows[index]; }

private:
    // The covered (or touched) pixels of the strip of the row of handles
    // being culled, a row of words per pixel row.
    struct Strip {
        NSRect rect;
        int rx = 0, ry = 0, words = 0;
        uint64_t* row(std::vector<uint64_t>& bits, int y) const
        {
            return bits.data() + static_cast<size_t>(y - ry) * static_cast<size_t>(words);
        }
        // The part of a rectangle within the strip; empty ones come out with
        // no positive width or height.
        NSRect within(const NSRect& r) const;
    };
    void hideCovered(const std::vector<Id>& objects, bool horRow, const GuidelineHandleMask& mask, const Strip& strip,
                     const GuidelineGeometry& geometry);
    void hideUnchangedStrokes(const std::vector<Id>& objects, bool horRow, const GuidelineHandleMask& mask,
                              const Strip& strip, const GuidelineGeometry& geometry);

    std::vector<Place> m_places;
    std::vector<uint64_t> m_placeBits;
    std::vector<Guidelines*> m_placeLines;
    GuidelineHandleMask m_handleMasks[2];
    // For each place a drawing visits, whether its stroke and its handle show.
    std::vector<uint8_t> m_shows;
    std::vector<uint64_t> m_covered;
};
