#pragma once
// The pixels that drawing every guideline in list order leaves in one row
// of handles, kept apart from one moving line: what the lines before it in
// the list leave there, and what the lines after it do to whatever lies
// beneath them. While the line is dragged, the row's pixels around it come
// from these and the line alone, however many other lines cross them.
//
// Pixels are premultiplied ARGB words; the lines stand on whole pixels of
// the view (y down), strokes opaque, handles drawn over what lies beneath.
// The blending is the drawing context's own (CGPixelBlendSourceOver), so
// the pixels are those a full drawing gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Foundation/NSObject.h"

class GuidelineHandleRow {
public:
    // A handle's pixels as they are drawn, rows from the top.
    struct Picture {
        const uint8_t* data = nullptr;
        size_t bytesPerRow = 0;
        int width = 0, height = 0;
        uint32_t at(int x, int y) const
        {
            return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * bytesPerRow)[x];
        }
    };
    // Where the lines draw, in the view's pixels.
    struct Layout {
        int x = 0, y = 0, width = 0, height = 0;   // the part kept
        int horController = 0, verController = 0;  // where each kind's handles start across the lines
        int rowWidth = 0, columnHeight = 0;        // how far horizontal and vertical strokes reach
        Picture horHandle, verHandle;
        uint32_t stroke = 0;  // an opaque stroke's pixel
    };

    // Keeps the row for the line at `place` of `lines`, every other line
    // standing on a whole pixel or at no number. False, keeping nothing,
    // when one does not.
    bool build(const std::vector<Id>& lines, size_t place, const Layout& layout);
    void clear();

    // The row's pixels in [x0, x1) × [y0, y1), within the part kept, with
    // the moving line at `value` (a whole pixel); row y goes to
    // out + (y - y0) * stride.
    void compose(int x0, int x1, int y0, int y1, int value, uint32_t* out, size_t stride) const;

    // A whole position as a pixel: one far off any view stands for all
    // those farther off, which reach none of its pixels either.
    static int pixelOf(float value) { return static_cast<int>(value < -1e7f ? -1e7f : value > 1e7f ? 1e7f : value); }

private:
    // Lines walked from the last to the first: a pixel closes at the first
    // opaque one met, its value then being that pixel with the partly clear
    // ones met before it drawn over; until then it keeps those in list order.
    struct Walk {
        std::vector<uint64_t> open;  // a bit per pixel, row by row
        std::vector<uint32_t> value;
        std::vector<int32_t> first;  // per pixel, its list of partly clear pixels
        struct Node {
            uint32_t pixel;
            int32_t next;
        };
        std::vector<Node> nodes;
        void start(size_t pixels, size_t words);
        // What a pixel drawn over `under` becomes.
        uint32_t apply(size_t pixel, uint32_t under) const;
    };
    bool walk(const std::vector<Id>& lines, size_t from, size_t to, Walk& walk) const;
    void put(Walk& walk, int x, int y, uint32_t pixel) const;
    // A line's stroke or handle, cut to the part kept: [x0, x1) × [y0, y1),
    // its picture (nil for the stroke) placed at (left, top).
    struct Piece {
        int x0, x1, y0, y1, left, top;
        const Picture* picture;
    };
    // The pieces of a line at a whole position, in drawing order.
    int piecesOf(int8_t type, int value, Piece pieces[2]) const;

    Layout m_layout;
    int8_t m_type = 0;
    size_t m_words = 0;  // per row of the open bits
    std::vector<uint32_t> m_below;
    Walk m_above;
};
