#include "AppKit/NSLayoutManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory_resource>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextView.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSLayoutManager)

namespace {

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028; }

// Marks the lines between two heights of a container for redrawing, the
// whole width of its view, with room for glyphs that reach past their line.
void markLinesForDisplay(const Ref<NSTextContainer>& container, CGFloat top, CGFloat bottom)
{
    auto view = container->textView();
    if (!view) return;
    constexpr CGFloat kOverhang = 4;
    const NSRect bounds = view->bounds();
    const CGFloat y = view->textContainerOrigin().y;
    const CGFloat from = y + top - kOverhang;
    const CGFloat to = std::min(y + bottom + kOverhang, NSMaxY(bounds));
    if (to > from) view->setNeedsDisplayInRect(NSMakeRect(NSMinX(bounds), from, bounds.size.width, to - from));
}

Ref<NSFont> defaultFont()
{
    static const Ref<NSFont> font = NSFont::fontWithName("Helvetica"_ns, 12);
    return font;
}

Ref<NSFont> fontIn(const Ref<NSDictionary>& attributes)
{
    auto font = attributes ? dynamic_ref_cast<NSFont>(attributes->objectForKey(NSFontAttributeName)) : nullptr;
    return font ? font : defaultFont();
}

NSInteger integerIn(const Ref<NSDictionary>& attributes, const Ref<NSString>& key)
{
    auto n = attributes ? dynamic_ref_cast<NSNumber>(attributes->objectForKey(key)) : nullptr;
    return n ? n->integerValue() : 0;
}

CGContext* currentPort()
{
    auto context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}

void fillRect(const NSRect& rect, const Ref<NSColor>& color)
{
    CGContext* port = currentPort();
    if (!port || NSIsEmptyRect(rect)) return;
    port->saveGState();
    port->setFillColor(color->rgba());
    port->fillRect(rect);
    port->restoreGState();
}

// One decoration line: filled when solid, stroked with dashes by the style's
// pattern bits otherwise.
void drawDecoration(const NSRect& rect, NSInteger style, const Ref<NSColor>& color)
{
    NSInteger pattern = style & 0xff00;
    if (pattern == NSUnderlinePatternSolid) return fillRect(rect, color);
    CGContext* port = currentPort();
    if (!port || NSIsEmptyRect(rect)) return;
    CGFloat t = rect.size.height;
    CGStrokeStyle stroke;
    stroke.lineWidth = t;
    if (pattern == NSUnderlinePatternDot) stroke.dash = {t, t};
    else if (pattern == NSUnderlinePatternDash) stroke.dash = {3 * t, t};
    else if (pattern == NSUnderlinePatternDashDot) stroke.dash = {3 * t, t, t, t};
    else stroke.dash = {3 * t, t, t, t, t, t};
    CGPathElements line;
    line.moveTo({NSMinX(rect), NSMidY(rect)});
    line.lineTo({NSMaxX(rect), NSMidY(rect)});
    port->saveGState();
    port->setStrokeColor(color->rgba());
    port->strokePath(line, stroke);
    port->restoreGState();
}

}

Id NSLayoutManager::init()
{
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
    Ref<NSLayoutManager> self(this);
    auto old = textStorage();
    if (!old) {
        if (storage) storage->addLayoutManager(self);
        return;
    }
    auto managers = old->layoutManagers();
    for (const auto& manager : managers) {
        old->removeLayoutManager(manager);
        if (storage) storage->addLayoutManager(manager);
    }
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
    m_containers.insert(m_containers.begin() +
                            static_cast<std::ptrdiff_t>(std::min<NSUInteger>(index, m_containers.size())),
                        container);
    container->setLayoutManager(Ref<NSLayoutManager>(this));
    invalidateAll();
}

void NSLayoutManager::removeTextContainerAtIndex(NSUInteger index)
{
    if (index >= m_containers.size()) return;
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
    return (font ? font : defaultFont())->defaultLineHeight();
}

// --- Paragraphs (split in NSLayoutManagerParagraphs.cpp) ---

// Shapes each run of equal attributes within the paragraph on its own, so
// that shaping a paragraph again gives what shaping the whole text gave.
void NSLayoutManager::shape(size_t index)
{
    Paragraph& paragraph = m_paragraphs[index];
    if (paragraph.s) return;
    paragraph.s = std::make_unique<Shaping>();
    paragraph.s->glyphs.assign(paragraph.length, Glyph{});
    auto storage = textStorage();
    if (!storage || paragraph.length == 0) return;
    const std::u16string& text = storage->utf16();
    const NSUInteger start = startOf(index);
    NSUInteger i = start, end = start + paragraph.length;
    while (i < end) {
        NSRange run;
        Ref<NSDictionary> attributes = storage->attributesAtIndex(i, &run);
        NSUInteger runEnd = std::min(NSMaxRange(run), end);
        Ref<NSFont> font = fontIn(attributes);
        CGFloat kern = 0;
        if (auto n = dynamic_ref_cast<NSNumber>(attributes->objectForKey(NSKernAttributeName))) kern = n->doubleValue();
        auto attachment = dynamic_ref_cast<NSTextAttachment>(attributes->objectForKey(NSAttachmentAttributeName));
        auto shaped = font->cgFont()->shape(text.substr(i, runEnd - i), font->pointSize());
        for (NSUInteger k = i; k < runEnd; ++k) {
            Glyph& g = paragraph.s->glyphs[k - start];
            char16_t c = text[k];
            if (isLineEnd(c) || c == u'\t') {
                g.glyph = NSControlGlyph;
            } else if (c == NSAttachmentCharacter && attachment && attachment->attachmentCell()) {
                g.glyph = NSNullGlyph;
                g.advance = g.natural = attachment->attachmentCell()->cellSize().width;
            } else {
                const auto& s = shaped[k - i];
                g.glyph = s.glyph;
                g.advance = g.natural = s.advance + (g.glyph != NSNullGlyph || s.advance > 0 ? kern : 0);
            }
        }
        auto& fonts = paragraph.s->fonts;
        if (!fonts.empty() && fonts.back().second == font) fonts.back().first = runEnd - start;
        else fonts.emplace_back(runEnd - start, font);
        i = runEnd;
    }
}

NSLayoutManager::Glyph* NSLayoutManager::glyphPtr(NSUInteger index)
{
    // Asked for every glyph drawn or laid out: the paragraph is looked at once.
    const size_t k = paragraphIndex(index);
    if (k >= m_paragraphs.size()) return nullptr;
    const NSUInteger start = startOf(k);
    Paragraph& p = m_paragraphs[k];
    if (index < start || index - start >= p.length) return nullptr;
    if (!p.s) shape(k);
    return &p.s->glyphs[index - start];
}

NSUInteger NSLayoutManager::firstUnlaidCharacterIndex() const
{
    if (!m_split) return 0;
    return m_laidOut < m_paragraphs.size() ? startOf(m_laidOut) : m_splitEnd;
}

// --- Invalidation ---

