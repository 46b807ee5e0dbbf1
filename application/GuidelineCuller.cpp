#include "GuidelineCuller.h"

#include "PixelRowBits.h"

#include <algorithm>
#include <bit>
#include <cmath>

using PixelRowBits::bitsInWord;
using PixelRowBits::spanInWord;

// The lines crossing a row of handles they have none in add only their
// strokes there, opaque and on whole pixels; of those at one position the
// last in the list draws over all the others, so only it is kept. The
// places from `from` on come from one search, in position order.
void GuidelineCuller::keepLastAtEachPosition(const GuidelineSet& set, size_t from)
{
    const auto& objects = set.getLinesArray()->objects();
    size_t kept = from;
    float keptValue = 0;
    for (size_t i = from; i < m_places.size(); ++i) {
        const Guidelines* line = lineAt(objects, m_places[i]);
        const float value = line ? line->value() : NAN;
        if (kept > from && value == keptValue) {
            if (m_places[i].first > m_places[kept - 1].first) m_places[kept - 1] = m_places[i];
            continue;
        }
        keptValue = value;
        m_places[kept++] = m_places[i];
    }
    m_places.resize(kept);
}

// The places come in position order from up to four searches. Unless they
// lie far apart, a bit per place between the least and the greatest puts
// them in list order, each once, in a pass over a few words: cheaper than a
// sort of the hundreds a crowded strip holds.
void GuidelineCuller::sortPlaces()
{
    if (m_places.size() < 2) return;
    const auto [least, greatest] = std::minmax_element(m_places.begin(), m_places.end());
    const NSUInteger first = least->first, words = (greatest->first - first) / 64 + 1;
    if (words > 4 * m_places.size()) {
        std::sort(m_places.begin(), m_places.end());
        m_places.erase(std::unique(m_places.begin(), m_places.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       m_places.end());
        return;
    }
    m_placeBits.assign(words, 0);
    m_placeLines.resize(words * 64);
    for (auto [place, line] : m_places) {
        m_placeBits[(place - first) / 64] |= uint64_t(1) << ((place - first) % 64);
        m_placeLines[place - first] = line;
    }
    m_places.clear();
    for (size_t k = 0; k < words; ++k)
        for (uint64_t word = m_placeBits[k]; word; word &= word - 1) {
            const NSUInteger offset = 64 * k + static_cast<NSUInteger>(std::countr_zero(word));
            m_places.emplace_back(first + offset, m_placeLines[offset]);
        }
}

NSRect GuidelineCuller::Strip::within(const NSRect& r) const
{
    const CGFloat sx0 = NSMinX(rect), sx1 = NSMaxX(rect);
    const CGFloat sy0 = NSMinY(rect), sy1 = NSMaxY(rect);
    const CGFloat x0 = std::max(r.origin.x, sx0), y0 = std::max(r.origin.y, sy0);
    return NSMakeRect(x0, y0, std::min(r.origin.x + r.size.width, sx1) - x0,
                      std::min(r.origin.y + r.size.height, sy1) - y0);
}

// Drawn in list order over the strokes, the handles of crowded lines (ten
// at one position in a large set) mostly cover one another. Walking the list
// backwards over the pixels of the handles' row, a handle or stroke whose
// every pixel a later opaque one covers changes nothing that shows, and is
// left out. Only for pixel-aligned drawing at one pixel per point, where the
// footprints are exact.
bool GuidelineCuller::findHidden(const NSArray& lines, bool horRow, const Ref<NSImage>& handleImage,
                                 const NSRect& strokeRect, const NSRect& dirtyRect, const CGContext* port,
                                 const GuidelineGeometry& geometry)
{
    if (!port || dirtyRect.size.width <= 0 || dirtyRect.size.height <= 0) return false;
    const CGAffineTransform m = port->getCTM();
    if (m.a != 1 || std::fabs(m.d) != 1 || NSIntegralRect(strokeRect) != strokeRect) return false;
    const GuidelineHandleMask* mask = handleMask(horRow, handleImage);
    if (!mask) return false;
    Strip strip;
    strip.rect = strokeRect;
    strip.rx = static_cast<int>(NSMinX(strokeRect));
    strip.ry = static_cast<int>(NSMinY(strokeRect));
    strip.words = (static_cast<int>(strokeRect.size.width) + 63) / 64;
    const int rh = static_cast<int>(strokeRect.size.height);
    m_covered.assign(static_cast<size_t>(strip.words) * static_cast<size_t>(rh), 0);
    m_shows.assign(m_places.size(), 0);
    const auto& objects = lines.objects();
    hideCovered(objects, horRow, *mask, strip, geometry);
    // A handle between pixels touches more than its footprint: its row's
    // strokes all go again.
    const CGFloat controller = horRow ? geometry.horController : geometry.verController;
    if (controller != std::floor(controller)) return true;
    hideUnchangedStrokes(objects, horRow, *mask, strip, geometry);
    return true;
}

void GuidelineCuller::hideCovered(const std::vector<Id>& objects, bool horRow, const GuidelineHandleMask& mask,
                                  const Strip& strip, const GuidelineGeometry& geometry)
{
    const CGFloat controller = horRow ? geometry.horController : geometry.verController;
    const int rx = strip.rx;
    for (size_t i = m_places.size(); i-- > 0;) {
        const Guidelines* line = lineAt(objects, m_places[i]);
        if (!line) continue;
        const CGFloat v = line->value();
        const bool vertical = !line->isHorizontal();
        uint8_t shows = 0;
        // The handle, drawn after the stroke, comes first going backwards;
        // only the handles of this row reach the rectangle.
        if (vertical != horRow) {
            const NSPoint at = geometry.handle(vertical, v);
            const NSRect box = strip.within(NSMakeRect(at.x, at.y, mask.width, mask.height));
            if (v != std::floor(v) || controller != std::floor(controller)) {
                shows = kHandleShows;
            } else if (box.size.width > 0 && box.size.height > 0) {
                const int shift = static_cast<int>(at.x) - rx, ay = static_cast<int>(at.y);
                const int x0 = static_cast<int>(NSMinX(box)) - rx, x1 = static_cast<int>(NSMaxX(box)) - rx;
                const int y0 = static_cast<int>(NSMinY(box)), y1 = static_cast<int>(NSMaxY(box));
                // The words the handle's columns fall in.
                const int k0 = x0 / 64, k1 = (x1 + 63) / 64;
                for (int y = y0; y < y1 && !shows; ++y) {
                    const uint64_t* covered = strip.row(m_covered, y);
                    const uint64_t touches = mask.touches[static_cast<size_t>(y - ay)];
                    for (int k = k0; k < k1; ++k)
                        if (bitsInWord(touches, shift, k) & spanInWord(x0, x1, k) & ~covered[k]) {
                            shows = kHandleShows;
                            break;
                        }
                }
                if (shows)
                    for (int y = y0; y < y1; ++y) {
                        uint64_t* covered = strip.row(m_covered, y);
                        const uint64_t covers = mask.covers[static_cast<size_t>(y - ay)];
                        for (int k = k0; k < k1; ++k)
                            covered[k] |= bitsInWord(covers, shift, k) & spanInWord(x0, x1, k);
                    }
            }
        }
        // The stroke: one row or column of whole pixels across the row of handles.
        const NSRect stroke = strip.within(geometry.stroke(vertical, v));
        if (stroke.size.width > 0 && stroke.size.height > 0) {
            const int x0 = static_cast<int>(NSMinX(stroke)) - rx, x1 = static_cast<int>(NSMaxX(stroke)) - rx;
            const int y0 = static_cast<int>(NSMinY(stroke)), y1 = static_cast<int>(NSMaxY(stroke));
            bool hidden = true;
            for (int y = y0; y < y1; ++y) {
                uint64_t* covered = strip.row(m_covered, y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k) {
                    const uint64_t span = spanInWord(x0, x1, k);
                    hidden = hidden && (covered[k] & span) == span;
                    covered[k] |= span;
                }
            }
            if (!hidden) shows |= kStrokeShows;
        }
        m_shows[i] = shows;
    }
}

// Going forwards: the strokes went down together first, so a stroke drawn
// again changes only pixels a handle drawn before it has touched since a
// stroke last covered them; one that meets none of those is left out too.
void GuidelineCuller::hideUnchangedStrokes(const std::vector<Id>& objects, bool horRow, const GuidelineHandleMask& mask,
                                           const Strip& strip, const GuidelineGeometry& geometry)
{
    const int rx = strip.rx;
    std::fill(m_covered.begin(), m_covered.end(), 0);
    for (size_t i = 0; i < m_places.size(); ++i) {
        if (!m_shows[i]) continue;
        const Guidelines* line = lineAt(objects, m_places[i]);
        if (!line) continue;
        const CGFloat v = line->value();
        const bool vertical = !line->isHorizontal();
        if (m_shows[i] & kStrokeShows) {
            const NSRect stroke = strip.within(geometry.stroke(vertical, v));
            const int x0 = static_cast<int>(NSMinX(stroke)) - rx, x1 = static_cast<int>(NSMaxX(stroke)) - rx;
            const int y0 = static_cast<int>(NSMinY(stroke)), y1 = static_cast<int>(NSMaxY(stroke));
            bool changes = false;
            for (int y = y0; y < y1; ++y) {
                uint64_t* touched = strip.row(m_covered, y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k) {
                    const uint64_t span = spanInWord(x0, x1, k);
                    changes = changes || (touched[k] & span) != 0;
                    touched[k] &= ~span;
                }
            }
            if (!changes) m_shows[i] &= ~kStrokeShows;
        }
        if ((m_shows[i] & kHandleShows) && vertical != horRow) {
            const NSPoint at = geometry.handle(vertical, v);
            const bool whole = v == std::floor(v);
            // Between pixels, the whole box rounded out counts as touched.
            const NSRect box = strip.within(whole ? NSMakeRect(at.x, at.y, mask.width, mask.height)
                                                  : NSIntegralRect(NSMakeRect(at.x, at.y, mask.width, mask.height)));
            if (box.size.width <= 0 || box.size.height <= 0) continue;
            const int shift = static_cast<int>(at.x) - rx, ay = static_cast<int>(at.y);
            const int x0 = static_cast<int>(NSMinX(box)) - rx, x1 = static_cast<int>(NSMaxX(box)) - rx;
            const int y0 = static_cast<int>(NSMinY(box)), y1 = static_cast<int>(NSMaxY(box));
            for (int y = y0; y < y1; ++y) {
                uint64_t* touched = strip.row(m_covered, y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k)
                    touched[k] |=
                        whole ? bitsInWord(mask.touches[static_cast<size_t>(y - ay)], shift, k) & spanInWord(x0, x1, k)
                              : spanInWord(x0, x1, k);
            }
        }
    }
}
