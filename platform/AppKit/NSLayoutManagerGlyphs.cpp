// How glyphs are kept: two bytes per glyph for most text, everything else
// (fallback faces, unusual advances, bidi levels, locations that do not
// follow from the advances) only where a paragraph needs it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "AppKit/NSLayoutManagerRecords.h"

namespace {

using GlyphNumber::kControlLow;
// Fill value for advance-table slots that have not been set yet; NaN compares unequal to every
// value, itself included.
constexpr CGFloat kUnknown = std::numeric_limits<CGFloat>::quiet_NaN();

// The entry for an index in a list sorted by index, or null.
template <class T> const T* entryAt(const std::vector<std::pair<uint32_t, T>>& list, uint32_t index)
{
    // The list must be sorted by index: lower_bound stops at the first entry not below it, and
    // only an exact match counts, so with entries at 2 and 5, index 4 lands on 5 and gives null.
    auto it = std::lower_bound(list.begin(), list.end(), index,
                               [](const std::pair<uint32_t, T>& e, uint32_t i) { return e.first < i; });
    return it != list.end() && it->first == index ? &it->second : nullptr;
}

}

// --- Advance tables ---

CGFloat* NSLayoutManager::AdvanceTable::grow(NSGlyph glyph)
{
    const size_t face = GlyphNumber::faceOf(glyph), low = GlyphNumber::lowOf(glyph);
    if (face >= byFace.size()) byFace.resize(face + 1);
    auto& table = byFace[face];
    // Grows to at least low + 1, otherwise to double the size but at most 2^kLowBits slots: size 8
    // and low 9 give 16, size 0 and low 3 give 4. New slots are NaN.
    if (low >= table.size())
        table.resize(std::max<size_t>(low + 1, std::min<size_t>(2 * table.size(), size_t(1) << GlyphNumber::kLowBits)),
                     kUnknown);
    // The pointer points into the vector and is invalidated when this face's table is resized
    // again.
    return &table[low];
}

NSLayoutManager::AdvanceTable* NSLayoutManager::advanceTable(const Ref<NSFont>& font, CGFloat kern)
{
    // Runs in a row mostly share their font.
    const uint64_t kernBits = std::bit_cast<uint64_t>(kern);
    // Kerns are compared by their bits, so two NaN kerns match while 0 and -0 do not.
    if (m_lastAdvanceTable && m_lastAdvanceTable->font == font &&
        std::bit_cast<uint64_t>(m_lastAdvanceTable->kern) == kernBits)
        return m_lastAdvanceTable;
    // Keyed by the font's raw pointer and the kern bits; the unique_ptr keeps each table at one
    // address, so m_lastAdvanceTable stays valid as the map grows.
    auto& table = m_advanceTables[{font.get(), kernBits}];
    if (!table) {
        table = std::make_unique<AdvanceTable>();
        table->font = font;
        table->kern = kern;
    }
    return m_lastAdvanceTable = table.get();
}

// --- A paragraph's glyphs ---

const NSLayoutManager::FontRun& NSLayoutManager::Shaping::runAt(uint32_t index) const
{
    // The first run is kept inline and needs no extras. Later runs are found as the first whose
    // end exceeds the index: with ends 10, 20 and 30, index 25 gets the run ending at 30, and an
    // index past every end gets the last run.
    if (index < font.end || !extras || extras->fonts.empty()) return font;
    const auto& runs = extras->fonts;
    auto it = std::upper_bound(runs.begin(), runs.end(), index, [](uint32_t i, const FontRun& r) { return i < r.end; });
    return it != runs.end() ? *it : runs.back();
}