void NSLayoutManager::textStorageEdited(const Ref<NSTextStorage>&, NSUInteger mask, NSRange newCharRange,
                                        NSInteger delta, NSRange)
{
    if (mask & (NSTextStorageEditedCharacters | NSTextStorageEditedAttributes)) {
        NSRange actual;
        invalidateGlyphsForCharacterRange(newCharRange, delta, &actual);
    }
    // Views grow and shrink with their text, however the storage was edited.
    for (const auto& c : std::vector<Ref<NSTextContainer>>(m_containers))
        if (auto view = c->textView()) view->sizeToFit();
}

void NSLayoutManager::textContainerChangedGeometry(const Ref<NSTextContainer>&)
{
    m_laidOut = 0;
    clearIsland();
    m_extraValid = false;
    invalidateDisplayForCharacterRange(NSMakeRange(0, 0));
}

void NSLayoutManager::invalidateGlyphsForCharacterRange(NSRange range, NSInteger delta, NSRange* actualRange)
{
    if (!m_split) {
        if (actualRange) *actualRange = range;
        return invalidateAll();
    }
    replaceParagraphs(range, delta);
    if (!actualRange) return;
    // From the edited paragraphs, as far as the text is split.
    *actualRange = range;
    if (!m_split || range.location >= m_splitEnd) return;
    const NSUInteger start = startOf(paragraphIndex(range.location));
    NSUInteger end = NSMaxRange(range);
    if (end > 0 && end <= m_splitEnd) {
        const size_t last = paragraphIndex(end - 1);
        end = startOf(last) + m_paragraphs[last].length;
    }
    *actualRange = NSMakeRange(start, std::max(end, start) - start);
}

void NSLayoutManager::replaceParagraphs(NSRange range, NSInteger delta)
{
    auto storage = textStorage();
    const NSUInteger newLength = storage ? storage->length() : 0;
    const NSUInteger oldLength = static_cast<NSUInteger>(static_cast<NSInteger>(newLength) - delta);
    const NSUInteger oldEnd = static_cast<NSUInteger>(static_cast<NSInteger>(NSMaxRange(range)) - delta);
    if (m_paragraphs.empty() || oldLength == 0 || oldLength != m_length || range.location > oldLength)
        return invalidateAll();
    // A far part stays when the edit lies wholly before the gap or after the
    // far part's first character; one that reaches the gap goes with it.
    if (hasGap()) {
        const NSUInteger gapStart = startOf(m_gapAt), gapEnd = gapStart + m_paragraphs[m_gapAt].length;
        if (oldEnd >= gapStart && range.location <= gapEnd) dropFarPart();
    }
    // Until it is split, the text past the split part is only its length
    // (and the text there is the new one, so nothing is split on here).
    const NSUInteger splitEnd = m_splitEnd;
    m_length = newLength;
    if (range.location > splitEnd) {
        invalidateDisplayForCharacterRange(NSMakeRange(range.location, 0));
        return;
    }

    // The paragraphs the edit touched in the old text: the one before when
    // the edit starts a paragraph (its break may join what comes in), and
    // the one holding the first character after the edit.
    size_t first = range.location >= splitEnd ? m_paragraphs.size() - 1 : paragraphIndex(range.location);
    if (first > 0 && range.location == startOf(first)) --first;
    if (oldEnd >= splitEnd && splitEnd < oldLength) {
        // The edit reaches past the split part: what follows its first
        // paragraph is split again when asked for.
        m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first), m_paragraphs.end());
        m_owedFrom = std::min(m_owedFrom, m_paragraphs.size());
        m_splitEnd = m_paragraphs.empty() ? 0 : startOf(m_paragraphs.size() - 1) + m_paragraphs.back().length;
        m_laidOut = std::min(m_laidOut, first);
        forgetUsedEdges();
        if (m_island.end > first) clearIsland();
        m_extraValid = false;
        m_cursor = 0;
        invalidateDisplayForCharacterRange(NSMakeRange(m_splitEnd, 0));
        return;
    }
    size_t last = oldEnd >= splitEnd ? m_paragraphs.size() - 1 : paragraphIndex(std::min(oldEnd, oldLength - 1));
    last = std::max(last, first);
    const NSUInteger from = startOf(first);
    const NSUInteger oldTo = startOf(last) + m_paragraphs[last].length;
    const NSUInteger newTo = static_cast<NSUInteger>(static_cast<NSInteger>(oldTo) + delta);

    // The laid-out run that holds every edited paragraph: the part laid out
    // from the start, the part laid out further on, or none.
    enum class Run { None, Prefix, Island };
    Run run = Run::None;
    if (last < m_laidOut) run = Run::Prefix;
    else if (hasIsland() && first >= m_island.start && last < m_island.end) run = Run::Island;
    const bool allLaidOut = m_laidOut == m_paragraphs.size() && splitEnd >= oldLength && m_extraValid;
    const NSTypesetter::LayoutPosition oldAfter = afterOf(last);

    for (size_t k = first; k <= last; ++k) fragmentsLeaving(k);
    std::vector<Paragraph> fresh = paragraphsIn(from, newTo);
    // The edited paragraphs are settled, the later ones owe the change.
    moveOwedTo(last + 1);
    const size_t oldCount = last + 1 - first;
    const std::ptrdiff_t countChange =
        static_cast<std::ptrdiff_t>(fresh.size()) - static_cast<std::ptrdiff_t>(oldCount);
    // In place where the counts match, so a long text's tail stays where it is.
    const size_t common = std::min(fresh.size(), oldCount);
    std::move(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(common),
              m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first));
    if (fresh.size() > oldCount)
        m_paragraphs.insert(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first + common),
                            std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(common)),
                            std::make_move_iterator(fresh.end()));
    else if (oldCount > fresh.size())
        m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first + common),
                           m_paragraphs.begin() + static_cast<std::ptrdiff_t>(last + 1));
    const size_t after = first + fresh.size();
    m_owedFrom = after;
    m_owedCharacters += delta;
    m_splitEnd = static_cast<NSUInteger>(static_cast<NSInteger>(splitEnd) + delta);
    m_cursor = first;
    if (m_paragraphs.empty()) return invalidateAll();
    if (hasGap() && m_gapAt > last) m_gapAt = static_cast<size_t>(static_cast<std::ptrdiff_t>(m_gapAt) + countChange);
    // However it ends, an island next to the laid-out start joins it.
    struct Join {
        NSLayoutManager* manager;
        ~Join() { manager->joinIsland(); }
    } join{this};
    auto moved = [&](size_t index) { return static_cast<size_t>(static_cast<std::ptrdiff_t>(index) + countChange); };

    // A run the edit did not hold: one after it keeps its layout under its
    // new numbers, one it cut into loses what follows the cut.
    if (hasIsland() && run != Run::Island) {
        if (last < m_island.start) m_island.start = moved(m_island.start), m_island.end = moved(m_island.end);
        else if (first < m_island.end) clearIsland();
    }
    if (run != Run::Prefix && first < m_laidOut) m_laidOut = first, forgetUsedEdges();

    // Later paragraphs move when nothing about them depends on what came
    // before but their top: one container that holds them all.
    Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
    // A large insertion is laid out lazily like any text not shown yet.
    const bool movable = run != Run::None && m_containers.size() == 1 && typesetter->laysOutParagraphsIndependently() &&
                         !oldAfter.full && newTo - from <= kNearCharacters;
    if (!movable) {
        if (run == Run::Island) clearIsland();
        m_laidOut = std::min(m_laidOut, first);
        m_extraValid = false;
        forgetUsedEdges();
        invalidateDisplayForCharacterRange(NSMakeRange(from, 0));
        return;
    }
    size_t& runEnd = run == Run::Prefix ? m_laidOut : m_island.end;
    const size_t runStart = run == Run::Prefix ? 0 : m_island.start;
    runEnd = moved(runEnd);
    const size_t laidOutAfter = runEnd;
    // Lay out the new paragraphs where the old ones began.
    NSTypesetter::LayoutPosition position = first > runStart     ? afterOf(first - 1)
                                            : run == Run::Prefix ? NSTypesetter::LayoutPosition{}
                                                                 : NSTypesetter::LayoutPosition{0, m_island.top, false};
    const CGFloat top = position.y;
    for (size_t k = first; k < after; ++k) layOutParagraph(k, position);
    const CGFloat dy = position.y - oldAfter.y;
    // What follows moves by what the edit added or took away, and only
    // laid-out paragraphs are read (the island lies after the edit).
    if (run == Run::Island) {
        if (position.full) clearIsland();
        else m_owedY += dy;
        invalidateDisplayForCharacterRange(NSMakeRange(from, 0));
        return;
    }
    const CGFloat height = m_containers.front()->containerSize().height;
    CGFloat bottom = laidOutAfter > after ? afterOf(laidOutAfter - 1).y + dy : position.y;
    if (allLaidOut && m_extraContainer >= 0) bottom = std::max(bottom, NSMaxY(m_extraRect) + dy);
    if (position.full || bottom > height + 1e-9) {
        m_laidOut = after;
        m_extraValid = false;
        clearIsland();
    } else {
        m_owedY += dy;
        if (hasIsland()) m_island.top += dy;
        if (m_extraValid && allLaidOut && m_extraContainer >= 0) m_extraRect.origin.y += dy, m_extraUsed.origin.y += dy;
        // The extra fragment depends on the text's last character.
        if (after == m_paragraphs.size() && allSplit()) m_extraValid = false;
        // Only the edited lines change when the later ones stay where they
        // were; otherwise everything from them down. A selection after them
        // covers other characters now, so it is redrawn with what follows.
        auto view = m_containers.front()->textView();
        const NSRange selection = view ? view->selectedRange() : NSMakeRange(0, 0);
        const bool laterUnchanged = dy == 0 && after < m_paragraphs.size() && NSMaxRange(selection) <= newTo;
        markLinesForDisplay(m_containers.front(), top,
                            laterUnchanged ? position.y : std::numeric_limits<CGFloat>::infinity());
        return;
    }
    invalidateDisplayForCharacterRange(NSMakeRange(from, 0));
}

