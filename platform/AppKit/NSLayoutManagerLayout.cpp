// What an edit or a container's new geometry invalidates, and the lazy
// layout that follows: paragraphs are laid out only as far as a question or
// the view reaches.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AppKit/NSLayoutManagerRecords.h"
#include "AppKit/NSTextView.h"
#include "AppKit/TextCharacters.h"

using TextCharacters::isLineEnd;

namespace {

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

}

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
    if (oldEnd >= splitEnd && splitEnd < oldLength) return dropSplitParagraphsFrom(first);
    const size_t last = oldEnd >= splitEnd ? m_paragraphs.size() - 1 : paragraphIndex(std::min(oldEnd, oldLength - 1));
    ParagraphEdit edit = describeEdit(first, std::max(last, first), delta, splitEnd >= oldLength);
    putFreshParagraphs(edit, delta, splitEnd);
    if (m_paragraphs.empty()) return invalidateAll();
    // However it ends, an island next to the laid-out start joins it.
    struct Join {
        NSLayoutManager* manager;
        ~Join() { manager->joinIsland(); }
    } join{this};
    keepRunsOutsideEdit(edit);
    layOutEditedParagraphs(edit);
}

void NSLayoutManager::dropSplitParagraphsFrom(size_t first)
{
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
}

NSLayoutManager::ParagraphEdit NSLayoutManager::describeEdit(size_t first, size_t last, NSInteger delta,
                                                             bool wholeTextSplit) const
{
    ParagraphEdit edit;
    edit.first = first;
    edit.last = last;
    edit.from = startOf(first);
    const NSUInteger oldTo = startOf(last) + m_paragraphs[last].length;
    edit.newTo = static_cast<NSUInteger>(static_cast<NSInteger>(oldTo) + delta);
    // The laid-out run that holds every edited paragraph: the part laid out
    // from the start, the part laid out further on, or none.
    if (last < m_laidOut) edit.run = ParagraphEdit::Run::Prefix;
    else if (hasIsland() && first >= m_island.start && last < m_island.end) edit.run = ParagraphEdit::Run::Island;
    edit.allLaidOut = m_laidOut == m_paragraphs.size() && wholeTextSplit && m_extraValid;
    edit.oldAfter = afterOf(last);
    return edit;
}

void NSLayoutManager::putFreshParagraphs(ParagraphEdit& edit, NSInteger delta, NSUInteger splitEnd)
{
    for (size_t k = edit.first; k <= edit.last; ++k) fragmentsLeaving(k);
    std::vector<Paragraph> fresh = paragraphsIn(edit.from, edit.newTo);
    // The edited paragraphs are settled, the later ones owe the change.
    moveOwedTo(edit.last + 1);
    const size_t oldCount = edit.last + 1 - edit.first;
    edit.countChange = static_cast<std::ptrdiff_t>(fresh.size()) - static_cast<std::ptrdiff_t>(oldCount);
    // In place where the counts match, so a long text's tail stays where it is.
    const auto first = static_cast<std::ptrdiff_t>(edit.first);
    const auto common = static_cast<std::ptrdiff_t>(std::min(fresh.size(), oldCount));
    std::move(fresh.begin(), fresh.begin() + common, m_paragraphs.begin() + first);
    if (fresh.size() > oldCount)
        m_paragraphs.insert(m_paragraphs.begin() + first + common, std::make_move_iterator(fresh.begin() + common),
                            std::make_move_iterator(fresh.end()));
    else if (oldCount > fresh.size())
        m_paragraphs.erase(m_paragraphs.begin() + first + common,
                           m_paragraphs.begin() + static_cast<std::ptrdiff_t>(edit.last + 1));
    edit.after = edit.first + fresh.size();
    m_owedFrom = edit.after;
    m_owedCharacters += delta;
    m_splitEnd = static_cast<NSUInteger>(static_cast<NSInteger>(splitEnd) + delta);
    m_cursor = edit.first;
    if (hasGap() && m_gapAt > edit.last) m_gapAt = edit.moved(m_gapAt);
}

void NSLayoutManager::keepRunsOutsideEdit(const ParagraphEdit& edit)
{
    // A run the edit did not hold: one after it keeps its layout under its
    // new numbers, one it cut into loses what follows the cut.
    if (hasIsland() && edit.run != ParagraphEdit::Run::Island) {
        if (edit.last < m_island.start)
            m_island.start = edit.moved(m_island.start), m_island.end = edit.moved(m_island.end);
        else if (edit.first < m_island.end) clearIsland();
    }
    if (edit.run != ParagraphEdit::Run::Prefix && edit.first < m_laidOut) m_laidOut = edit.first, forgetUsedEdges();
}

