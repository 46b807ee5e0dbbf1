/*
 * Connects a layout manager to its storage, containers and typesetter, shapes a paragraph's
 * characters into packed per-paragraph glyph records, answers per-glyph questions, and stores what
 * the typesetter reports back. Per-glyph getters and setters first try m_laying, the unpacked copy
 * of the paragraph currently being laid out, and otherwise reach the packed Shaping of the glyph's
 * paragraph through shapingOf, which shapes it on demand. Changing storage, containers or
 * typesetter throws all layout away through invalidateAll, while changes to glyphs or fragments
 * move m_generation on so the line cache knows it is stale. Glyph and character indexes are equal,
 * so range conversion only clamps.
 */
#include "AppKit/NSLayoutManagerRecords.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextView.h"
#include "AppKit/TextCharacters.h"
#include "AppKit/TextFonts.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"

// Storage, containers, glyph generation and what the typesetter sets. What
// an edit invalidates and the lazy layout after it are in
// NSLayoutManagerLayout.cpp, the answers about laid-out text in
// NSLayoutManagerGeometry.cpp, drawing in NSLayoutManagerDrawing.cpp and
// the paragraph table in NSLayoutManagerParagraphs.cpp.

NS_CLASS_DEFINE(NSLayoutManager)

// Here, where the records are complete.
NSLayoutManager::NSLayoutManager() = default;
NSLayoutManager::~NSLayoutManager() = default;

using TextCharacters::isLineEnd;
using TextFonts::defaultFont;
using TextFonts::fontIn;

Id NSLayoutManager::init()
{
    // setTypesetter falls back to this same shared typesetter when given null.
    m_typesetter = NSTypesetter::sharedSystemTypesetter();
    return Ref<NSLayoutManager>(this);
}

// --- Storage and containers ---

void NSLayoutManager::setTextStorage(const Ref<NSTextStorage>& storage)
{
    m_storage = storage;
    invalidateAll();
}

void NSLayoutManager::replaceTextStorage(const Ref<NSTextStorage>& storage)
{
    // Holds this manager alive while it is removed from the old storage, which is what retains it.
    Ref<NSLayoutManager> self(this);
    auto old = textStorage();
    if (!old) {
        if (storage) storage->addLayoutManager(self);
        return;
    }
    // A copy of the list, since removing managers from the old storage changes the storage's own
    // list during the loop.
    auto managers = old->layoutManagers();
    for (const auto& manager : managers) {
        old->removeLayoutManager(manager);
        if (storage) storage->addLayoutManager(manager);
    }
    // Views hear of the replacement only after every manager has moved, so none sees a half-moved
    // set.
    for (const auto& manager : managers)
        for (const auto& container : manager->textContainers())
            if (auto view = container->textView()) view->layoutManagerDidReplaceTextStorage(old, storage);
}

void NSLayoutManager::addTextContainer(const Ref<NSTextContainer>& container)
{
    insertTextContainer(container, m_containers.size());
}

void NSLayoutManager::insertTextContainer(const Ref<NSTextContainer>& container, NSUInteger index)
{
    if (!container) return;
    // An index past the end is clamped, so the container is appended.
    m_containers.insert(m_containers.begin() +
                            static_cast<std::ptrdiff_t>(std::min<NSUInteger>(index, m_containers.size())),
                        container);
    container->setLayoutManager(Ref<NSLayoutManager>(this));
    invalidateAll();
}

void NSLayoutManager::removeTextContainerAtIndex(NSUInteger index)
{
    if (index >= m_containers.size()) return;
    // The container's back-reference is cleared before the manager drops its own reference to it.
    m_containers[index]->setLayoutManager(nullptr);
    m_containers.erase(m_containers.begin() + static_cast<std::ptrdiff_t>(index));
    invalidateAll();
}

Ref<NSTextView> NSLayoutManager::firstTextView() const
{
    for (const auto& c : m_containers)
        if (auto view = c->textView()) return view;
    return nullptr;
}

void NSLayoutManager::setTypesetter(const Ref<NSTypesetter>& typesetter)
{
    m_typesetter = typesetter ? typesetter : NSTypesetter::sharedSystemTypesetter();
    invalidateAll();
}

CGFloat NSLayoutManager::defaultLineHeightForFont(const Ref<NSFont>& font) const
{
    // A null font gives the default font's line height.
    return (font ? font : defaultFont())->defaultLineHeight();
}

// --- Glyph generation ---