void NSLayoutManager::invalidateLayoutForCharacterRange(NSRange range, NSRange* actualRange)
{
    splitParagraphs();
    const NSUInteger length = m_length;
    size_t k = length == 0 ? 0 : paragraphIndex(std::min(range.location, length - 1));
    // Later lines may move with any change: layout goes on from here.
    m_laidOut = std::min(m_laidOut, k);
    forgetUsedEdges();
    if (m_island.end > k) clearIsland();
    m_extraValid = false;
    NSUInteger start = m_paragraphs.empty() ? 0 : startOf(k);
    if (actualRange) *actualRange = NSMakeRange(start, length - start);
    invalidateDisplayForCharacterRange(range);
}

void NSLayoutManager::invalidateDisplayForCharacterRange(NSRange)
{
    for (const auto& c : m_containers)
        if (auto view = c->textView()) view->setNeedsDisplay(true);
}

void NSLayoutManager::invalidateAll()
{
    m_split = false;
    m_paragraphs.clear();
    m_gapAt = SIZE_MAX;
    m_owedFrom = 0, m_owedCharacters = 0, m_owedY = 0;
    m_laidOut = 0;
    clearIsland();
    m_extraValid = false;
    invalidateDisplayForCharacterRange(NSMakeRange(0, 0));
}

void NSLayoutManager::ensureGlyphsForCharacterRange(NSRange range)
{
    splitParagraphs();
    if (m_length == 0) return;
    // Paragraph by paragraph, so that a gap between is split as it is met.
    const NSUInteger end = std::min(NSMaxRange(range), m_length);
    NSUInteger i = std::min(range.location, m_length - 1);
    do {
        const size_t k = paragraphIndex(i);
        shape(k);
        i = startOf(k) + m_paragraphs[k].length;
    } while (i < end);
}

void NSLayoutManager::ensureLayoutForTextContainer(const Ref<NSTextContainer>&) { ensureLayout(); }

void NSLayoutManager::ensureLayoutForCharacterRange(NSRange range)
{
    splitParagraphs();
    if (m_length == 0) return ensureLayout();
    NSUInteger end = NSMaxRange(range);
    const NSUInteger length = m_length;
    if (end >= length && !islandsAllowed()) return ensureLayout();
    ensureParagraphsLaidOut(paragraphIndex(std::min(range.location, length - 1)),
                            paragraphIndex(std::min(end, length) > 0 ? std::min(end, length) - 1 : 0));
}

void NSLayoutManager::ensureLayoutForBoundingRect(const NSRect& bounds, const Ref<NSTextContainer>& container)
{
    layOutRect(containerIndex(container), NSMinY(bounds), NSMaxY(bounds));
}

void NSLayoutManager::layOutParagraph(size_t index, NSTypesetter::LayoutPosition& position)
{
    Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
    shape(index);
    Paragraph& p = m_paragraphs[index];
    fragmentsLeaving(index);
    p.s->fragments.clear();
    for (Glyph& g : p.s->glyphs) g.fragment = -1, g.location = NSZeroPoint, g.advance = g.natural;
    const bool nested = m_layingOut;
    const size_t outer = m_layingParagraph;
    m_layingOut = true;
    m_layingParagraph = index;
    try {
        typesetter->layoutParagraph(this, NSMakeRange(startOf(index), p.length), position);
    } catch (...) {
        m_layingOut = nested, m_layingParagraph = outer;
        throw;
    }
    m_layingOut = nested, m_layingParagraph = outer;
    m_paragraphs[index].s->after = position;
    m_paragraphs[index].s->after.y -= owedY(index);
}

void NSLayoutManager::moveParagraphs(size_t from, size_t to, CGFloat dy)
{
    if (dy == 0) return;
    for (size_t k = from; k < to; ++k) {
        Paragraph& p = m_paragraphs[k];
        if (!p.s) continue;
        for (Fragment& f : p.s->fragments) f.rect.origin.y += dy, f.used.origin.y += dy;
        p.s->after.y += dy;
    }
}

