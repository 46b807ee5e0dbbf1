// Answers about laid-out text: fragments, containers, used rectangles,
// glyph locations, hit testing and selection rectangles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AppKit/NSLayoutManagerRecords.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/TextCharacters.h"

using TextCharacters::isLineEnd;

// The glyph's paragraph is laid out on demand. Gives nothing for an invalid index, a paragraph
// that still is not laid out, or a glyph that lies in no fragment.
std::optional<NSLayoutManager::Fragment> NSLayoutManager::fragmentOfGlyph(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return std::nullopt;
    // The index returned by ensureParagraphLaidOut is used rather than the one passed in, since
    // laying out can split and renumber paragraphs.
    const size_t k = ensureParagraphLaidOut(paragraphIndex(index));
    if (!isLaidOut(k)) return std::nullopt;
    // fragmentAt takes the glyph's offset within the paragraph.
    int f = m_paragraphs[k].s->fragmentAt(static_cast<uint32_t>(index - startOf(k)));
    if (f < 0) return std::nullopt;
    return fragmentOf(k, static_cast<size_t>(f));
}

// Lays out everything, then unions the glyph ranges of this container's fragments. The walk stops
// at the first fragment in a later container. An unknown or empty container gives {NSNotFound, 0}.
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

// Gives the container and, when asked, all of that container's glyphs. This needs full layout. A
// glyph in no fragment gives null and {NSNotFound, 0}.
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

// For the first container, an estimate is returned before any layout when one exists, then the
// cached single-container result. Otherwise it is the union of the container's fragment used
// rectangles, which is the zero rectangle when there are none.
NSRect NSLayoutManager::usedRectForTextContainer(const Ref<NSTextContainer>& container)
{
    int c = containerIndex(container);
    if (c == 0)
        if (auto estimate = estimatedUsedRect()) return *estimate;
    ensureLayout();
    if (c == 0)
        if (auto used = laidOutUsedRect()) {
            // The extra line fragment counts only when it sits in this same container.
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
    // The c >= 0 test stops an unknown container (-1) from matching a -1 extra container.
    if (m_extraContainer == c && c >= 0) add(m_extraUsed);
    return used;
}

// Works only with a single container. Top is the first fragment with area. Bottom is the last such
// fragment, found backwards, with owedY added. Left and right come from the edge counts kept by
// fragmentArrived and fragmentsLeaving.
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
    // The island is searched before the laid-out prefix. The prefix is clamped to the paragraph
    // count.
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
    // When the edges are invalid they are rebuilt from every fragment. The fresh record's zero
    // counts make the first fragment set both edges.
    if (!m_usedEdges.valid) {
        m_usedEdges = UsedEdges{true};
        forEachFragment(0, m_paragraphs.size(), [&](const Fragment& f) {
            fragmentArrived(f);
            return true;
        });
    }
    return NSMakeRect(m_usedEdges.left, *top, m_usedEdges.right - m_usedEdges.left, *bottom - *top);
}

// Before a paragraph's fragments go away, each one lying on a kept edge lowers that edge's count.
// With the left edge at 10 held by two fragments, the first to leave brings the count to 1, and
// the second brings it to 0, which drops the edges until they are next needed.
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

// Widens the edges and counts how many fragments touch each one. With left 10 and one fragment
// there, a fragment at 8 gives left 8 with a count of 1; another at 8 raises the count to 2; one
// at 10 changes nothing. A count of 0 means no edge is known yet.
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

// The location is relative to its line fragment. A glyph in no fragment gives the zero point.
NSPoint NSLayoutManager::locationForGlyphAtIndex(NSUInteger index)
{
    return fragmentOfGlyph(index) ? glyphAt(index).location : NSZeroPoint;
}

// Both output arrays must hold range.length entries. Glyphs of a paragraph that is laid out and
// has its shaping are read in bulk. All others are read one at a time through the public queries.
void NSLayoutManager::getGlyphLocations(NSRange range, NSPoint* locations, CGFloat* advances)
{
    for (NSUInteger i = range.location; i < NSMaxRange(range);) {
        // A laid-out paragraph's glyphs are read directly, others one by one.
        // Laying out may split the text further and renumber the paragraph.
        const size_t k = isValidGlyphIndex(i) ? ensureParagraphLaidOut(paragraphIndex(i)) : m_paragraphs.size();
        const bool direct = k < m_paragraphs.size() && isLaidOut(k) && m_paragraphs[k].s && holds(k, i);
        const NSUInteger start = direct ? startOf(k) : 0;
        const NSUInteger end = direct ? std::min(NSMaxRange(range), start + m_paragraphs[k].length) : i + 1;
        // The shaping that is being laid out at the moment is read glyph by glyph instead of
        // through readFragments.
        if (direct && m_paragraphs[k].s.get() != m_laying.s) {
            readFragments(*m_paragraphs[k].s, start, i, end, locations + (i - range.location),
                          advances + (i - range.location));
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            if (!direct) {
                locations[i - range.location] = locationForGlyphAtIndex(i);
                advances[i - range.location] = advanceForGlyphAtIndex(i);
                continue;
            }
            const Glyph g = glyphAt(i);
            // A glyph with no fragment gets the zero point, but still its advance.
            locations[i - range.location] = g.fragment >= 0 ? g.location : NSZeroPoint;
            advances[i - range.location] = g.advance;
        }
    }
}

