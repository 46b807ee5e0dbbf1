/*
 * Precomputes what every line except a moving one does to the pixels of one row-of-handles
 * rectangle, so the moving line can be redrawn at any position without visiting the others. Lines
 * before it are flattened over a clear view. Lines after it are kept as a walk: opaque values,
 * open bits and chains of translucent pixels. build must succeed before compose stacks below, the
 * moving line, then above.
 */
#include "GuidelineHandleRow.h"

#include "CoreGraphics/CGPixelBlend.h"
#include "Guidelines.h"
#include "PixelRowBits.h"

#include <algorithm>
#include <bit>
#include <cmath>

using PixelRowBits::spanInWord;

// Clips a line's one-pixel stroke and its handle box to the layout, giving 0 to 2 pieces with the
// stroke first. For a layout at x 0, width 20, and a horizontal stroke at 10 with rowWidth 100,
// the stroke piece spans x 0 to 20 and y 10 to 11.
int GuidelineHandleRow::piecesOf(int8_t type, int value, Piece pieces[2]) const
{
    const Layout& l = m_layout;
    const bool horizontal = type == Guidelines::kHorizontal;
    const int handle = value - Guidelines::kHandleReach;
    struct Box {
        int x, y, width, height;
        const Picture* picture;
    };
    const Box boxes[2] = {
        horizontal ? Box{0, value, l.rowWidth, 1, nullptr} : Box{value, 0, 1, l.columnHeight, nullptr},
        horizontal ? Box{l.horController, handle, l.horHandle.width, l.horHandle.height, &l.horHandle}
                   : Box{handle, l.verController, l.verHandle.width, l.verHandle.height, &l.verHandle},
    };
    int count = 0;
    for (const Box& b : boxes) {
        const int x0 = std::max(b.x, l.x), x1 = std::min(b.x + b.width, l.x + l.width);
        const int y0 = std::max(b.y, l.y), y1 = std::min(b.y + b.height, l.y + l.height);
        if (x0 < x1 && y0 < y1) pieces[count++] = {x0, x1, y0, y1, b.x, b.y, b.picture};
    }
    return count;
}

void GuidelineHandleRow::clear()
{
    m_below = {};
    m_above = {};
    m_layout = {};
}

void GuidelineHandleRow::Walk::start(size_t pixels, size_t words)
{
    // Every pixel starts open, including spare bits past the width in a row's last word, which
    // walk masks out by span; first -1 means no translucent chain.
    open.assign(words, ~uint64_t(0));
    value.assign(pixels, 0);
    first.assign(pixels, -1);
    nodes.clear();
}

uint32_t GuidelineHandleRow::Walk::apply(size_t pixel, uint32_t under) const
{
    // The chain runs from the earliest drawn line to the latest, so each translucent pixel is
    // blended over what was drawn before it.
    for (int32_t n = first[pixel]; n >= 0; n = nodes[static_cast<size_t>(n)].next)
        under = CGPixelBlendSourceOver(nodes[static_cast<size_t>(n)].pixel, under);
    return under;
}

void GuidelineHandleRow::put(Walk& w, int x, int y, uint32_t pixel) const
{
    // A clear pixel drawn over anything leaves it as it was.
    if (pixel == 0) return;
    const size_t rx = static_cast<size_t>(x - m_layout.x), ry = static_cast<size_t>(y - m_layout.y);
    const size_t at = ry * static_cast<size_t>(m_layout.width) + rx;
    // An opaque pixel hides every earlier line here: its value gets the later translucent pixels
    // blended over it, the chain is dropped and the pixel is closed.
    if (pixel >> 24 == 255) {
        w.value[at] = w.apply(at, pixel);
        w.first[at] = -1;
        w.open[ry * m_words + rx / 64] &= ~(uint64_t(1) << (rx % 64));
        return;
    }
    // Met going backwards, so it goes before the ones already kept.
    w.nodes.push_back({pixel, w.first[at]});
    w.first[at] = static_cast<int32_t>(w.nodes.size() - 1);
}