void NSLayoutManager::layOutThrough(size_t target)
{
    splitParagraphs();
    if (m_layingOut) return;
    const bool all = target == SIZE_MAX;
    if (m_laidOut > target && !all) return;
    if (all && laidOutToEnd() && m_extraValid) return;
    if (m_containers.empty()) return;
    if (all) paragraphCount();
    else splitTo(target);
    size_t end = all ? m_paragraphs.size() : std::min(target + 1, m_paragraphs.size());
    while (m_laidOut < end) {
        // Layout from the start splits the gap as it reaches it.
        if (hasGap() && m_laidOut == m_gapAt) {
            const size_t gap = m_gapAt;
            const std::ptrdiff_t shift = splitGapFront(startOf(gap));
            if (!all && target > gap) target = static_cast<size_t>(static_cast<std::ptrdiff_t>(target) + shift);
            end = all ? m_paragraphs.size() : std::min(target + 1, m_paragraphs.size());
            continue;
        }
        // Layout that reaches the part laid out further on takes it over.
        if (hasIsland() && m_laidOut == m_island.start) {
            mergeIsland();
            continue;
        }
        NSTypesetter::LayoutPosition position = m_laidOut > 0 ? afterOf(m_laidOut - 1) : NSTypesetter::LayoutPosition{};
        layOutParagraph(m_laidOut, position);
        ++m_laidOut;
        keepIslandBelowPrefix();
    }
    joinIsland();
    if (laidOutToEnd() && !m_extraValid) {
        NSTypesetter::LayoutPosition position = m_laidOut > 0 ? afterOf(m_laidOut - 1) : NSTypesetter::LayoutPosition{};
        m_extraRect = m_extraUsed = NSZeroRect;
        m_extraContainer = -1;
        auto storage = textStorage();
        const std::u16string empty;
        const std::u16string& text = storage ? storage->utf16() : empty;
        Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
        m_layingOut = true;
        try {
            if (text.empty() || isLineEnd(text.back())) typesetter->layoutExtraLineFragment(this, position);
        } catch (...) {
            m_layingOut = false;
            throw;
        }
        m_layingOut = false;
        m_extraValid = true;
    }
}

void NSLayoutManager::layOutBelow(int container, CGFloat y)
{
    splitParagraphs();
    while (splitTo(m_laidOut)) {
        const NSTypesetter::LayoutPosition at = m_laidOut > 0 ? afterOf(m_laidOut - 1) : NSTypesetter::LayoutPosition{};
        if (at.full || static_cast<int>(at.container) > container ||
            (static_cast<int>(at.container) == container && at.y >= y))
            return;
        // Paragraphs in slices: one query never lays out one at a time.
        const size_t before = m_laidOut;
        layOutThrough(m_laidOut + 63);
        if (m_laidOut == before) return;
    }
    ensureLayout();
}

int NSLayoutManager::containerIndex(const Ref<NSTextContainer>& container) const
{
    for (size_t i = 0; i < m_containers.size(); ++i)
        if (m_containers[i] == container) return static_cast<int>(i);
    return -1;
}

// --- Glyphs ---

bool NSLayoutManager::isValidGlyphIndex(NSUInteger index) { return index < numberOfGlyphs(); }

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) NSException::raise(NSRangeException, "glyphAtIndex: index out of bounds");
    return glyphPtr(index)->glyph;
}

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index, bool* isValidIndex)
{
    bool valid = isValidGlyphIndex(index);
    if (isValidIndex) *isValidIndex = valid;
    return valid ? glyphPtr(index)->glyph : NSNullGlyph;
}

NSRange NSLayoutManager::glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange)
{
    NSUInteger n = numberOfGlyphs();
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
    ensureParagraphLaidOut(paragraphIndex(glyphIndex));
    return glyphPtr(glyphIndex)->bidiLevel;
}

void NSLayoutManager::setIntAttribute(NSInteger attribute, NSInteger value, NSUInteger glyphIndex)
{
    if (attribute != NSGlyphAttributeBidiLevel || !isValidGlyphIndex(glyphIndex)) return;
    glyphPtr(glyphIndex)->bidiLevel = static_cast<uint8_t>(value);
}

CGFloat NSLayoutManager::advanceForGlyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return 0;
    return glyphPtr(index)->advance;
}

Ref<NSFont> NSLayoutManager::fontForGlyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return fontIn(nullptr);
    const size_t k = paragraphIndex(index);
    shape(k);
    const Paragraph& p = m_paragraphs[k];
    NSUInteger local = index - startOf(k);
    for (const auto& [end, font] : p.s->fonts)
        if (local < end) return font;
    return fontIn(nullptr);
}

NSRect NSLayoutManager::proposedLineFragmentForAttachment(NSUInteger index, NSRect line)
{
    line.size.height = defaultLineHeightForFont(fontForGlyphAtIndex(index));
    return line;
}

Ref<NSTextAttachmentCell> NSLayoutManager::attachmentCellForGlyphAtIndex(NSUInteger index)
{
    // An attachment with a cell has a null glyph: most glyphs need no look-up.
    if (const Glyph* g = isValidGlyphIndex(index) ? glyphPtr(index) : nullptr; g && g->glyph != NSNullGlyph)
        return nullptr;
    auto storage = textStorage();
    if (!storage || index >= storage->length() || storage->utf16()[index] != NSAttachmentCharacter) return nullptr;
    auto attachment =
        dynamic_ref_cast<NSTextAttachment>(storage->attributeAtIndex(NSAttachmentAttributeName, index, nullptr));
    return attachment ? attachment->attachmentCell() : nullptr;
}

// --- Set by the typesetter ---

void NSLayoutManager::setTextContainer(const Ref<NSTextContainer>& container, NSRange)
{
    int c = containerIndex(container);
    if (c >= 0) m_currentContainer = c;
}

void NSLayoutManager::setLineFragmentRect(const NSRect& rect, NSRange glyphRange, const NSRect& usedRect,
                                          CGFloat baselineOffset)
{
    if (!m_layingOut || m_layingParagraph >= m_paragraphs.size()) return;
    Paragraph& p = m_paragraphs[m_layingParagraph];
    if (!p.s) return;
    const NSUInteger first = startOf(m_layingParagraph);
    NSUInteger start = std::clamp(glyphRange.location, first, first + p.length);
    NSUInteger end = std::clamp(NSMaxRange(glyphRange), start, first + p.length);
    const CGFloat owed = owedY(m_layingParagraph);
    p.s->fragments.push_back({NSOffsetRect(rect, 0, -owed), NSOffsetRect(usedRect, 0, -owed),
                              NSMakeRange(start - first, end - start), baselineOffset, m_currentContainer});
    int f = static_cast<int>(p.s->fragments.size() - 1);
    for (NSUInteger i = start; i < end; ++i) p.s->glyphs[i - first].fragment = f;
    fragmentArrived(p.s->fragments.back());
}