// Fills locations and advances for glyphs from..end of one shaping. start is the paragraph's first
// glyph index, so i - start is the local index.
void NSLayoutManager::readFragments(const Shaping& s, NSUInteger start, NSUInteger from, NSUInteger end,
                                    NSPoint* locations, CGFloat* advances)
{
    // A fragment at a time: its glyphs' places are read from the line,
    // worked out once, instead of looking up glyph, paragraph and fragment
    // for each.
    for (NSUInteger i = from; i < end;) {
        const uint32_t local = static_cast<uint32_t>(i - start);
        const int f = s.fragmentAt(local);
        // Reading stops at the end of the fragment, or after a single glyph when the glyph is in
        // no fragment.
        const NSUInteger stop =
            f < 0 ? i + 1 : std::min(end, start + NSMaxRange(s.fragments[static_cast<size_t>(f)].glyphs));
        // Called only for its effect before the cache is checked.
        if (f >= 0) locationIn(s, local);
        // The cache is used only when it refers to this shaping and there are no per-glyph
        // locations stored in extras.
        const bool cached = f >= 0 && m_lineCache.s == &s && !(s.extras && !s.extras->locations.empty());
        const Fragment* fragment = f >= 0 ? &s.fragments[static_cast<size_t>(f)] : nullptr;
        for (; i < stop; ++i) {
            const uint32_t j = static_cast<uint32_t>(i - start);
            NSPoint location = NSZeroPoint;
            if (cached)
                location = NSMakePoint(m_lineCache.x[j - fragment->glyphs.location],
                                       fragment->rect.size.height - fragment->baselineOffset);
            else if (fragment) location = locationIn(s, j);
            *locations++ = location;
            *advances++ = s.advance(j);
        }
    }
}

// A glyph in no fragment gives 0.
CGFloat NSLayoutManager::baselineOffsetForGlyphAtIndex(NSUInteger index)
{
    auto f = fragmentOfGlyph(index);
    return f ? f->baselineOffset : 0;
}

// Full layout is needed first, because the extra fragment follows the last line.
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
    // -1 means there is no extra fragment, which gives null.
    return m_extraContainer >= 0 ? m_containers[static_cast<size_t>(m_extraContainer)] : nullptr;
}

// Only the vertical band is laid out. A fragment ending at or above the top is skipped, and the
// walk ends at a later container or a fragment starting at or below the bottom. For a band from
// 100 to 200, a fragment 80–100 is skipped, 190–210 is kept, and 200–220 stops the walk. No match
// gives {0, 0}.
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

// Gives the leftmost glyph start and the rightmost glyph end, in container x minus the container
// origin. Glyphs that are not laid out are skipped. If none is laid out, the result is {INFINITY,
// -INFINITY}, so hi < lo.
std::pair<CGFloat, CGFloat> NSLayoutManager::glyphSpan(NSRange range)
{
    CGFloat lo = INFINITY, hi = -INFINITY;
    NSUInteger n = numberOfGlyphs();
    for (NSUInteger i = range.location; i < NSMaxRange(range) && i < n; ++i) {
        auto f = fragmentOfGlyph(i);
        if (!f) continue;
        const Glyph g = glyphAt(i);
        CGFloat x = f->rect.origin.x + g.location.x;
        lo = std::min(lo, x);
        hi = std::max(hi, x + g.advance);
    }
    return {lo, hi};
}