// Only the pixels still open are visited: once the lines drawn later cover
// a stretch, the earlier lines there cost a test of a word per row.
bool GuidelineHandleRow::walk(const std::vector<Id>& lines, size_t from, size_t to, Walk& w) const
{
    // Runs from the last drawn line back to `from`, so the first opaque pixel met at a place is
    // the topmost one.
    for (size_t i = to; i-- > from;) {
        const auto* line = dynamic_cast<const Guidelines*>(lines[i].get());
        if (!line || std::isnan(line->value())) continue;
        const float v = line->value();
        // A position off whole pixels makes this walk return false, and build then gives up.
        if (v != std::floor(v)) return false;
        Piece pieces[2];
        const int count =
            piecesOf(line->isHorizontal() ? Guidelines::kHorizontal : Guidelines::kVertical, pixelOf(v), pieces);
        // The handle is drawn after the stroke, so it comes first going backwards.
        for (int k = count; k-- > 0;) {
            const Piece& p = pieces[k];
            const int rx0 = p.x0 - m_layout.x, rx1 = p.x1 - m_layout.x;
            for (int y = p.y0; y < p.y1; ++y) {
                const size_t row = static_cast<size_t>(y - m_layout.y) * m_words;
                for (int word = rx0 / 64; word < (rx1 + 63) / 64; ++word)
                    for (uint64_t bits = w.open[row + static_cast<size_t>(word)] & spanInWord(rx0, rx1, word); bits;
                         bits &= bits - 1) {
                        const int x = m_layout.x + 64 * word + std::countr_zero(bits);
                        put(w, x, y, p.picture ? p.picture->at(x - p.left, y - p.top) : m_layout.stroke);
                    }
            }
        }
    }
    return true;
}

bool GuidelineHandleRow::build(const std::vector<Id>& lines, size_t place, const Layout& layout)
{
    clear();
    const auto* moving = place < lines.size() ? dynamic_cast<const Guidelines*>(lines[place].get()) : nullptr;
    // The stroke must be opaque because compose writes it without blending.
    if (!moving || layout.width <= 0 || layout.height <= 0 || layout.stroke >> 24 != 255) return false;
    m_layout = layout;
    m_type = moving->isHorizontal() ? Guidelines::kHorizontal : Guidelines::kVertical;
    // Rows are padded to whole words: width 70 takes 2 words per row.
    m_words = static_cast<size_t>(layout.width + 63) / 64;
    const size_t pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
    const size_t words = m_words * static_cast<size_t>(layout.height);
    Walk below;
    below.start(pixels, words);
    m_above.start(pixels, words);
    // Only m_above is kept; the lines below are flattened here and their walk is dropped.
    if (!walk(lines, 0, place, below) || !walk(lines, place + 1, lines.size(), m_above)) {
        clear();
        return false;
    }
    // Beneath the lines the view is clear.
    m_below.resize(pixels);
    for (size_t y = 0; y < static_cast<size_t>(layout.height); ++y)
        for (size_t x = 0; x < static_cast<size_t>(layout.width); ++x) {
            const size_t at = y * static_cast<size_t>(layout.width) + x;
            const bool open = below.open[y * m_words + x / 64] >> (x % 64) & 1;
            // A closed pixel already holds its opaque value; an open one blends its chain over
            // clear.
            m_below[at] = open ? below.apply(at, 0) : below.value[at];
        }
    return true;
}

void GuidelineHandleRow::compose(int x0, int x1, int y0, int y1, int value, uint32_t* out, size_t stride) const
{
    Piece pieces[2];
    const int count = piecesOf(m_type, value, pieces);
    const size_t width = static_cast<size_t>(m_layout.width);
    // The span x0 to x1, y0 to y1 must lie within the layout; out advances by stride words per
    // row.
    for (int y = y0; y < y1; ++y, out += stride) {
        const size_t ry = static_cast<size_t>(y - m_layout.y), rx0 = static_cast<size_t>(x0 - m_layout.x);
        const size_t n = static_cast<size_t>(x1 - x0);
        const uint32_t* below = m_below.data() + ry * width + rx0;
        std::copy(below, below + n, out);
        // The moving line, over what the lines before it left.
        for (int k = 0; k < count; ++k) {
            const Piece& p = pieces[k];
            if (y < p.y0 || y >= p.y1) continue;
            const int from = std::max(x0, p.x0), to = std::min(x1, p.x1);
            // The opaque stroke overwrites; the handle picture is blended over.
            for (int x = from; x < to; ++x)
                out[x - x0] = p.picture ? CGPixelBlendSourceOver(p.picture->at(x - p.left, y - p.top), out[x - x0])
                                        : m_layout.stroke;
        }
        // Then what the lines after it do.
        for (size_t i = 0; i < n; ++i) {
            const size_t rx = rx0 + i, at = ry * width + rx;
            // A closed pixel takes the later lines' opaque result, an open one with a chain blends
            // it over the current pixel, and any other pixel stays as it is.
            if (!(m_above.open[ry * m_words + rx / 64] >> (rx % 64) & 1)) out[i] = m_above.value[at];
            else if (m_above.first[at] >= 0) out[i] = m_above.apply(at, out[i]);
        }
    }
}