NSGlyph NSLayoutManager::Shaping::glyphWithFace(uint32_t index) const
{
    // Reads extras without a check, so callers must have it. An entry (n, face) covers the indexes
    // below n, and indexes past the last entry get face 0.
    const auto& faces = extras->faces;
    auto it = std::upper_bound(faces.begin(), faces.end(), index,
                               [](uint32_t i, const std::pair<uint32_t, uint16_t>& r) { return i < r.first; });
    const NSGlyph g = GlyphNumber::withUpper(glyphs[index], it != faces.end() ? it->second : 0);
    return g == kControlLow ? NSControlGlyph : g;
}

CGFloat NSLayoutManager::Shaping::shapedAdvanceWithExtras(uint32_t index) const
{
    // An override stored in extras->shaped wins over the font's table; control glyphs advance 0.
    if (const CGFloat* a = entryAt(extras->shaped, index)) return *a;
    const NSGlyph g = glyph(index);
    return g == NSControlGlyph ? 0 : runAt(index).table->at(g);
}

CGFloat NSLayoutManager::Shaping::advanceWithExtras(uint32_t index) const
{
    // Advances changed during layout take precedence over shaped ones.
    if (const CGFloat* a = entryAt(extras->adjusted, index)) return *a;
    return shapedAdvance(index);
}

int NSLayoutManager::Shaping::fragmentAt(uint32_t index) const
{
    // Finds the last fragment starting at or before the index; -1 before the first fragment or in
    // a gap past that fragment's end.
    auto it = std::upper_bound(fragments.begin(), fragments.end(), index,
                               [](uint32_t i, const Fragment& f) { return i < f.glyphs.location; });
    if (it == fragments.begin()) return -1;
    --it;
    return index < NSMaxRange(it->glyphs) ? static_cast<int>(it - fragments.begin()) : -1;
}

NSLayoutManager::Shaping* NSLayoutManager::shapingOf(NSUInteger index, uint32_t& local)
{
    // Asked for every glyph drawn or laid out: the paragraph is looked at once.
    const size_t k = paragraphIndex(index);
    if (k >= m_paragraphs.size()) return nullptr;
    const NSUInteger start = startOf(k);
    Paragraph& p = m_paragraphs[k];
    if (index < start || index - start >= p.length) return nullptr;
    // Shapes on first request, so callers never see an unshaped paragraph; local is only written
    // on success.
    if (!p.s) shape(k);
    local = static_cast<uint32_t>(index - start);
    return p.s.get();
}

NSLayoutManager::Glyph NSLayoutManager::glyphAt(NSUInteger index)
{
    uint32_t i = 0;
    Shaping* s = shapingOf(index, i);
    if (!s) return {};
    Glyph g;
    g.glyph = s->glyph(i);
    g.fragment = s->fragmentAt(i);
    // While a paragraph is being laid out, its newest values live in m_laying rather than in its
    // Shaping.
    if (s == m_laying.s) {
        g.advance = m_laying.advances[i];
        g.location = m_laying.locations[i];
        g.bidiLevel = m_laying.levels[i];
    } else {
        g.advance = s->advance(i);
        g.location = locationIn(*s, i);
        g.bidiLevel = s->level(i);
    }
    return g;
}

NSPoint NSLayoutManager::locationIn(const Shaping& s, uint32_t index)
{
    // Stored locations win; otherwise x runs on from the fragment's x0 by the advances.
    if (s.extras && !s.extras->locations.empty()) return s.extras->locations[index];
    const int f = s.fragmentAt(index);
    if (f < 0) return NSZeroPoint;
    const Fragment& fragment = s.fragments[static_cast<size_t>(f)];
    const uint32_t first = static_cast<uint32_t>(fragment.glyphs.location);
    LineCache& cache = m_lineCache;
    // Rebuilt when the paragraph, the fragment or m_generation changes: x0 5 with advances 3 and 4
    // gives 5, 8 and 12.
    if (cache.s != &s || cache.fragment != static_cast<size_t>(f) || cache.generation != m_generation) {
        cache.s = &s, cache.fragment = static_cast<size_t>(f), cache.generation = m_generation;
        cache.x.resize(fragment.glyphs.length);
        CGFloat x = fragment.x0;
        for (uint32_t j = 0; j < fragment.glyphs.length; ++j) {
            cache.x[j] = x;
            x += s.advance(first + j);
        }
    }
    // Every glyph of a fragment sits on one baseline, its height less the baseline offset.
    return NSMakePoint(cache.x[index - first], fragment.rect.size.height - fragment.baselineOffset);
}

