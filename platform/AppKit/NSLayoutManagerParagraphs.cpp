// The paragraph table: the text split into paragraphs as far as layout and
// questions reach, and a far part split on its own past a gap not split yet.
#include <algorithm>
#include <cmath>

#include "AppKit/NSLayoutManagerRecords.h"
#include "AppKit/ParagraphBreakMask.h"

namespace {

// Calls emit(end) for each paragraph of text[from, end) in turn, end being
// where it ends (after its break; CR LF is one break; the last one may have
// none), until emit answers false. Long texts are scanned 64 units at a
// time, every break of a block taken from one mask; the text is read in
// place on either side of the storage's gap.
template <class F> void forEachParagraphEnd(const UTF16Pieces& text, NSUInteger from, NSUInteger end, F&& emit)
{
    NSUInteger p = from;  // where the next paragraph starts
    bool stopped = false;
    auto found = [&](NSUInteger at) {
        if (at < p) return true;  // the LF of a CR LF already taken
        p = text[at] == u'\r' && at + 1 < end && text[at + 1] == u'\n' ? at + 2 : at + 1;
        stopped = !emit(p);
        return !stopped;
    };
    const ParagraphBreakMask masks = end - from >= 64 ? paragraphBreakMask() : nullptr;
    text.forEachPiece(from, end - from, [&](std::u16string_view piece, NSUInteger at) {
        if (stopped) return;
        const char16_t* units = piece.data();
        NSUInteger i = 0;
        if (masks)
            for (; i + 64 <= piece.size(); i += 64)
                for (uint64_t mask = masks(units + i); mask; mask &= mask - 1)
                    if (!found(at + i + static_cast<NSUInteger>(__builtin_ctzll(mask)))) return;
        for (; i < piece.size(); ++i)
            if ((units[i] == u'\n' || units[i] == u'\r' || units[i] == 0x2029) && !found(at + i)) return;
    });
    if (!stopped && p < end) emit(end);
}

// The start of the paragraph that holds the character (CR LF is one break).
NSUInteger paragraphStartAt(const UTF16Pieces& text, NSUInteger length, NSUInteger index)
{
    for (NSUInteger j = index; j > 0; --j) {
        const char16_t c = text[j - 1];
        if (c == u'\n' || c == 0x2029) return j;
        // The LF of a CR LF belongs with its CR.
        if (c == u'\r' && !(j == index && j < length && text[j] == u'\n')) return j;
    }
    return 0;
}

}

// --- Paragraphs ---

std::vector<NSLayoutManager::Paragraph> NSLayoutManager::paragraphsIn(NSUInteger start, NSUInteger end) const
{
    auto storage = textStorage();
    std::vector<Paragraph> out;
    if (!storage) return out;
    NSUInteger p = start;
    forEachParagraphEnd(storage->utf16Pieces(), start, end, [&](NSUInteger e) {
        out.push_back(Paragraph{static_cast<NSInteger>(p), e - p, nullptr});
        p = e;
        return true;
    });
    return out;
}

void NSLayoutManager::startSplit()
{
    m_split = true;
    auto storage = textStorage();
    m_length = storage ? storage->length() : 0;
    m_paragraphs.clear();
    m_owedFrom = 0, m_owedCharacters = 0, m_owedY = 0;
    m_splitEnd = 0;
    m_laidOut = 0;
    m_gapAt = SIZE_MAX;
    clearIsland();
    m_cursor = 0;
    m_extraValid = false;
}

// Splits at least this far past what is split, so that a query walking
// through the text does not scan a paragraph at a time.
static constexpr NSUInteger kSplitStep = 8192;

void NSLayoutManager::splitThroughCharacter(NSUInteger index)
{
    splitParagraphs();
    if (index < m_splitEnd || m_splitEnd >= m_length) return;
    auto storage = textStorage();
    if (!storage) return;
    const UTF16Pieces text = storage->utf16Pieces();
    const NSUInteger length = std::min<NSUInteger>(m_length, text.size());
    const NSUInteger until = std::min(std::max(index, m_splitEnd + kSplitStep), length);
    // Room for as many paragraphs as the text split so far leads one to
    // expect, so a far question does not move the table again and again.
    if (m_splitEnd > 0 && until - m_splitEnd > kSplitStep && !hasGap()) {
        const size_t expected = m_paragraphs.size() +
                                static_cast<size_t>((until - m_splitEnd) * m_paragraphs.size() / m_splitEnd * 9 / 8) +
                                16;
        if (expected > m_paragraphs.capacity()) m_paragraphs.reserve(expected);
    }
    // Every paragraph added comes after the last edit and owes what it owes.
    const NSInteger owed = m_owedCharacters;
    NSUInteger start = m_splitEnd;
    forEachParagraphEnd(text, start, length, [&](NSUInteger end) {
        m_paragraphs.push_back(Paragraph{static_cast<NSInteger>(start) - owed, end - start, nullptr});
        start = end;
        return end <= until;
    });
    m_splitEnd = start;
}