// Shapes each run of equal attributes within the paragraph on its own, so
// that shaping a paragraph again gives what shaping the whole text gave.
void NSLayoutManager::shape(size_t index)
{
    Paragraph& paragraph = m_paragraphs[index];
    // An existing shaping is kept; only invalidation removes it.
    if (paragraph.s) return;
    ++m_generation;
    paragraph.s = std::make_unique<Shaping>();
    Shaping& s = *paragraph.s;
    // One glyph slot per UTF-16 unit, which keeps glyph index equal to character index.
    s.count = static_cast<uint32_t>(paragraph.length);
    s.glyphs = std::make_unique<uint16_t[]>(s.count);
    auto storage = textStorage();
    // With no storage or an empty paragraph, one font run of the default font with no kern covers
    // every slot.
    if (!storage || paragraph.length == 0) {
        s.font = {s.count, advanceTable(fontIn(nullptr), 0)};
        return;
    }
    const UTF16Pieces text = storage->utf16Pieces();
    const NSUInteger start = startOf(index);
    NSUInteger i = start, end = start + paragraph.length;
    // Upper glyph bits (fallback faces) in runs, kept only when any is set.
    std::vector<std::pair<uint32_t, uint16_t>> faces;
    bool anyFace = false;
    std::vector<std::pair<uint32_t, CGFloat>> shapedAdvances;
    // Walks attribute runs clipped to the paragraph end; each run is shaped from its own
    // substring, and shaped is indexed by k - i, one entry per UTF-16 unit.
    while (i < end) {
        NSRange run;
        Ref<NSDictionary> attributes = storage->attributesAtIndex(i, &run);
        NSUInteger runEnd = std::min(NSMaxRange(run), end);
        Ref<NSFont> font = fontIn(attributes);
        CGFloat kern = 0;
        if (auto n = dynamic_ref_cast<NSNumber>(attributes->objectForKey(NSKernAttributeName))) kern = n->doubleValue();
        auto attachment = dynamic_ref_cast<NSTextAttachment>(attributes->objectForKey(NSAttachmentAttributeName));
        auto shaped = font->cgFont()->shape(text.substr(i, runEnd - i), font->pointSize());
        AdvanceTable* table = advanceTable(font, kern);
        for (NSUInteger k = i; k < runEnd; ++k) {
            const uint32_t local = static_cast<uint32_t>(k - start);
            NSGlyph glyph = NSNullGlyph;
            CGFloat advance = 0;
            char16_t c = text[k];
            // Line ends and tabs are not taken from shaping: they keep advance 0 here.
            if (isLineEnd(c) || c == u'\t') {
                glyph = NSControlGlyph;
            } else if (c == NSAttachmentCharacter && attachment && attachment->attachmentCell()) {
                advance = attachment->attachmentCell()->cellSize().width;
            } else {
                const auto& g = shaped[k - i];
                glyph = g.glyph;
                // Kern goes only to glyphs that show or take space, so a null glyph with no
                // advance (a merged mark, a surrogate's second unit) gets none.
                advance = g.advance + (glyph != NSNullGlyph || g.advance > 0 ? kern : 0);
            }
            // The glyph is stored as its low 16 bits; the upper bits go to faces. A control glyph
            // stores kControlLow with upper 0.
            const uint16_t upper = glyph == NSControlGlyph ? 0 : GlyphNumber::upperOf(glyph);
            s.glyphs[local] = glyph == NSControlGlyph ? GlyphNumber::kControlLow : GlyphNumber::lowOf(glyph);
            // faces holds (exclusive end, upper) runs. For uppers 0,0,3,3,0 the first nonzero one
            // at local 2 adds (2,0), then (3,3) becomes (4,3), then (5,0) is added.
            if (upper != 0 && !anyFace) {
                anyFace = true;
                if (local > 0) faces.emplace_back(local, 0);
            }
            if (anyFace && (faces.empty() || faces.back().second != upper)) faces.emplace_back(local + 1, upper);
            else if (anyFace) faces.back().first = local + 1;
            // A glyph's advance is its table's, learnt the first time it is
            // met; others are kept apart.
            if (glyph == NSControlGlyph) {
                if (advance != 0) shapedAdvances.emplace_back(local, advance);
                continue;
            }
            // A NaN slot means the glyph is new to this font and kern, so its first advance
            // becomes the table's. A later different advance for the same glyph, say 7.5 where the
            // table holds 7, is stored per index in shapedAdvances.
            CGFloat* known = table->slot(glyph);
            if (std::isnan(*known)) *known = advance;
            if (*known != advance) shapedAdvances.emplace_back(local, advance);
        }
        const uint32_t relativeEnd = static_cast<uint32_t>(runEnd - start);
        // The first font run lives in s.font and later ones in extras. A run whose table equals
        // the previous run's only extends that run's end, so neighbouring attribute runs with the
        // same font and kern make one font run.
        FontRun& last = s.extras && !s.extras->fonts.empty() ? s.extras->fonts.back() : s.font;
        if (!last.table || last.table == table) last = {relativeEnd, table};
        else s.more().fonts.push_back({relativeEnd, table});
        i = runEnd;
    }
    if (anyFace) s.more().faces = std::move(faces);
    if (!shapedAdvances.empty()) s.more().shaped = std::move(shapedAdvances);
    // Extras that ended up holding nothing are freed.
    if (s.extras && s.extras->empty()) s.extras.reset();
}

