#pragma once
// What the layout manager keeps of each paragraph: its glyphs, their
// advances and locations, its line fragments. Read by the layout manager's
// own files only.
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "AppKit/NSLayoutManager.h"
#include "CoreGraphics/CGFont.h"

// A glyph number: the face it comes from counts in units of
// CGFont::kFallbackGlyphBase (0 for the font's own, k + 1 for fallback k),
// the face's glyph is its low 16 bits. Records keep the low 16 bits of each
// glyph, and the upper 16 (the face's) in runs.
namespace GlyphNumber {

constexpr unsigned kFaceShift = std::countr_zero(CGFont::kFallbackGlyphBase);
constexpr unsigned kLowBits = 16;
// The low bits a control glyph keeps: no face has a glyph 0xFFFF.
constexpr uint16_t kControlLow = 0xFFFF;

constexpr size_t faceOf(NSGlyph glyph) { return glyph >> kFaceShift; }
constexpr uint16_t lowOf(NSGlyph glyph) { return static_cast<uint16_t>(glyph); }
constexpr uint16_t upperOf(NSGlyph glyph) { return static_cast<uint16_t>(glyph >> kLowBits); }
constexpr NSGlyph withUpper(uint16_t low, uint16_t upper) { return NSGlyph(upper) << kLowBits | low; }

static_assert(kFaceShift >= kLowBits, "a face's glyphs fit below its number");

}

// A glyph as its paragraph's records give it back.
struct NSLayoutManager::Glyph {
    NSGlyph glyph = NSNullGlyph;
    int fragment = -1;    // in its paragraph
    CGFloat advance = 0;  // as laid out (tabs, justified spaces)
    NSPoint location;
    uint8_t bidiLevel = 0;
};

// Glyph ranges absolute when handed out; kept relative to the paragraph.
// x0 is the first glyph's x when the glyphs follow one another (see
// ShapingExtras::locations).
struct NSLayoutManager::Fragment {
    NSRect rect, used;
    NSRange glyphs;
    CGFloat baselineOffset = 0;
    CGFloat x0 = 0;
    int container = 0;
};

// The shaped advances of one font at one kern, learnt per glyph as
// shaping meets them (NaN: not met yet), one table per face (this
// font's own and each fallback face).
struct NSLayoutManager::AdvanceTable {
    Ref<NSFont> font;
    CGFloat kern = 0;
    std::vector<std::vector<CGFloat>> byFace;
    CGFloat* slot(NSGlyph glyph)
    {
        const size_t face = GlyphNumber::faceOf(glyph), low = GlyphNumber::lowOf(glyph);
        return face < byFace.size() && low < byFace[face].size() ? &byFace[face][low] : grow(glyph);
    }
    CGFloat* grow(NSGlyph glyph);
    CGFloat at(NSGlyph glyph) const
    {
        const size_t face = GlyphNumber::faceOf(glyph), low = GlyphNumber::lowOf(glyph);
        return face < byFace.size() && low < byFace[face].size() ? byFace[face][low] : 0;
    }
};

// A run of one font and kern: its end relative to the paragraph.
struct NSLayoutManager::FontRun {
    uint32_t end = 0;
    AdvanceTable* table = nullptr;
};

// What few paragraphs need.
struct NSLayoutManager::ShapingExtras {
    std::vector<FontRun> fonts;  // runs after the first
    // Runs of the glyphs' upper bits (fallback faces): (end, bits).
    std::vector<std::pair<uint32_t, uint16_t>> faces;
    // Shaped advances other than the table's, and laid-out advances
    // other than the shaped ones: (index, advance), by index.
    std::vector<std::pair<uint32_t, CGFloat>> shaped, adjusted;
    std::vector<uint8_t> levels;  // bidi levels, when any is not 0
    // Each glyph's location, when some line's glyphs do not simply
    // follow one another from x0 on its baseline (right to left runs).
    std::vector<NSPoint> locations;
    bool empty() const
    {
        return fonts.empty() && faces.empty() && shaped.empty() && adjusted.empty() && levels.empty() &&
               locations.empty();
    }
};