void NSLayoutManager::moveOwedTo(size_t paragraph)
{
    const size_t count = m_paragraphs.size();
    paragraph = std::min(paragraph, count);
    const size_t from = std::min(m_owedFrom, count);
    auto settle = [this](size_t k, NSInteger characters, CGFloat y) {
        Paragraph& p = m_paragraphs[k];
        p.storedStart += characters;
        if (!p.s || y == 0) return;
        for (Fragment& f : p.s->fragments) f.rect.origin.y += y, f.used.origin.y += y;
        p.s->after.y += y;
    };
    if (m_owedCharacters != 0 || m_owedY != 0) {
        for (size_t k = from; k < paragraph; ++k) settle(k, m_owedCharacters, m_owedY);
        for (size_t k = paragraph; k < from; ++k) settle(k, -m_owedCharacters, -m_owedY);
    }
    m_owedFrom = paragraph;
    if (m_owedFrom == count) m_owedCharacters = 0, m_owedY = 0;
}

bool NSLayoutManager::splitTo(size_t paragraph)
{
    splitParagraphs();
    if (hasGap() && paragraph == m_gapAt) splitGapFront(startOf(m_gapAt));
    while (paragraph >= m_paragraphs.size() && m_splitEnd < m_length) {
        const NSUInteger before = m_splitEnd;
        splitThroughCharacter(m_splitEnd);
        if (m_splitEnd == before) break;
    }
    return paragraph < m_paragraphs.size();
}

size_t NSLayoutManager::paragraphCount()
{
    splitParagraphs();
    while (hasGap()) splitGapFront(m_length);
    if (!allSplit()) splitThroughCharacter(m_length);
    return m_paragraphs.size();
}

size_t NSLayoutManager::findParagraph(NSUInteger index)
{
    splitParagraphs();
    if (m_length == 0) return 0;
    const NSUInteger at = std::min(index, m_length - 1);
    if (!hasGap() && at >= m_splitEnd + kNearCharacters && islandsAllowed()) openFarPart(at);
    else splitThroughCharacter(at);
    if (m_paragraphs.empty()) return 0;
    if (hasGap() && holds(m_gapAt, at)) splitGapAt(at);
    if (m_cursor < m_paragraphs.size() && holds(m_cursor, index)) return m_cursor;
    if (m_cursor + 1 < m_paragraphs.size() && holds(m_cursor + 1, index)) return ++m_cursor;
    // The last paragraph that starts at or before the index.
    size_t low = 0, high = m_paragraphs.size();
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (startOf(middle) <= index) low = middle;
        else high = middle;
    }
    return m_cursor = low;
}

// --- The far part ---

void NSLayoutManager::openFarPart(NSUInteger index)
{
    auto storage = textStorage();
    if (!storage) return;
    const UTF16Pieces text = storage->utf16Pieces();
    const NSUInteger start = paragraphStartAt(text, std::min<NSUInteger>(m_length, text.size()), index);
    if (start > m_splitEnd) {
        // Added last, the gap owes what every later record owes.
        m_paragraphs.push_back(
            Paragraph{static_cast<NSInteger>(m_splitEnd) - m_owedCharacters, start - m_splitEnd, nullptr});
        m_gapAt = m_paragraphs.size() - 1;
        m_splitEnd = start;
    }
    splitThroughCharacter(index);
}

void NSLayoutManager::splitGapAt(NSUInteger index)
{
    const NSUInteger from = startOf(m_gapAt), to = from + m_paragraphs[m_gapAt].length;
    if (index - from <= kNearCharacters || !islandsAllowed()) {
        splitGapFront(index);
    } else if (to - index <= kNearCharacters) {
        splitGapBack(index, 0);
    } else {
        dropFarPart();
        openFarPart(index);
    }
}

std::ptrdiff_t NSLayoutManager::splitGapFront(NSUInteger index)
{
    auto storage = textStorage();
    const size_t gap = m_gapAt;
    const NSUInteger from = startOf(gap), to = from + m_paragraphs[gap].length;
    const NSUInteger until = std::min(std::max(index, from + kSplitStep), to);
    std::vector<Paragraph> fresh;
    NSUInteger start = from;
    if (storage && storage->length() >= to)
        forEachParagraphEnd(storage->utf16Pieces(), from, to, [&](NSUInteger end) {
            fresh.push_back(Paragraph{static_cast<NSInteger>(start), end - start, nullptr});
            start = end;
            return end <= until;
        });
    if (fresh.empty()) {
        // Only a text changed behind the manager's back gets here.
        fresh.push_back(Paragraph{static_cast<NSInteger>(from), to - from, nullptr});
        start = to;
    }
    // The records take the gap's place in what edits owe.
    const bool owes = gap >= m_owedFrom;
    for (Paragraph& p : fresh) p.storedStart -= owes ? m_owedCharacters : 0;
    Paragraph& rest = m_paragraphs[gap];
    rest.storedStart += static_cast<NSInteger>(start - from);
    rest.length -= start - from;
    const bool closed = rest.length == 0;
    const size_t added = fresh.size();
    if (closed) m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(gap));
    m_paragraphs.insert(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(gap), std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
    m_gapAt = closed ? SIZE_MAX : gap + added;
    gapSplit(gap, added, closed, owes);
    return static_cast<std::ptrdiff_t>(added) - (closed ? 1 : 0);
}