NSUInteger NSLayoutManager::firstUnlaidCharacterIndex() const
{
    // Before splitting starts nothing counts as laid out.
    if (!m_split) return 0;
    // Once every split paragraph is laid out, the answer is where splitting ended.
    return m_laidOut < m_paragraphs.size() ? startOf(m_laidOut) : m_splitEnd;
}

// --- Glyphs ---

bool NSLayoutManager::isValidGlyphIndex(NSUInteger index) { return index < numberOfGlyphs(); }

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) NSException::raise(NSRangeException, "glyphAtIndex: index out of bounds");
    uint32_t local = 0;
    return shapingOf(index, local)->glyph(local);
}

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index, bool* isValidIndex)
{
    bool valid = isValidGlyphIndex(index);
    if (isValidIndex) *isValidIndex = valid;
    uint32_t local = 0;
    // An invalid index gives NSNullGlyph rather than raising.
    return valid ? shapingOf(index, local)->glyph(local) : NSNullGlyph;
}

NSRange NSLayoutManager::glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange)
{
    NSUInteger n = numberOfGlyphs();
    // Both ends are clamped to the glyph count: {5,10} with 8 glyphs gives {5,3}, reported as the
    // actual range too.
    NSUInteger start = std::min(range.location, n), end = std::min(NSMaxRange(range), n);
    NSRange r = NSMakeRange(start, end - start);
    if (actualCharacterRange) *actualCharacterRange = r;
    return r;
}

NSRange NSLayoutManager::characterRangeForGlyphRange(NSRange range, NSRange* actualGlyphRange)
{
    return glyphRangeForCharacterRange(range, actualGlyphRange);
}

NSInteger NSLayoutManager::intAttribute(NSInteger attribute, NSUInteger glyphIndex)
{
    if (attribute != NSGlyphAttributeBidiLevel || !isValidGlyphIndex(glyphIndex)) return 0;
    // The paragraph being laid out answers from its unpacked levels.
    if (const size_t at = m_laying.at(glyphIndex); at != SIZE_MAX) return m_laying.levels[at];
    // Levels come from layout, so the paragraph is laid out first; shapingOf then finds it again
    // by glyph index.
    ensureParagraphLaidOut(paragraphIndex(glyphIndex));
    uint32_t local = 0;
    return shapingOf(glyphIndex, local)->level(local);
}

void NSLayoutManager::setIntAttribute(NSInteger attribute, NSInteger value, NSUInteger glyphIndex)
{
    if (attribute != NSGlyphAttributeBidiLevel) return;
    if (const size_t at = m_laying.at(glyphIndex); at != SIZE_MAX) {
        m_laying.levels[at] = static_cast<uint8_t>(value);
        return;
    }
    uint32_t local = 0;
    Shaping* s = isValidGlyphIndex(glyphIndex) ? shapingOf(glyphIndex, local) : nullptr;
    // An unchanged level costs nothing. The first real change sizes a level array for the whole
    // paragraph, with 0 everywhere else.
    if (!s || s->level(local) == static_cast<uint8_t>(value)) return;
    auto& levels = s->more().levels;
    levels.resize(s->count, 0);
    levels[local] = static_cast<uint8_t>(value);
    ++m_generation;
}

CGFloat NSLayoutManager::advanceForGlyphAtIndex(NSUInteger index)
{
    // During layout the unpacked advance is answered even before the index is checked against the
    // glyph count.
    if (const size_t at = m_laying.at(index); at != SIZE_MAX) return m_laying.advances[at];
    if (!isValidGlyphIndex(index)) return 0;
    uint32_t local = 0;
    return shapingOf(index, local)->advance(local);
}

Ref<NSFont> NSLayoutManager::fontForGlyphAtIndex(NSUInteger index)
{
    if (const size_t at = m_laying.at(index); at != SIZE_MAX)
        return m_laying.s->runAt(static_cast<uint32_t>(at)).table->font;
    if (!isValidGlyphIndex(index)) return fontIn(nullptr);
    uint32_t local = 0;
    return shapingOf(index, local)->runAt(local).table->font;
}

NSRect NSLayoutManager::proposedLineFragmentForAttachment(NSUInteger index, NSRect line)
{
    line.size.height = defaultLineHeightForFont(fontForGlyphAtIndex(index));
    return line;
}