void NSLayoutManager::makeLocationsExplicit(Shaping& s)
{
    if ((s.extras && !s.extras->locations.empty()) || s.fragments.empty()) return;
    std::vector<NSPoint> locations(s.count);
    // Computed before anything is stored, so locationIn still derives each point.
    for (uint32_t i = 0; i < s.count; ++i) locations[i] = locationIn(s, i);
    s.more().locations = std::move(locations);
    // Invalidates the line cache, which was built from derived locations.
    ++m_generation;
}

// --- The paragraph being laid out ---

void NSLayoutManager::beginLaying(Shaping& s, NSUInteger start)
{
    Laying& l = m_laying;
    l.s = &s;
    l.start = start;
    l.shaped.resize(s.count);
    // Snapshot of the shaped advances; endLaying keeps only the advances that differ from it.
    for (uint32_t i = 0; i < s.count; ++i) l.shaped[i] = s.shapedAdvance(i);
    l.advances.assign(l.shaped.begin(), l.shaped.end());
    l.locations.assign(s.count, NSZeroPoint);
    l.levels.assign(s.count, 0);
    if (s.extras) {
        // Cleared so that endLaying rebuilds them from this pass alone.
        s.extras->adjusted.clear();
        s.extras->levels.clear();
        s.extras->locations.clear();
    }
    ++m_generation;
}

void NSLayoutManager::endLaying()
{
    Laying& l = m_laying;
    Shaping& s = *l.s;
    // Cleared first, so glyphAt goes back to reading the Shaping.
    l.s = nullptr;
    ++m_generation;
    std::vector<std::pair<uint32_t, CGFloat>> adjusted;
    for (uint32_t i = 0; i < s.count; ++i)
        if (l.advances[i] != l.shaped[i]) adjusted.emplace_back(i, l.advances[i]);
    const bool leveled = std::any_of(l.levels.begin(), l.levels.end(), [](uint8_t v) { return v != 0; });
    // Locations follow from the advances when each line's glyphs stand one
    // after another on its baseline and the glyphs of no line stand at 0.
    bool follow = true;
    uint32_t next = 0;
    for (Fragment& f : s.fragments) {
        const uint32_t first = static_cast<uint32_t>(f.glyphs.location), end = first + f.glyphs.length;
        // Glyphs outside every fragment must stay at the zero point.
        for (; next < first && follow; ++next) follow = l.locations[next] == NSZeroPoint;
        // Fragments in glyph order, apart from one another.
        if (first < next) follow = false;
        if (!follow || end <= first) continue;
        const CGFloat baseline = f.rect.size.height - f.baselineOffset;
        f.x0 = l.locations[first].x;
        CGFloat x = f.x0;
        for (uint32_t i = first; i < end && follow; ++i) {
            // With x0 10 and advances 5 and 5, the glyphs must stand at x 10, 15 and 20 on the
            // baseline.
            follow = l.locations[i].x == x && l.locations[i].y == baseline;
            x += l.advances[i];
        }
        next = end;
    }
    for (; next < s.count && follow; ++next) follow = l.locations[next] == NSZeroPoint;
    if (!adjusted.empty()) s.more().adjusted = std::move(adjusted);
    if (leveled) s.more().levels.assign(l.levels.begin(), l.levels.end());
    if (!follow) s.more().locations.assign(l.locations.begin(), l.locations.end());
    // Extras left empty are dropped altogether.
    if (s.extras && s.extras->empty()) s.extras.reset();
}