void NSLayoutManager::layOutEditedParagraphs(const ParagraphEdit& edit)
{
    using Run = ParagraphEdit::Run;
    // Later paragraphs move when nothing about them depends on what came
    // before but their top: one container that holds them all.
    Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
    // A large insertion is laid out lazily like any text not shown yet.
    const bool movable = edit.run != Run::None && m_containers.size() == 1 &&
                         typesetter->laysOutParagraphsIndependently() && !edit.oldAfter.full &&
                         edit.newTo - edit.from <= kNearCharacters;
    if (!movable) {
        if (edit.run == Run::Island) clearIsland();
        m_laidOut = std::min(m_laidOut, edit.first);
        m_extraValid = false;
        forgetUsedEdges();
        invalidateDisplayForCharacterRange(NSMakeRange(edit.from, 0));
        return;
    }
    size_t& runEnd = edit.run == Run::Prefix ? m_laidOut : m_island.end;
    const size_t runStart = edit.run == Run::Prefix ? 0 : m_island.start;
    runEnd = edit.moved(runEnd);
    const size_t laidOutAfter = runEnd;
    // Lay out the new paragraphs where the old ones began.
    NSTypesetter::LayoutPosition position = edit.first > runStart ? afterOf(edit.first - 1)
                                            : edit.run == Run::Prefix
                                                ? NSTypesetter::LayoutPosition{}
                                                : NSTypesetter::LayoutPosition{0, m_island.top, false};
    const CGFloat top = position.y;
    for (size_t k = edit.first; k < edit.after; ++k) layOutParagraph(k, position);
    const CGFloat dy = position.y - edit.oldAfter.y;
    // What follows moves by what the edit added or took away, and only
    // laid-out paragraphs are read (the island lies after the edit).
    if (edit.run == Run::Island) {
        if (position.full) clearIsland();
        else m_owedY += dy;
        invalidateDisplayForCharacterRange(NSMakeRange(edit.from, 0));
        return;
    }
    const CGFloat height = m_containers.front()->containerSize().height;
    CGFloat bottom = laidOutAfter > edit.after ? afterOf(laidOutAfter - 1).y + dy : position.y;
    if (edit.allLaidOut && m_extraContainer >= 0) bottom = std::max(bottom, NSMaxY(m_extraRect) + dy);
    if (position.full || bottom > height + 1e-9) {
        m_laidOut = edit.after;
        m_extraValid = false;
        clearIsland();
        invalidateDisplayForCharacterRange(NSMakeRange(edit.from, 0));
        return;
    }
    moveLaterParagraphs(edit, dy, top, position.y);
}

void NSLayoutManager::moveLaterParagraphs(const ParagraphEdit& edit, CGFloat dy, CGFloat top, CGFloat editedBottom)
{
    m_owedY += dy;
    if (hasIsland()) m_island.top += dy;
    if (m_extraValid && edit.allLaidOut && m_extraContainer >= 0)
        m_extraRect.origin.y += dy, m_extraUsed.origin.y += dy;
    // The extra fragment depends on the text's last character.
    if (edit.after == m_paragraphs.size() && allSplit()) m_extraValid = false;
    // Only the edited lines change when the later ones stay where they
    // were; otherwise everything from them down. A selection after them
    // covers other characters now, so it is redrawn with what follows.
    auto view = m_containers.front()->textView();
    const NSRange selection = view ? view->selectedRange() : NSMakeRange(0, 0);
    const bool laterUnchanged = dy == 0 && edit.after < m_paragraphs.size() && NSMaxRange(selection) <= edit.newTo;
    markLinesForDisplay(m_containers.front(), top,
                        laterUnchanged ? editedBottom : std::numeric_limits<CGFloat>::infinity());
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
    const bool nested = m_layingOut;
    const size_t outer = m_layingParagraph;
    // A paragraph laid out while another is keeps that one's glyphs aside.
    Laying outerLaying;
    if (m_laying.s) std::swap(outerLaying, m_laying);
    m_layingOut = true;
    m_layingParagraph = index;
    beginLaying(*p.s, startOf(index));
    auto restore = [&] {
        endLaying();
        if (outerLaying.s) std::swap(outerLaying, m_laying);
        m_layingOut = nested, m_layingParagraph = outer;
    };
    try {
        typesetter->layoutParagraph(this, NSMakeRange(startOf(index), p.length), position);
    } catch (...) {
        restore();
        throw;
    }
    restore();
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
        const UTF16Pieces text = storage ? storage->utf16Pieces() : UTF16Pieces{};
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