// Each glyph counts as a box one advance wide and as tall as its fragment. Glyphs in other
// containers or in no fragment are ignored. With none left, the zero rectangle is returned.
NSRect NSLayoutManager::boundingRectForGlyphRange(NSRange range, const Ref<NSTextContainer>& container)
{
    int c = containerIndex(container);
    NSRect box = NSZeroRect;
    bool any = false;
    NSUInteger n = numberOfGlyphs();
    for (NSUInteger i = range.location; i < NSMaxRange(range) && i < n; ++i) {
        auto f = fragmentOfGlyph(i);
        if (!f || f->container != c) continue;
        const Glyph g = glyphAt(i);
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
        // After stepping back to a laid-out paragraph that has fragments, it steps back one more,
        // so the line above is also a candidate.
        if (first > start) --first;
    }
    forEachFragment(first, m_paragraphs.size(), [&](const Fragment& f) {
        if (f.container != c) return f.container < c;
        // The first fragment seen is kept as a fallback. Any later one starting at or above y
        // replaces it. The walk ends at the first fragment whose bottom is below y.
        if (!line || NSMinY(f.rect) <= point.y) line = f;
        return !(point.y < NSMaxY(f.rect));
    });
    // No line at all gives the glyph count.
    if (!line) return numberOfGlyphs();
    // The glyph under x, else the visually nearest one (breaks and null
    // glyphs take no room and are never hit).
    NSUInteger best = line->glyphs.location;
    CGFloat bestDistance = INFINITY, bestFraction = 0;
    for (NSUInteger i = line->glyphs.location; i < NSMaxRange(line->glyphs); ++i) {
        const Glyph g = glyphAt(i);
        // Zero-advance glyphs are passed over, unless the line has only one glyph.
        if (g.advance <= 0 && line->glyphs.length > 1) continue;
        CGFloat x0 = line->rect.origin.x + g.location.x, x1 = x0 + g.advance;
        // The distance is 0 inside the glyph. The strict < below keeps the earlier glyph on ties.
        CGFloat distance = point.x < x0 ? x0 - point.x : point.x > x1 ? point.x - x1 : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            // With x0 = 10, advance 8 and point.x = 16, the fraction is 0.75.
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

// Empty text gives 0. A point on or below the extra fragment gives n. Glyph indices double as
// character indices into the text here.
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
    const UTF16Pieces text = storage->utf16Pieces();
    bool rtl = glyphAt(i).bidiLevel & 1;
    // In left-to-right text a hit past the middle goes after the glyph. In right-to-left text the
    // test is reversed, so 0.3 goes after. A line end never puts the caret after itself.
    bool after = rtl ? fraction < 0.5 : fraction >= 0.5;
    if (isLineEnd(text[i])) after = false;
    NSUInteger index = after ? i + 1 : i;
    // Never inside a surrogate pair or before a merged mark.
    while (index < n && index > 0 && glyphAtIndex(index) == NSNullGlyph && advanceForGlyphAtIndex(index) == 0 &&
           !isLineEnd(text[index]) && text[index] != NSAttachmentCharacter)
        ++index;
    return index;
}

// A zero-length range gives one caret rectangle 1 point wide. Otherwise there is one rectangle per
// fragment of the container that the range touches. The second range is not used.
std::vector<NSRect> NSLayoutManager::rectArrayForCharacterRange(NSRange range, NSRange,
                                                                const Ref<NSTextContainer>& container)
{
    std::vector<NSRect> rects;
    int c = containerIndex(container);
    NSUInteger n = numberOfGlyphs();
    auto storage = textStorage();
    if (range.length == 0) {
        NSUInteger i = range.location;
        // atEnd holds for empty text, or for a caret at or past the end when the text ends in a
        // line end.
        bool atEnd = n == 0 || (i >= n && isLineEnd(storage->utf16Pieces()[n - 1]));
        if (atEnd && n > 0 && islandsAllowed()) {
            // Far past what is laid out, the caret goes on the extra
            // fragment below the last paragraph, laid out on its own.
            // The last paragraph, split to (or opened as a far part).
            const size_t last = ensureParagraphLaidOut(paragraphIndex(n - 1));
            if (hasIsland() && m_island.end == m_paragraphs.size()) {
                NSTypesetter::LayoutPosition position = afterOf(last);
                Ref<NSTypesetter> typesetter = m_typesetter ? m_typesetter : NSTypesetter::sharedSystemTypesetter();
                // The extra container is cleared, so the typesetter's call alone decides it.
                // m_layingOut is set only while that call runs.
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
        const Glyph glyph = glyphAt(g);
        CGFloat x = f->rect.origin.x + glyph.location.x;
        bool rtl = glyph.bidiLevel & 1;
        // The caret takes the glyph's right edge when it is past the end of left-to-right text, or
        // before a right-to-left glyph. Otherwise it takes the left edge.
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
    // Fragments are copied out first, because glyphSpan goes through fragmentOfGlyph, which can
    // lay out and change paragraphs.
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
        if (NSMaxRange(part) == NSMaxRange(f.glyphs) && isLineEnd(storage->utf16Pieces()[NSMaxRange(part) - 1]))
            hi = NSMaxX(f.rect);
        // hi < lo when none of the part's glyphs is laid out, and then no rectangle is added.
        if (hi < lo) continue;
        rects.push_back(NSMakeRect(lo, f.rect.origin.y, hi - lo, f.rect.size.height));
    }
    return rects;
}