void NSLayoutManager::setLocation(NSPoint location, NSUInteger glyphIndex)
{
    if (Glyph* g = isValidGlyphIndex(glyphIndex) ? glyphPtr(glyphIndex) : nullptr) g->location = location;
}

void NSLayoutManager::setAdvance(CGFloat advance, NSUInteger glyphIndex)
{
    if (Glyph* g = isValidGlyphIndex(glyphIndex) ? glyphPtr(glyphIndex) : nullptr) g->advance = advance;
}

void NSLayoutManager::setExtraLineFragmentRect(const NSRect& rect, const NSRect& usedRect,
                                               const Ref<NSTextContainer>& container)
{
    m_extraRect = rect;
    m_extraUsed = usedRect;
    m_extraContainer = containerIndex(container);
}

// --- Layout results ---

std::optional<NSLayoutManager::Fragment> NSLayoutManager::fragmentOfGlyph(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return std::nullopt;
    const size_t k = ensureParagraphLaidOut(paragraphIndex(index));
    if (!isLaidOut(k)) return std::nullopt;
    int f = m_paragraphs[k].s->glyphs[index - startOf(k)].fragment;
    if (f < 0) return std::nullopt;
    return fragmentOf(k, static_cast<size_t>(f));
}

NSRange NSLayoutManager::glyphRangeForTextContainer(const Ref<NSTextContainer>& container)
{
    ensureLayout();
    int c = containerIndex(container);
    NSRange r = NSMakeRange(NSNotFound, 0);
    if (c < 0) return r;
    forEachFragment(0, m_paragraphs.size(), [&](const Fragment& f) {
        if (f.container == c) r = r.location == NSNotFound ? f.glyphs : NSUnionRange(r, f.glyphs);
        return f.container <= c;
    });
    return r;
}

Ref<NSTextContainer> NSLayoutManager::textContainerForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange)
{
    auto f = fragmentOfGlyph(index);
    if (!f) {
        if (effectiveGlyphRange) *effectiveGlyphRange = NSMakeRange(NSNotFound, 0);
        return nullptr;
    }
    auto container = m_containers[static_cast<size_t>(f->container)];
    if (effectiveGlyphRange) *effectiveGlyphRange = glyphRangeForTextContainer(container);
    return container;
}

NSRect NSLayoutManager::usedRectForTextContainer(const Ref<NSTextContainer>& container)
{
    int c = containerIndex(container);
    if (c == 0)
        if (auto estimate = estimatedUsedRect()) return *estimate;
    ensureLayout();
    if (c == 0)
        if (auto used = laidOutUsedRect()) {
            if (m_extraContainer == c) return NSUnionRect(*used, m_extraUsed);
            return *used;
        }
    NSRect used = NSZeroRect;
    bool any = false;
    auto add = [&](const NSRect& r) {
        used = any ? NSUnionRect(used, r) : r;
        any = true;
    };
    forEachFragment(0, m_paragraphs.size(), [&](const Fragment& f) {
        if (f.container == c) add(f.used);
        return true;
    });
    if (m_extraContainer == c && c >= 0) add(m_extraUsed);
    return used;
}

std::optional<NSRect> NSLayoutManager::laidOutUsedRect()
{
    if (m_containers.size() != 1) return std::nullopt;
    // Fragments stack down the container: the first one with area gives the
    // top, the last one the bottom.
    std::optional<CGFloat> top, bottom;
    forEachFragment(0, m_paragraphs.size(), [&](const Fragment& f) {
        if (NSIsEmptyRect(f.used)) return true;
        top = NSMinY(f.used);
        return false;
    });
    if (!top) return std::nullopt;
    const std::pair<size_t, size_t> parts[2] = {{m_island.start, m_island.end},
                                                {0, std::min(m_laidOut, m_paragraphs.size())}};
    for (const auto& [start, end] : parts) {
        for (size_t k = end; k > start && !bottom; --k) {
            const auto& shaping = m_paragraphs[k - 1].s;
            if (!shaping) continue;
            const auto& fragments = shaping->fragments;
            for (auto f = fragments.rbegin(); f != fragments.rend() && !bottom; ++f)
                if (!NSIsEmptyRect(f->used)) bottom = NSMaxY(f->used) + owedY(k - 1);
        }
        if (bottom) break;
    }
    if (!m_usedEdges.valid) {
        m_usedEdges = UsedEdges{true};
        forEachFragment(0, m_paragraphs.size(), [&](const Fragment& f) {
            fragmentArrived(f);
            return true;
        });
    }
    return NSMakeRect(m_usedEdges.left, *top, m_usedEdges.right - m_usedEdges.left, *bottom - *top);
}

void NSLayoutManager::fragmentsLeaving(size_t paragraph)
{
    if (!m_usedEdges.valid || paragraph >= m_paragraphs.size() || !isLaidOut(paragraph)) return;
    const Paragraph& p = m_paragraphs[paragraph];
    if (!p.s) return;
    for (const Fragment& f : p.s->fragments) {
        if (NSIsEmptyRect(f.used)) continue;
        // The last fragment on an edge takes the edge with it: found again
        // from all fragments when next asked.
        if (NSMinX(f.used) <= m_usedEdges.left && --m_usedEdges.atLeft == 0) return forgetUsedEdges();
        if (NSMaxX(f.used) >= m_usedEdges.right && --m_usedEdges.atRight == 0) return forgetUsedEdges();
    }
}

void NSLayoutManager::fragmentArrived(const Fragment& f)
{
    if (!m_usedEdges.valid || NSIsEmptyRect(f.used)) return;
    const CGFloat left = NSMinX(f.used), right = NSMaxX(f.used);
    if (m_usedEdges.atLeft == 0 || left < m_usedEdges.left) m_usedEdges.left = left, m_usedEdges.atLeft = 0;
    if (left == m_usedEdges.left) ++m_usedEdges.atLeft;
    if (m_usedEdges.atRight == 0 || right > m_usedEdges.right) m_usedEdges.right = right, m_usedEdges.atRight = 0;
    if (right == m_usedEdges.right) ++m_usedEdges.atRight;
}

NSRect NSLayoutManager::lineFragmentRectForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange)
{
    auto f = fragmentOfGlyph(index);
    if (effectiveGlyphRange) *effectiveGlyphRange = f ? f->glyphs : NSMakeRange(NSNotFound, 0);
    return f ? f->rect : NSZeroRect;
}

NSRect NSLayoutManager::lineFragmentUsedRectForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange)
{
    auto f = fragmentOfGlyph(index);
    if (effectiveGlyphRange) *effectiveGlyphRange = f ? f->glyphs : NSMakeRange(NSNotFound, 0);
    return f ? f->used : NSZeroRect;
}

NSPoint NSLayoutManager::locationForGlyphAtIndex(NSUInteger index)
{
    return fragmentOfGlyph(index) ? glyphPtr(index)->location : NSZeroPoint;
}