std::ptrdiff_t NSLayoutManager::splitGapBack(NSUInteger index, size_t count)
{
    auto storage = textStorage();
    const size_t gap = m_gapAt;
    const NSUInteger from = startOf(gap), to = from + m_paragraphs[gap].length;
    if (!storage || storage->length() < to) return splitGapFront(to);
    const UTF16Pieces text = storage->utf16Pieces();
    std::vector<Paragraph> fresh;
    NSUInteger end = to;
    while (end > from && (end > index || fresh.size() < count)) {
        const NSUInteger start = std::max(paragraphStartAt(text, text.size(), end - 1), from);
        fresh.push_back(Paragraph{static_cast<NSInteger>(start), end - start, nullptr});
        end = start;
    }
    std::reverse(fresh.begin(), fresh.end());
    const bool owes = gap >= m_owedFrom;
    for (Paragraph& p : fresh) p.storedStart -= owes ? m_owedCharacters : 0;
    Paragraph& rest = m_paragraphs[gap];
    rest.length -= to - end;
    const bool closed = rest.length == 0;
    const size_t added = fresh.size();
    m_paragraphs.insert(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(gap + 1),
                        std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (closed) m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(gap));
    m_gapAt = closed ? SIZE_MAX : gap;
    gapSplit(gap, added, closed, owes);
    return static_cast<std::ptrdiff_t>(added) - (closed ? 1 : 0);
}

void NSLayoutManager::gapSplit(size_t gap, size_t added, bool closed, bool owes)
{
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(added) - (closed ? 1 : 0);
    auto move = [&](size_t& index) { index = static_cast<size_t>(static_cast<std::ptrdiff_t>(index) + shift); };
    // The records after the gap; the laid-out start lies before it.
    if (hasIsland() && m_island.start > gap) move(m_island.start), move(m_island.end);
    if (m_cursor > gap) move(m_cursor);
    // What edits owe starts after the gap, or before it and stays.
    if (!owes) move(m_owedFrom);
}

void NSLayoutManager::dropFarPart()
{
    const size_t gap = m_gapAt;
    m_splitEnd = startOf(gap);
    if (hasIsland() && m_island.start > gap) clearIsland();
    m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(gap), m_paragraphs.end());
    m_owedFrom = std::min(m_owedFrom, m_paragraphs.size());
    m_gapAt = SIZE_MAX;
    m_cursor = 0;
}

CGFloat NSLayoutManager::paragraphsPerCharacter() const
{
    const NSUInteger gap = hasGap() ? m_paragraphs[m_gapAt].length : 0;
    const size_t records = m_paragraphs.size() - (hasGap() ? 1 : 0);
    if (m_splitEnd <= gap || records == 0) return 0;
    return static_cast<CGFloat>(records) / static_cast<CGFloat>(m_splitEnd - gap);
}

CGFloat NSLayoutManager::paragraphsBetween(size_t from, size_t to) const
{
    if (to <= from) return 0;
    CGFloat count = static_cast<CGFloat>(to - from);
    if (hasGap() && from <= m_gapAt && m_gapAt < to)
        count += static_cast<CGFloat>(m_paragraphs[m_gapAt].length) * paragraphsPerCharacter() - 1;
    return count;
}

size_t NSLayoutManager::paragraphAfter(size_t from, CGFloat count)
{
    splitParagraphs();
    if (m_length == 0) return 0;
    count = std::max<CGFloat>(0, std::floor(count));
    const CGFloat density = paragraphsPerCharacter();
    CGFloat k = static_cast<CGFloat>(from) + count;
    if (hasGap() && from <= m_gapAt) {
        if (k < static_cast<CGFloat>(m_gapAt)) return static_cast<size_t>(k);
        // In the gap, or past it by what the gap is expected to hold.
        const CGFloat into = k - static_cast<CGFloat>(m_gapAt);
        const CGFloat inGap = static_cast<CGFloat>(m_paragraphs[m_gapAt].length) * density;
        if (into < inGap && density > 0)
            return paragraphIndex(startOf(m_gapAt) + static_cast<NSUInteger>(into / density));
        k = static_cast<CGFloat>(m_gapAt + 1) + (into - inGap);
    }
    if (k < static_cast<CGFloat>(m_paragraphs.size())) return static_cast<size_t>(k);
    // Past the table: the character the paragraphs per character lead to.
    const CGFloat past = k - static_cast<CGFloat>(m_paragraphs.size());
    const CGFloat characters = density > 0 ? past / density : 0;
    const NSUInteger at = characters >= static_cast<CGFloat>(m_length - std::min(m_splitEnd, m_length))
                              ? m_length - 1
                              : m_splitEnd + static_cast<NSUInteger>(characters);
    return paragraphIndex(at);
}