// A paragraph's glyphs, once shaped, fragments and where layout stood
// after it, once laid out. A glyph is its low bits here (kControlLow a
// control glyph), its advance its font's for that glyph; what differs
// from that lives in the extras.
struct NSLayoutManager::Shaping {
    uint32_t count = 0;
    std::unique_ptr<uint16_t[]> glyphs;
    FontRun font;  // the first run
    std::vector<Fragment> fragments;
    NSTypesetter::LayoutPosition after;
    std::unique_ptr<ShapingExtras> extras;
    ShapingExtras& more()
    {
        if (!extras) extras = std::make_unique<ShapingExtras>();
        return *extras;
    }
    const FontRun& runAt(uint32_t index) const;
    // Most paragraphs have no extras: one font, no fallback face.
    NSGlyph glyph(uint32_t index) const
    {
        if (extras && !extras->faces.empty()) return glyphWithFace(index);
        return glyphs[index] == GlyphNumber::kControlLow ? NSControlGlyph : glyphs[index];
    }
    CGFloat shapedAdvance(uint32_t index) const
    {
        if (extras) return shapedAdvanceWithExtras(index);
        return glyphs[index] == GlyphNumber::kControlLow ? 0 : font.table->at(glyphs[index]);
    }
    CGFloat advance(uint32_t index) const { return extras ? advanceWithExtras(index) : shapedAdvance(index); }
    uint8_t level(uint32_t index) const { return extras && !extras->levels.empty() ? extras->levels[index] : 0; }
    int fragmentAt(uint32_t index) const;

private:
    NSGlyph glyphWithFace(uint32_t index) const;
    CGFloat shapedAdvanceWithExtras(uint32_t index) const;
    CGFloat advanceWithExtras(uint32_t index) const;
};

// A paragraph: its characters (terminator included) and its shaping.
// Small, as a long text has many. Its first character is startOf(index),
// its fragments are fragmentOf(index, ...), where layout stood after it
// afterOf(index): what is stored here lacks what edits still owe it.
struct NSLayoutManager::Paragraph {
    NSInteger storedStart = 0;
    NSUInteger length = 0;
    std::unique_ptr<Shaping> s;
};

// The paragraphs an edit replaced, the ones that replace them, and the
// laid-out run that held them.
struct NSLayoutManager::ParagraphEdit {
    enum class Run { None, Prefix, Island };
    size_t first = 0, last = 0;      // the old paragraphs
    NSUInteger from = 0, newTo = 0;  // their characters in the new text
    size_t after = 0;                // the paragraph after the new ones
    std::ptrdiff_t countChange = 0;  // paragraphs added (or taken away)
    Run run = Run::None;
    bool allLaidOut = false;                // the whole text, the extra fragment too
    NSTypesetter::LayoutPosition oldAfter;  // where layout stood after the old ones
    // A later paragraph's number once the new ones are in.
    size_t moved(size_t index) const { return static_cast<size_t>(static_cast<std::ptrdiff_t>(index) + countChange); }
};

// --- Paragraph helpers ---

inline bool NSLayoutManager::laidOutToEnd() const { return m_laidOut >= m_paragraphs.size() && allSplit(); }

inline NSUInteger NSLayoutManager::startOf(size_t paragraph) const
{
    return static_cast<NSUInteger>(m_paragraphs[paragraph].storedStart +
                                   (paragraph >= m_owedFrom ? m_owedCharacters : 0));
}

inline NSTypesetter::LayoutPosition NSLayoutManager::afterOf(size_t paragraph) const
{
    const Paragraph& p = m_paragraphs[paragraph];
    if (!p.s) return {};
    NSTypesetter::LayoutPosition after = p.s->after;
    after.y += owedY(paragraph);
    return after;
}

inline NSLayoutManager::Fragment NSLayoutManager::fragmentOf(size_t paragraph, size_t index) const
{
    Fragment f = m_paragraphs[paragraph].s->fragments[index];
    f.glyphs.location += startOf(paragraph);
    const CGFloat dy = owedY(paragraph);
    f.rect.origin.y += dy, f.used.origin.y += dy;
    return f;
}

inline bool NSLayoutManager::holds(size_t paragraph, NSUInteger characterIndex) const
{
    const NSUInteger start = startOf(paragraph);
    return characterIndex >= start && characterIndex < start + m_paragraphs[paragraph].length;
}

inline size_t NSLayoutManager::paragraphIndex(NSUInteger characterIndex)
{
    if (m_split && m_cursor < m_paragraphs.size() && holds(m_cursor, characterIndex)) return m_cursor;
    return findParagraph(characterIndex);
}

template <class F> inline void NSLayoutManager::forEachFragment(size_t from, size_t to, F&& fn) const
{
    // What is laid out from the start, then the island further on.
    const size_t parts[2][2] = {{from, std::min(to, m_laidOut)},
                                {std::max(from, m_island.start), std::min(to, m_island.end)}};
    for (const auto& part : parts)
        for (size_t k = part[0]; k < part[1]; ++k)
            for (size_t f = 0, n = m_paragraphs[k].s->fragments.size(); f < n; ++f)
                if (!fn(fragmentOf(k, f))) return;
}