Ref<NSTextAttachmentCell> NSLayoutManager::attachmentCellForGlyphAtIndex(NSUInteger index)
{
    // An attachment with a cell has a null glyph: most glyphs need no look-up.
    if (const size_t at = m_laying.at(index); at != SIZE_MAX) {
        // Only a null glyph can be an attachment, so any other glyph returns at once without
        // touching the storage.
        if (m_laying.s->glyph(static_cast<uint32_t>(at)) != NSNullGlyph) return nullptr;
    } else if (uint32_t local = 0; isValidGlyphIndex(index) && shapingOf(index, local)->glyph(local) != NSNullGlyph) {
        return nullptr;
    }
    auto storage = textStorage();
    // The character itself must be the attachment character, not only carry the attribute.
    if (!storage || index >= storage->length() || storage->utf16Pieces()[index] != NSAttachmentCharacter)
        return nullptr;
    auto attachment =
        dynamic_ref_cast<NSTextAttachment>(storage->attributeAtIndex(NSAttachmentAttributeName, index, nullptr));
    return attachment ? attachment->attachmentCell() : nullptr;
}

// --- Set by the typesetter ---

void NSLayoutManager::setTextContainer(const Ref<NSTextContainer>& container, NSRange)
{
    int c = containerIndex(container);
    // A container this manager does not hold leaves the current container as it was.
    if (c >= 0) m_currentContainer = c;
}

void NSLayoutManager::setLineFragmentRect(const NSRect& rect, NSRange glyphRange, const NSRect& usedRect,
                                          CGFloat baselineOffset)
{
    // Reports outside the layout of a shaped paragraph are dropped.
    if (!m_layingOut || m_layingParagraph >= m_paragraphs.size()) return;
    Paragraph& p = m_paragraphs[m_layingParagraph];
    if (!p.s) return;
    const NSUInteger first = startOf(m_layingParagraph);
    // The glyph range is clamped into the paragraph, and end never comes before start.
    NSUInteger start = std::clamp(glyphRange.location, first, first + p.length);
    NSUInteger end = std::clamp(NSMaxRange(glyphRange), start, first + p.length);
    // Rectangles are stored owedY higher than given, because paragraphs from m_owedFrom on are
    // read back m_owedY lower than stored.
    const CGFloat owed = owedY(m_layingParagraph);
    p.s->fragments.push_back({NSOffsetRect(rect, 0, -owed), NSOffsetRect(usedRect, 0, -owed),
                              NSMakeRange(start - first, end - start), baselineOffset, 0, m_currentContainer});
    ++m_generation;
    // Keeps the cached left and right used edges current without visiting every fragment.
    fragmentArrived(p.s->fragments.back());
}

void NSLayoutManager::setLocation(NSPoint location, NSUInteger glyphIndex)
{
    if (const size_t at = m_laying.at(glyphIndex); at != SIZE_MAX) {
        m_laying.locations[at] = location;
        return;
    }
    uint32_t local = 0;
    Shaping* s = isValidGlyphIndex(glyphIndex) ? shapingOf(glyphIndex, local) : nullptr;
    // A glyph outside any fragment has no location to set.
    if (!s || s->fragmentAt(local) < 0) return;
    // The paragraph gets explicit locations first so that writing one location moves no other
    // glyph.
    makeLocationsExplicit(*s);
    s->extras->locations[local] = location;
    ++m_generation;
}

void NSLayoutManager::setAdvance(CGFloat advance, NSUInteger glyphIndex)
{
    if (const size_t at = m_laying.at(glyphIndex); at != SIZE_MAX) {
        m_laying.advances[at] = advance;
        return;
    }
    uint32_t local = 0;
    Shaping* s = isValidGlyphIndex(glyphIndex) ? shapingOf(glyphIndex, local) : nullptr;
    if (!s || s->advance(local) == advance) return;
    // The glyphs after it stay where they are.
    makeLocationsExplicit(*s);
    auto& adjusted = s->more().adjusted;
    // adjusted stays sorted by glyph index: an existing entry is overwritten, else the new one is
    // inserted in order.
    auto it = std::lower_bound(adjusted.begin(), adjusted.end(), local,
                               [](const std::pair<uint32_t, CGFloat>& e, uint32_t i) { return e.first < i; });
    if (it != adjusted.end() && it->first == local) it->second = advance;
    else adjusted.insert(it, {local, advance});
    ++m_generation;
}

void NSLayoutManager::setExtraLineFragmentRect(const NSRect& rect, const NSRect& usedRect,
                                               const Ref<NSTextContainer>& container)
{
    m_extraRect = rect;
    m_extraUsed = usedRect;
    // The container is kept as its index, not as a reference.
    m_extraContainer = containerIndex(container);
}