void NSLayoutManager::getGlyphLocations(NSRange range, NSPoint* locations, CGFloat* advances)
{
    for (NSUInteger i = range.location; i < NSMaxRange(range);) {
        // A laid-out paragraph's glyphs are read directly, others one by one.
        // Laying out may split the text further and renumber the paragraph.
        const size_t k = isValidGlyphIndex(i) ? ensureParagraphLaidOut(paragraphIndex(i)) : m_paragraphs.size();
        const bool direct = k < m_paragraphs.size() && isLaidOut(k) && m_paragraphs[k].s && holds(k, i);
        const NSUInteger start = direct ? startOf(k) : 0;
        const NSUInteger end = direct ? std::min(NSMaxRange(range), start + m_paragraphs[k].length) : i + 1;
        for (; i < end; ++i) {
            const Glyph* g = direct ? &m_paragraphs[k].s->glyphs[i - start] : nullptr;
            locations[i - range.location] =
                g ? (g->fragment >= 0 ? g->location : NSZeroPoint) : locationForGlyphAtIndex(i);
            advances[i - range.location] = g ? g->advance : advanceForGlyphAtIndex(i);
        }
    }
}

CGFloat NSLayoutManager::baselineOffsetForGlyphAtIndex(NSUInteger index)
{
    auto f = fragmentOfGlyph(index);
    return f ? f->baselineOffset : 0;
}

NSRect NSLayoutManager::extraLineFragmentRect()
{
    ensureLayout();
    return m_extraRect;
}

NSRect NSLayoutManager::extraLineFragmentUsedRect()
{
    ensureLayout();
    return m_extraUsed;
}

Ref<NSTextContainer> NSLayoutManager::extraLineFragmentTextContainer()
{
    ensureLayout();
    return m_extraContainer >= 0 ? m_containers[static_cast<size_t>(m_extraContainer)] : nullptr;
}

NSRange NSLayoutManager::glyphRangeForBoundingRect(const NSRect& bounds, const Ref<NSTextContainer>& container)
{
    int c = containerIndex(container);
    layOutRect(c, NSMinY(bounds), NSMaxY(bounds));
    NSRange r = NSMakeRange(NSNotFound, 0);
    // The first paragraph that reaches into the rectangle.
    const size_t first = m_containers.size() == 1 ? firstParagraphReaching(NSMinY(bounds)) : 0;
    forEachFragment(first, m_paragraphs.size(), [&](const Fragment& f) {
        if (f.container > c || (f.container == c && NSMinY(f.rect) >= NSMaxY(bounds))) return false;
        if (f.container != c || NSMaxY(f.rect) <= NSMinY(bounds)) return true;
        r = r.location == NSNotFound ? f.glyphs : NSUnionRange(r, f.glyphs);
        return true;
    });
    return r.location == NSNotFound ? NSMakeRange(0, 0) : r;
}

std::pair<CGFloat, CGFloat> NSLayoutManager::glyphSpan(NSRange range)
{
    CGFloat lo = INFINITY, hi = -INFINITY;
    NSUInteger n = numberOfGlyphs();
    for (NSUInteger i = range.location; i < NSMaxRange(range) && i < n; ++i) {
        auto f = fragmentOfGlyph(i);
        if (!f) continue;
        const Glyph& g = *glyphPtr(i);
        CGFloat x = f->rect.origin.x + g.location.x;
        lo = std::min(lo, x);
        hi = std::max(hi, x + g.advance);
    }
    return {lo, hi};
}

NSRect NSLayoutManager::boundingRectForGlyphRange(NSRange range, const Ref<NSTextContainer>& container)
{
    int c = containerIndex(container);
    NSRect box = NSZeroRect;
    bool any = false;
    NSUInteger n = numberOfGlyphs();
    for (NSUInteger i = range.location; i < NSMaxRange(range) && i < n; ++i) {
        auto f = fragmentOfGlyph(i);
        if (!f || f->container != c) continue;
        const Glyph& g = *glyphPtr(i);
        NSRect r = NSMakeRect(f->rect.origin.x + g.location.x, f->rect.origin.y, g.advance, f->rect.size.height);
        box = any ? NSUnionRect(box, r) : r;
        any = true;
    }
    return box;
}

NSUInteger NSLayoutManager::glyphIndexForPoint(NSPoint point, const Ref<NSTextContainer>& container, CGFloat* fraction)
{
    if (fraction) *fraction = 0;
    int c = containerIndex(container);
    layOutRect(c, point.y, point.y + 1);
    std::optional<Fragment> line;
    size_t first = 0;
    if (m_containers.size() == 1 && (m_laidOut > 0 || hasIsland())) {
        first = firstParagraphReaching(point.y);
        // The line above may be the nearest when the point is past the end.
        const size_t start = hasIsland() && point.y >= m_island.top ? m_island.start : 0;
        while (first > start && (!isLaidOut(first) || m_paragraphs[first].s->fragments.empty())) --first;
        if (first > start) --first;
    }
    forEachFragment(first, m_paragraphs.size(), [&](const Fragment& f) {
        if (f.container != c) return f.container < c;
        if (!line || NSMinY(f.rect) <= point.y) line = f;
        return !(point.y < NSMaxY(f.rect));
    });
    if (!line) return numberOfGlyphs();
    // The glyph under x, else the visually nearest one (breaks and null
    // glyphs take no room and are never hit).
    NSUInteger best = line->glyphs.location;
    CGFloat bestDistance = INFINITY, bestFraction = 0;
    for (NSUInteger i = line->glyphs.location; i < NSMaxRange(line->glyphs); ++i) {
        const Glyph& g = *glyphPtr(i);
        if (g.advance <= 0 && line->glyphs.length > 1) continue;
        CGFloat x0 = line->rect.origin.x + g.location.x, x1 = x0 + g.advance;
        CGFloat distance = point.x < x0 ? x0 - point.x : point.x > x1 ? point.x - x1 : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            bestFraction = g.advance > 0 ? std::clamp((point.x - x0) / g.advance, 0.0, 1.0) : 0;
        }
    }
    if (fraction) *fraction = bestFraction;
    return best;
}

CGFloat NSLayoutManager::fractionOfDistanceThroughGlyphForPoint(NSPoint point, const Ref<NSTextContainer>& container)
{
    CGFloat fraction = 0;
    glyphIndexForPoint(point, container, &fraction);
    return fraction;
}

NSUInteger NSLayoutManager::characterIndexForInsertionAtPoint(NSPoint point, const Ref<NSTextContainer>& container)
{
    NSUInteger n = numberOfGlyphs();
    int c = containerIndex(container);
    if (n == 0) return 0;
    layOutRect(c, point.y, point.y + 1);
    if (laidOutToEnd()) {
        ensureLayout();
        if (m_extraContainer == c && c >= 0 && point.y >= NSMinY(m_extraRect)) return n;
    }
    CGFloat fraction = 0;
    NSUInteger i = glyphIndexForPoint(point, container, &fraction);
    if (i >= n) return n;
    auto storage = textStorage();
    const std::u16string& text = storage->utf16();
    bool rtl = glyphPtr(i)->bidiLevel & 1;
    bool after = rtl ? fraction < 0.5 : fraction >= 0.5;
    if (isLineEnd(text[i])) after = false;
    NSUInteger index = after ? i + 1 : i;
    // Never inside a surrogate pair or before a merged mark.
    while (index < n && index > 0 && glyphPtr(index)->glyph == NSNullGlyph && glyphPtr(index)->advance == 0 &&
           !isLineEnd(text[index]) && text[index] != NSAttachmentCharacter)
        ++index;
    return index;
}

std::vector<NSRect> NSLayoutManager::rectArrayForCharacterRange(NSRange range, NSRange,
                                                                const Ref<NSTextContainer>& container)
{
    std::vector<NSRect> rects;
    int c = containerIndex(container);
    NSUInteger n = numberOfGlyphs();
    auto storage = textStorage();
    if (range.length == 0) {
        NSUInteger i = range.location;
        bool atEnd = n == 0 || (i >= n && isLineEnd(storage->utf16()[n - 1]));
        if (atEnd && n > 0 && islandsAllowed()) {
            // Far past what is laid out, the caret goes on the extra
            // fragment below the last paragraph, laid out on its own.
            // The last paragraph, split to (or opened as a far part).
            const size_t last = ensureParagraphLaidOut(paragraphIndex(n - 1));
            if (hasIsland() && m_island.end == m_paragraphs.size()) {
                NSTypesetter::LayoutPosition position = afterOf(last);
                Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
                m_extraContainer = -1;
                m_layingOut = true;
                typesetter->layoutExtraLineFragment(this, position);
                m_layingOut = false;
                if (m_extraContainer == c && c >= 0) {
                    CGFloat padding = container ? container->lineFragmentPadding() : 0;
                    rects.push_back(
                        NSMakeRect(m_extraUsed.origin.x + padding, m_extraRect.origin.y, 1, m_extraRect.size.height));
                }
                return rects;
            }
        }
        if (atEnd) {
            ensureLayout();
            if (m_extraContainer == c && c >= 0) {
                CGFloat padding = container ? container->lineFragmentPadding() : 0;
                rects.push_back(
                    NSMakeRect(m_extraUsed.origin.x + padding, m_extraRect.origin.y, 1, m_extraRect.size.height));
            }
            return rects;
        }
        bool end = i >= n;
        NSUInteger g = end ? n - 1 : i;
        auto f = fragmentOfGlyph(g);
        if (!f || f->container != c) return rects;
        const Glyph& glyph = *glyphPtr(g);
        CGFloat x = f->rect.origin.x + glyph.location.x;
        bool rtl = glyph.bidiLevel & 1;
        if (end != rtl) x += glyph.advance;
        rects.push_back(NSMakeRect(x, f->rect.origin.y, 1, f->rect.size.height));
        return rects;
    }
    NSUInteger last = std::min(NSMaxRange(range), n);
    if (range.location >= last) return rects;
    size_t first = paragraphIndex(range.location), lastParagraph = paragraphIndex(last - 1);
    ensureParagraphsLaidOut(first, lastParagraph);
    // Layout may have split a gap between them.
    first = paragraphIndex(range.location), lastParagraph = paragraphIndex(last - 1);
    std::vector<Fragment> fragments;
    forEachFragment(first, lastParagraph + 1, [&](const Fragment& f) {
        fragments.push_back(f);
        return true;
    });
    for (const Fragment& f : fragments) {
        if (f.container != c) continue;
        NSRange part = NSIntersectionRange(f.glyphs, range);
        if (part.length == 0) continue;
        auto [lo, hi] = glyphSpan(part);
        // A selected line break reaches to the end of its fragment.
        if (NSMaxRange(part) == NSMaxRange(f.glyphs) && isLineEnd(storage->utf16()[NSMaxRange(part) - 1]))
            hi = NSMaxX(f.rect);
        if (hi < lo) continue;
        rects.push_back(NSMakeRect(lo, f.rect.origin.y, hi - lo, f.rect.size.height));
    }
    return rects;
}

// --- Drawing ---

void NSLayoutManager::fillBackgroundRectArray(const std::vector<NSRect>& rects, NSRange, const Ref<NSColor>& color)
{
    for (const NSRect& r : rects) fillRect(r, color);
}

void NSLayoutManager::drawBackgroundForGlyphRange(NSRange range, NSPoint origin)
{
    auto storage = textStorage();
    if (!storage) return;
    auto offset = [&](std::vector<NSRect> rects, const Ref<NSTextContainer>&) {
        for (NSRect& r : rects) r.origin.x += origin.x, r.origin.y += origin.y;
        return rects;
    };
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), numberOfGlyphs());
    for (NSUInteger i = range.location; i < end;) {
        NSRange run;
        auto color = dynamic_ref_cast<NSColor>(storage->attributeAtIndex(NSBackgroundColorAttributeName, i, &run));
        NSRange part = NSIntersectionRange(run, NSMakeRange(i, end - i));
        if (color)
            for (size_t c = 0; c < m_containers.size(); ++c)
                fillBackgroundRectArray(
                    offset(rectArrayForCharacterRange(part, part, m_containers[c]), m_containers[c]), part, color);
        i = NSMaxRange(part) > i ? NSMaxRange(part) : i + 1;
    }
    // The selection of the text view that shows the text.
    auto view = firstTextView();
    if (!view) return;
    NSRange selected = NSIntersectionRange(view->selectedRange(), NSMakeRange(range.location, end - range.location));
    if (selected.length == 0) return;
    for (const auto& c : m_containers)
        if (c->textView() == view)
            fillBackgroundRectArray(offset(rectArrayForCharacterRange(selected, selected, c), c), selected,
                                    NSColor::selectedTextBackgroundColor());
}

void NSLayoutManager::showCGGlyphs(const NSGlyph* glyphs, const NSPoint* positions, NSUInteger count,
                                   const Ref<NSFont>& font, const CGAffineTransform&,
                                   const Ref<NSDictionary>& attributes, CGContext* context)
{
    if (!context || count == 0) return;
    auto color =
        attributes ? dynamic_ref_cast<NSColor>(attributes->objectForKey(NSForegroundColorAttributeName)) : nullptr;
    static const CGRGBA black = NSColor::blackColor()->rgba();
    // Only the fill changes, so only the fill is put back: text drawn a glyph
    // at a time would otherwise save the whole state for every glyph.
    CGPaint fill = context->gstate().fill;
    context->setFillColor(color ? color->rgba() : black);
    context->showGlyphs(font->cgFont(), font->pointSize(), {glyphs, count}, {positions, count}, {});
    context->setFillPaint(fill);
}

void NSLayoutManager::showAttachmentCell(const Ref<NSTextAttachmentCell>& cell, const NSRect& rect,
                                         NSUInteger characterIndex)
{
    if (cell) cell->drawWithFrame(rect, firstTextView(), characterIndex);
}

void NSLayoutManager::drawGlyphsForGlyphRange(NSRange range, NSPoint origin)
{
    auto storage = textStorage();
    // Without a context the hooks still run: a subclass may collect glyphs
    // or outlines instead of painting.
    CGContext* port = currentPort();
    if (!storage) return;
    const std::u16string& text = storage->utf16();
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), numberOfGlyphs());
    // Text drawn a glyph at a time (along a path) calls this for every glyph:
    // short runs are gathered on the stack.
    std::array<std::byte, 2048> nearby;
    std::pmr::monotonic_buffer_resource arena(nearby.data(), nearby.size());
    std::pmr::vector<NSGlyph> glyphs(&arena);
    std::pmr::vector<NSPoint> positions(&arena);
    NSUInteger i = range.location;
    while (i < end) {
        auto f = fragmentOfGlyph(i);
        if (!f) {
            ++i;
            continue;
        }
        // A run: equal attributes, one direction, one line fragment.
        NSRange attributesRun;
        Ref<NSDictionary> attributes = storage->attributesAtIndex(i, &attributesRun);
        NSUInteger runEnd = std::min({end, NSMaxRange(attributesRun), NSMaxRange(f->glyphs)});
        bool rtl = glyphPtr(i)->bidiLevel & 1;
        NSUInteger j = i + 1;
        while (j < runEnd && ((glyphPtr(j)->bidiLevel & 1) == rtl)) ++j;
        NSRange run = NSMakeRange(i, j - i);

        Ref<NSFont> font = fontIn(attributes);
        glyphs.clear();
        positions.clear();
        for (NSUInteger k = run.location; k < NSMaxRange(run); ++k) {
            const Glyph& glyph = *glyphPtr(k);
            NSPoint at = NSMakePoint(origin.x + f->rect.origin.x + glyph.location.x,
                                     origin.y + f->rect.origin.y + glyph.location.y);
            // Only an attachment's null glyph can have a cell.
            if (auto cell = glyph.glyph == NSNullGlyph ? attachmentCellForGlyphAtIndex(k) : nullptr) {
                NSRect frame =
                    cell->cellFrameForTextContainer(m_containers[static_cast<size_t>(f->container)],
                                                    proposedLineFragmentForAttachment(k, f->rect), glyph.location, k);
                // Flipped: the origin is the cell's bottom-left corner.
                showAttachmentCell(
                    cell, NSMakeRect(at.x + frame.origin.x, at.y - frame.origin.y, frame.size.width, frame.size.height),
                    k);
                continue;
            }
            if (glyph.glyph == NSNullGlyph || glyph.glyph == NSControlGlyph) continue;
            glyphs.push_back(glyph.glyph);
            positions.push_back(at);
        }
        if (!glyphs.empty())
            showCGGlyphs(glyphs.data(), positions.data(), glyphs.size(), font, CGAffineTransformIdentity, attributes,
                         port);

        // Decorations cover the run without the line's break.
        NSRange decorated = run;
        while (decorated.length > 0 && isLineEnd(text[NSMaxRange(decorated) - 1])) --decorated.length;
        if (decorated.length > 0) {
            if (NSInteger u = integerIn(attributes, NSUnderlineStyleAttributeName))
                drawUnderlineForGlyphRange(decorated, u, f->baselineOffset, f->rect, f->glyphs, origin);
            if (NSInteger s = integerIn(attributes, NSStrikethroughStyleAttributeName))
                drawStrikethroughForGlyphRange(decorated, s, f->baselineOffset, f->rect, f->glyphs, origin);
        }
        i = j;
    }
}

NSRect NSLayoutManager::underlineRectForGlyphRange(NSRange glyphRange, NSInteger underlineType,
                                                   const NSRect& lineFragmentRect, NSPoint containerOrigin)
{
    if (glyphRange.length == 0 || glyphRange.location >= numberOfGlyphs()) return NSZeroRect;
    Ref<NSFont> font = fontForGlyphAtIndex(glyphRange.location);
    auto [lo, hi] = glyphSpan(glyphRange);
    CGFloat baseline = containerOrigin.y + lineFragmentRect.origin.y + glyphPtr(glyphRange.location)->location.y;
    CGFloat thickness =
        std::max(font->underlineThickness(), 0.5) * ((underlineType & 0xff) == NSUnderlineStyleThick ? 2 : 1);
    CGFloat centre = baseline - font->underlinePosition();
    return NSMakeRect(containerOrigin.x + lo, centre - thickness / 2, hi - lo, thickness);
}

NSRect NSLayoutManager::strikethroughRectForGlyphRange(NSRange glyphRange, NSInteger strikethroughType,
                                                       const NSRect& lineFragmentRect, NSPoint containerOrigin)
{
    NSRect r = underlineRectForGlyphRange(glyphRange, strikethroughType, lineFragmentRect, containerOrigin);
    if (NSIsEmptyRect(r)) return r;
    Ref<NSFont> font = fontForGlyphAtIndex(glyphRange.location);
    CGFloat baseline = containerOrigin.y + lineFragmentRect.origin.y + glyphPtr(glyphRange.location)->location.y;
    r.origin.y = baseline - font->xHeight() / 2 - r.size.height / 2;
    return r;
}

void NSLayoutManager::drawUnderlineForGlyphRange(NSRange glyphRange, NSInteger underlineType, CGFloat,
                                                 const NSRect& lineFragmentRect, NSRange, NSPoint containerOrigin)
{
    auto storage = textStorage();
    if (!storage || glyphRange.length == 0) return;
    auto attributes = storage->attributesAtIndex(glyphRange.location, nullptr);
    auto color = dynamic_ref_cast<NSColor>(attributes->objectForKey(NSUnderlineColorAttributeName));
    if (!color) color = dynamic_ref_cast<NSColor>(attributes->objectForKey(NSForegroundColorAttributeName));
    if (!color) color = NSColor::blackColor();
    NSRect r = underlineRectForGlyphRange(glyphRange, underlineType, lineFragmentRect, containerOrigin);
    drawDecoration(r, underlineType, color);
    if ((underlineType & 0xff) == NSUnderlineStyleDouble)
        drawDecoration(NSOffsetRect(r, 0, 2 * r.size.height), underlineType, color);
}

void NSLayoutManager::drawStrikethroughForGlyphRange(NSRange glyphRange, NSInteger strikethroughType, CGFloat,
                                                     const NSRect& lineFragmentRect, NSRange, NSPoint containerOrigin)
{
    auto storage = textStorage();
    if (!storage || glyphRange.length == 0) return;
    auto attributes = storage->attributesAtIndex(glyphRange.location, nullptr);
    auto color = dynamic_ref_cast<NSColor>(attributes->objectForKey(NSStrikethroughColorAttributeName));
    if (!color) color = dynamic_ref_cast<NSColor>(attributes->objectForKey(NSForegroundColorAttributeName));
    if (!color) color = NSColor::blackColor();
    NSRect r = strikethroughRectForGlyphRange(glyphRange, strikethroughType, lineFragmentRect, containerOrigin);
    drawDecoration(r, strikethroughType, color);
    if ((strikethroughType & 0xff) == NSUnderlineStyleDouble)
        drawDecoration(NSOffsetRect(r, 0, 2 * r.size.height), strikethroughType, color);
}
