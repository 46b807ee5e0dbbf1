/*
 * Lays out and draws attributed strings. A typesetter shapes each attribute run with its font,
 * splits the text into paragraphs at line-break characters, and wraps or truncates each line
 * against a width limit. It can also end the last line that fits a height limit with an ellipsis.
 * Layouts of short texts are kept in a per-thread cache keyed by text, attributes and limits. A
 * painter then draws a layout's lines from the top of a box in either y-up or y-down user space,
 * with backgrounds, shadows, underlines and strikethroughs. The NSString functions wrap the string
 * with its attributes and forward to the attributed-string ones.
 */
#include "AppKit/NSStringDrawing.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>

#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSShadow.h"
#include "AppKit/TextFonts.h"
#include "Foundation/BreakIteratorCache.h"
#include "Foundation/NSNumber.h"

namespace {

// Resolved attributes of one run. The font, colour and paragraph style always hold a value because
// defaults fill them in; the others stay null or zero when absent.
struct Style {
    Ref<NSFont> font;
    Ref<NSColor> color, background, underlineColor, strikeColor;
    Ref<NSShadow> shadow;
    Ref<NSParagraphStyle> paragraph;
    NSInteger underline = 0, strike = 0;
    CGFloat kern = 0, baselineOffset = 0;
};

// One entry per UTF-16 code unit: its glyph, its advance with the run's kern added, and an index
// into Layout::styles.
struct Item {
    uint32_t glyph;
    CGFloat advance;
    size_t style;
};

// Ascent is zero or positive and descent zero or negative, so the height adds their sizes. For
// example, ascent 12, descent -3 and leading 1 give a height of 16.
struct Line {
    std::vector<Item> items;
    CGFloat width = 0;  // without trailing white space
    CGFloat ascent = 0, descent = 0, leading = 0;
    CGFloat top = 0;  // distance down from the layout's top
    CGFloat indent = 0;
    NSTextAlignment alignment = NSTextAlignmentNatural;
    CGFloat height() const { return ascent - descent + leading; }
};

// The width is the widest line including its indent. The height runs to the end of the last
// paragraph, including its paragraph spacing, unless truncateAtHeight cuts it.
struct Layout {
    std::vector<Style> styles;
    std::vector<Line> lines;
    CGFloat width = 0, height = 0;
};

// Yields null both when the key is missing and when its value is of another class.
template <class T> Ref<T> attribute(const Ref<NSDictionary>& d, const Ref<NSString>& key)
{
    return dynamic_ref_cast<T>(d->objectForKey(key));
}

Style styleFrom(const Ref<NSDictionary>& d)
{
    Style s;
    s.font = attribute<NSFont>(d, NSFontAttributeName);
    if (!s.font) s.font = TextFonts::defaultFont();
    s.color = attribute<NSColor>(d, NSForegroundColorAttributeName);
    if (!s.color) s.color = NSColor::blackColor();
    s.background = attribute<NSColor>(d, NSBackgroundColorAttributeName);
    s.underlineColor = attribute<NSColor>(d, NSUnderlineColorAttributeName);
    s.strikeColor = attribute<NSColor>(d, NSStrikethroughColorAttributeName);
    s.shadow = attribute<NSShadow>(d, NSShadowAttributeName);
    s.paragraph = attribute<NSParagraphStyle>(d, NSParagraphStyleAttributeName);
    if (!s.paragraph) s.paragraph = NSParagraphStyle::defaultParagraphStyle();
    if (auto n = attribute<NSNumber>(d, NSUnderlineStyleAttributeName)) s.underline = n->integerValue();
    if (auto n = attribute<NSNumber>(d, NSStrikethroughStyleAttributeName)) s.strike = n->integerValue();
    if (auto n = attribute<NSNumber>(d, NSKernAttributeName)) s.kern = n->doubleValue();
    if (auto n = attribute<NSNumber>(d, NSBaselineOffsetAttributeName)) s.baselineOffset = n->doubleValue();
    return s;
}

// Each of these characters ends a paragraph; a CR LF pair counts as one break.
bool isNewline(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028; }
// White space that may hang past the edge and is left out of a line's width.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x00a0 || c == 0x3000; }

class Typesetter {
public:
    // Shapes each attribute run on its own, so no glyph spans two styles. The three per-unit
    // vectors stay parallel to the text. An empty text gets one default style so that styleAt(0)
    // is always valid. Height truncation runs only when it is asked for with a positive limit.
    Typesetter(const Ref<NSAttributedString>& text, CGFloat widthLimit, bool truncateLastVisible, CGFloat heightLimit)
        : m_text(text->utf16())
        , m_limit(widthLimit > 0 ? widthLimit : 0)
    {
        m_styleOf.resize(m_text.size());
        m_glyph.resize(m_text.size());
        m_advance.resize(m_text.size());
        NSUInteger start = 0;
        for (const auto& run : text->runs()) {
            size_t index = m_layout.styles.size();
            m_layout.styles.push_back(styleFrom(run.attributes));
            const Style& s = m_layout.styles.back();
            auto shaped = s.font->cgFont()->shape(m_text.substr(start, run.length), s.font->pointSize());
            for (NSUInteger i = 0; i < run.length; ++i) {
                m_styleOf[start + i] = index;
                m_glyph[start + i] = shaped[i].glyph;
                m_advance[start + i] = shaped[i].advance + s.kern;
            }
            start += run.length;
        }
        if (m_layout.styles.empty()) m_layout.styles.push_back(styleFrom(NSDictionary::dictionary()));
        layOut();
        if (truncateLastVisible && heightLimit > 0) truncateAtHeight(heightLimit);
    }

    Layout& layout() { return m_layout; }

private:
    // For example, "a\r\nb" gives the paragraphs [0,1) and [3,4), and "a\n" gives just one line.
    // An empty text still yields one empty line measured with the default style.
    void layOut()
    {
        size_t p = 0;
        CGFloat top = 0;
        while (true) {
            size_t end = p;
            while (end < m_text.size() && !isNewline(m_text[end])) ++end;
            top = paragraph(p, end, top);
            if (end >= m_text.size()) break;
            if (m_text[end] == u'\r' && end + 1 < m_text.size() && m_text[end + 1] == u'\n') ++end;
            p = end + 1;
            // A final line break opens no empty line.
            if (p >= m_text.size()) break;
        }
        m_layout.height = top;
        for (const Line& l : m_layout.lines) m_layout.width = std::max(m_layout.width, l.indent + l.width);
    }

    // Clamps the index to the last unit, so an index at the text's end takes the final character's
    // style.
    size_t styleAt(size_t index) const
    {
        if (m_text.empty()) return 0;
        return m_styleOf[std::min(index, m_text.size() - 1)];
    }

    // The paragraph style of the paragraph's first unit governs every line in it. Wrapping happens
    // only with a width limit and a wrapping mode; other modes keep one line and truncate it.
    // Returns the top of the next paragraph: each line adds its height plus the line spacing, and
    // the paragraph adds its spacing at the end.
    CGFloat paragraph(size_t start, size_t end, CGFloat top)
    {
        const Style& first = m_layout.styles[styleAt(start)];
        const NSParagraphStyle& ps = *first.paragraph;
        NSLineBreakMode mode = ps.lineBreakMode();
        bool wraps = m_limit > 0 && (mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping);
        std::vector<std::pair<size_t, size_t>> ranges;
        if (wraps) ranges = breakLines(start, end, mode == NSLineBreakByWordWrapping, ps);
        else ranges.push_back({start, end});
        for (size_t i = 0; i < ranges.size(); ++i) {
            Line line = makeLine(ranges[i].first, ranges[i].second, start);
            line.indent = i == 0 ? ps.firstLineHeadIndent() : ps.headIndent();
            line.alignment = ps.alignment();
            if (!wraps && m_limit > 0 && line.width + line.indent > m_limit)
                truncate(line, mode, m_limit - line.indent, ranges[i]);
            line.top = top;
            top += line.height() + ps.lineSpacing();
            m_layout.lines.push_back(std::move(line));
        }
        return top + ps.paragraphSpacing();
    }

    // Returns consecutive [start, end) ranges covering the paragraph. With character wrapping
    // every position may break. With word wrapping the ICU line iterator, run over the paragraph
    // alone, marks break offsets relative to its start. If no iterator is available, no break
    // positions are marked and lines break where they overflow.
    std::vector<std::pair<size_t, size_t>> breakLines(size_t start, size_t end, bool byWord, const NSParagraphStyle& ps)
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        // A paragraph that fits on its first line needs no break positions
        // (most labels).
        CGFloat whole = 0;
        for (size_t i = start; i < end; ++i) whole += m_advance[i];
        // The 1e-9 tolerance keeps a sum of advances that equals the limit from counting as too
        // wide.
        if (whole <= m_limit - ps.firstLineHeadIndent() + 1e-9) {
            ranges.push_back({start, end});
            return ranges;
        }
        std::vector<bool> canBreak(end - start + 1, !byWord);
        if (byWord && end > start) {
            UBreakIterator* it =
                BreakIteratorCache::forCurrentThread().iterator(UBRK_LINE, m_text.data() + start, end - start);
            if (it) {
                for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
                    canBreak[static_cast<size_t>(b)] = true;
            }
        }
        size_t lineStart = start;
        while (true) {
            CGFloat limit = m_limit - (ranges.empty() ? ps.firstLineHeadIndent() : ps.headIndent());
            CGFloat width = 0;
            size_t i = lineStart, lastBreak = 0;
            for (; i < end; ++i) {
                // A break opportunity at i, before unit i, is noted before the overflow test, so
                // the line can end right before the overflowing unit. The i > lineStart tests put
                // at least one unit on every line, so the loop always advances.
                if (i > lineStart && canBreak[i - start]) lastBreak = i;
                // White space may hang past the edge.
                if (!isSpace(m_text[i]) && i > lineStart && width + m_advance[i] > limit + 1e-9) break;
                width += m_advance[i];
            }
            if (i >= end) {
                ranges.push_back({lineStart, end});
                return ranges;
            }
            // A word longer than the line breaks between characters.
            size_t lineEnd = lastBreak > lineStart ? lastBreak : i;
            ranges.push_back({lineStart, lineEnd});
            lineStart = lineEnd;
        }
    }

    // The items include trailing spaces, but the width does not. Every style on the line takes
    // part in the metrics. An empty line, such as an empty paragraph, is measured with the style
    // at its paragraph's start.
    Line makeLine(size_t start, size_t end, size_t paragraphStart)
    {
        Line line;
        for (size_t i = start; i < end; ++i) line.items.push_back({m_glyph[i], m_advance[i], m_styleOf[i]});
        size_t visibleEnd = end;
        while (visibleEnd > start && isSpace(m_text[visibleEnd - 1])) --visibleEnd;
        for (size_t i = start; i < visibleEnd; ++i) line.width += m_advance[i];
        // Metrics of every font on the line; an empty line takes its paragraph's.
        auto measure = [&](const Style& s) {
            // A positive baseline offset raises the ascent and a negative one lowers the descent.
            // For example, ascender 10 with offset 3 gives an ascent of 13.
            line.ascent = std::max(line.ascent, s.font->ascender() + std::max(0.0, s.baselineOffset));
            line.descent = std::min(line.descent, s.font->descender() + std::min(0.0, s.baselineOffset));
            line.leading = std::max(line.leading, s.font->leading());
        };
        if (start == end)
            measure(m_layout.styles[styleAt(paragraphStart > 0 && paragraphStart == m_text.size() ? paragraphStart - 1
                                                                                                  : paragraphStart)]);
        for (size_t i = start; i < end; ++i) measure(m_layout.styles[m_styleOf[i]]);
        return line;
    }

    // Returns the glyph for U+2026 in the given style's font, at its plain advance without kern.
    Item ellipsis(size_t style) const
    {
        const Ref<NSFont>& font = m_layout.styles[style].font;
        uint32_t g = font->glyphForCharacter(0x2026);
        return {g, font->advancementForGlyph(g).width, style};
    }

    // Shortens a line that does not fit, as the line-break mode says.
    void truncate(Line& line, NSLineBreakMode mode, CGFloat limit, std::pair<size_t, size_t> range)
    {
        // Only clipping keeps the whole line. Items map to text units one to one, so range.first
        // plus an item index names that item's unit.
        if (mode == NSLineBreakByClipping || line.items.empty()) return;
        std::vector<Item> all = std::move(line.items);
        // Trailing white space never counts.
        size_t count = all.size();
        while (count > 0 && isSpace(m_text[range.first + count - 1])) --count;
        all.resize(count);
        std::vector<Item> out;
        // Head truncation puts the ellipsis first and keeps glyphs from the line's end.
        if (mode == NSLineBreakByTruncatingHead) {
            Item dots = ellipsis(all.front().style);
            CGFloat width = dots.advance;
            size_t keep = 0;
            while (keep < all.size() && width + all[all.size() - 1 - keep].advance <= limit + 1e-9)
                width += all[all.size() - 1 - ++keep].advance;
            out.push_back(dots);
            out.insert(out.end(), all.end() - static_cast<std::ptrdiff_t>(keep), all.end());
        } else if (mode == NSLineBreakByTruncatingMiddle) {
            Item dots = ellipsis(all.front().style);
            CGFloat width = dots.advance;
            size_t head = 0, tail = 0;
            bool takeHead = true;
            while (head + tail < all.size()) {
                const Item& next = takeHead ? all[head] : all[all.size() - 1 - tail];
                if (width + next.advance > limit + 1e-9) break;
                width += next.advance;
                (takeHead ? head : tail)++;
                takeHead = !takeHead;
            }
            out.insert(out.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(head));
            out.push_back(dots);
            out.insert(out.end(), all.end() - static_cast<std::ptrdiff_t>(tail), all.end());
        } else {
            CGFloat width = 0;
            size_t keep = 0;
            while (keep < all.size()) {
                Item dots = ellipsis(all[keep].style);
                if (width + all[keep].advance + dots.advance > limit + 1e-9) break;
                width += all[keep++].advance;
            }
            out.insert(out.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep));
            // The ellipsis takes the style of the last glyph kept, or the first glyph's style when
            // none is kept.
            out.push_back(ellipsis(keep > 0 ? all[keep - 1].style : all.front().style));
        }
        line.items = std::move(out);
        // Recomputed from every item because the truncated line has no trailing spaces left.
        line.width = 0;
        for (const Item& item : line.items) line.width += item.advance;
    }

    // Counts the lines whose bottom lies within the limit. Nothing changes when none fit or all
    // do. With a width limit, the last visible line loses items from its end until the ellipsis
    // fits; without one, the ellipsis is simply appended. The lines below are dropped, and the
    // height ends at the last line's bottom with no trailing spacing.
    void truncateAtHeight(CGFloat heightLimit)
    {
        auto& lines = m_layout.lines;
        size_t visible = 0;
        while (visible < lines.size() && lines[visible].top + lines[visible].height() <= heightLimit + 1e-9) ++visible;
        if (visible == 0 || visible == lines.size()) return;
        Line& last = lines[visible - 1];
        // The last visible line ends in an ellipsis, whatever followed it.
        Item dots = ellipsis(last.items.empty() ? 0 : last.items.back().style);
        CGFloat limit = m_limit > 0 ? m_limit - last.indent : last.width + dots.advance;
        while (!last.items.empty() && last.width + dots.advance > limit + 1e-9) {
            last.width -= last.items.back().advance;
            last.items.pop_back();
        }
        last.items.push_back(dots);
        last.width += dots.advance;
        lines.resize(visible);
        m_layout.height = last.top + last.height();
    }

    std::u16string m_text;
    CGFloat m_limit;
    // These three vectors are indexed by UTF-16 unit.
    std::vector<size_t> m_styleOf;
    std::vector<uint32_t> m_glyph;
    std::vector<CGFloat> m_advance;
    Layout m_layout;
};

// Counts layouts actually typeset, whether on a cache miss or for a long text; layoutsMade reads
// it. It is atomic because each thread's cache increments it.
std::atomic<uint64_t> madeLayouts{0};

// The recent layouts of short texts, per thread. Views draw the same labels
// on every redraw (a ruler's numbers, a button's title) and shaping them is
// most of what drawing text costs. A layout is found again by its text, its
// attributes (compared with isEqual) and the limits it was made for. The
// least recently used go first; there is room for a ruler's position label at
// every pixel of a wide screen.
class LayoutCache {
public:
    static LayoutCache& forCurrentThread()
    {
        // Each thread has its own cache, so no locking is needed. Layouts are handed out as shared
        // pointers, so a caller's layout stays alive after its entry is evicted.
        thread_local LayoutCache cache;
        return cache;
    }

    std::shared_ptr<const Layout> layout(const Ref<NSAttributedString>& text, CGFloat widthLimit, bool truncate,
                                         CGFloat heightLimit)
    {
        auto make = [&] {
            ++madeLayouts;
            return std::make_shared<const Layout>(
                std::move(Typesetter(text, widthLimit, truncate, heightLimit).layout()));
        };
        // Long texts are rarely drawn twice unchanged; comparing them costs.
        if (text->length() > kLongestText) return make();
        // Only the text and the limits are hashed; attributes are told apart by matches. The
        // height hash is shifted so that equal width and height limits do not cancel out in the
        // xor.
        const size_t hash = std::hash<std::u16string>()(text->utf16()) ^ std::hash<CGFloat>()(widthLimit) ^
                            (std::hash<CGFloat>()(heightLimit) << 1) ^ static_cast<size_t>(truncate);
        auto [first, last] = m_index.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (!it->second->matches(text, widthLimit, truncate, heightLimit)) continue;
            // A hit moves its entry to the front. Splicing keeps every list iterator valid, so the
            // index needs no update.
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return m_entries.front().layout;
        }
        // The key keeps its own copy of the text and frozen copies of each run's attributes.
        Entry fresh{hash, text->utf16(), {}, widthLimit, heightLimit, truncate, make()};
        for (const auto& run : text->runs()) fresh.runs.push_back({run.length, frozen(run.attributes)});
        m_entries.push_front(std::move(fresh));
        m_index.emplace(hash, m_entries.begin());
        // Evicts the least recently used entry. Among the index entries sharing its hash, only the
        // one pointing at it is removed.
        if (m_entries.size() > kEntries) {
            const auto oldest = std::prev(m_entries.end());
            auto [a, b] = m_index.equal_range(oldest->hash);
            for (auto it = a; it != b; ++it) {
                if (it->second != oldest) continue;
                m_index.erase(it);
                break;
            }
            m_entries.pop_back();
        }
        return m_entries.front().layout;
    }

private:
    // kLongestText is counted in UTF-16 units, as length() returns.
    static constexpr size_t kEntries = 4096, kLongestText = 256;

    // The key keeps copies of the attributes and of their mutable values
    // (paragraph styles, shadows): a dictionary or style the caller changes
    // later must not change what is cached.
    static Ref<NSDictionary> frozen(const Ref<NSDictionary>& attributes)
    {
        auto copy = NSMutableDictionary::dictionary();
        for (const auto& [key, value] : attributes->entries()) {
            const bool isMutable = dynamic_ref_cast<NSParagraphStyle>(value) || dynamic_ref_cast<NSShadow>(value);
            copy->setObject(isMutable ? value->copy() : value, key);
        }
        // The outer dictionary is copied too, so the key holds an immutable dictionary.
        return static_ref_cast<NSDictionary>(copy->copy());
    }

    struct Entry {
        size_t hash;
        std::u16string text;
        std::vector<NSAttributedString::Run> runs;
        CGFloat widthLimit, heightLimit;
        bool truncate;
        std::shared_ptr<const Layout> layout;

        // Limits are compared exactly, as given. Identical attribute dictionaries skip isEqual.
        bool matches(const Ref<NSAttributedString>& other, CGFloat width, bool truncates, CGFloat height) const
        {
            if (widthLimit != width || heightLimit != height || truncate != truncates || text != other->utf16())
                return false;
            const auto& otherRuns = other->runs();
            if (runs.size() != otherRuns.size()) return false;
            for (size_t i = 0; i < runs.size(); ++i) {
                const auto& a = runs[i].attributes;
                const auto& b = otherRuns[i].attributes;
                if (runs[i].length != otherRuns[i].length || (a != b && !a->isEqual(b.get()))) return false;
            }
            return true;
        }
    };

    std::list<Entry> m_entries;  // the most recently used first
    // A multimap, because different keys can share a hash.
    std::unordered_multimap<size_t, std::list<Entry>::iterator> m_index;
};

// A width or height limit of 0 means none.
std::shared_ptr<const Layout> layOut(const Ref<NSAttributedString>& text, CGFloat widthLimit = 0, bool truncate = false,
                                     CGFloat heightLimit = 0)
{
    return LayoutCache::forCurrentThread().layout(text, widthLimit, truncate, heightLimit);
}

// Draws lines from the top of a box; "down" distances become user y by the
// orientation of the user space, so text stays upright either way.
class Painter {
public:
    Painter(CGContext* port, const NSRect& box)
        : m_port(port)
        , m_box(box)
        , m_yUp(port->userSpaceIsYUp())
    { }

    // Draws each line with its baseline at its top plus its ascent. Lines that start at or below a
    // positive height limit are skipped; a line only partly inside is still drawn.
    void draw(const Layout& layout, CGFloat heightLimit)
    {
        for (const Line& line : layout.lines) {
            if (heightLimit > 0 && line.top >= heightLimit) break;
            drawLine(layout, line, line.top + line.ascent);
        }
    }

    // The baseline is a user-space y, and every down distance is measured from it. The line is
    // drawn with baseline 0 and without alignment.
    void drawLineAtBaseline(const Layout& layout, const Line& line, CGFloat baselineY)
    {
        m_baselineOverride = true;
        m_baseline = baselineY;
        drawLine(layout, line, 0);
    }

private:
    CGFloat userY(CGFloat down) const
    {
        // For example, a box at y 10 with height 20 and a down distance of 5 gives 25 in y-up
        // space and 15 in flipped space.
        if (m_baselineOverride) return m_yUp ? m_baseline - down : m_baseline + down;
        return m_yUp ? NSMaxY(m_box) - down : NSMinY(m_box) + down;
    }
    // A rectangle given by its top (down) and height.
    NSRect band(CGFloat x, CGFloat top, CGFloat width, CGFloat height) const
    {
        CGFloat a = userY(top), b = userY(top + height);
        // In y-up space the bottom maps below the top, so the rectangle is normalised.
        return NSMakeRect(x, std::min(a, b), width, std::fabs(b - a));
    }
    void fill(const NSRect& r, const Ref<NSColor>& color)
    {
        m_port->saveGState();
        m_port->setFillColor(color->rgba());
        // Backgrounds and rules are filled without the text's shadow.
        m_port->clearShadow();
        m_port->fillRect(r);
        m_port->restoreGState();
    }

    // Right and centre alignment shift the line within the box width less the indent; every other
    // alignment starts at the indent. Consecutive items of one style are drawn with one showGlyphs
    // call. The background goes down first so it lies behind its glyphs, and the shadow is set
    // only inside the saved state.
    void drawLine(const Layout& layout, const Line& line, CGFloat baseline)
    {
        CGFloat available = m_box.size.width - line.indent;
        CGFloat x = m_box.origin.x + line.indent;
        if (available > 0 && !m_baselineOverride) {
            if (line.alignment == NSTextAlignmentRight) x += available - line.width;
            else if (line.alignment == NSTextAlignmentCenter) x += (available - line.width) / 2;
        }
        size_t i = 0;
        while (i < line.items.size()) {
            size_t styleIndex = line.items[i].style, j = i;
            std::vector<uint32_t> glyphs;
            std::vector<CGPoint> positions;
            CGFloat start = x;
            const Style& s = layout.styles[styleIndex];
            for (; j < line.items.size() && line.items[j].style == styleIndex; ++j) {
                glyphs.push_back(line.items[j].glyph);
                // A positive baseline offset moves glyphs up, so it is subtracted from the down
                // distance.
                positions.push_back({x, userY(baseline - s.baselineOffset)});
                x += line.items[j].advance;
            }
            if (s.background) fill(band(start, line.top, x - start, line.height()), s.background);
            m_port->saveGState();
            if (s.shadow) s.shadow->set();
            m_port->setFillColor(s.color->rgba());
            m_port->showGlyphs(s.font->cgFont(), s.font->pointSize(), glyphs, positions, {});
            m_port->restoreGState();
            decorate(s, start, x - start, baseline - s.baselineOffset);
            i = j;
        }
    }

    // One decoration line: solid, or dashed by the style's pattern bits.
    void rule(CGFloat x, CGFloat width, CGFloat centre, CGFloat thickness, NSInteger pattern, const Ref<NSColor>& color)
    {
        if (pattern == NSUnderlinePatternSolid) {
            fill(band(x, centre - thickness / 2, width, thickness), color);
            return;
        }
        CGFloat t = thickness;
        CGStrokeStyle style;
        style.lineWidth = thickness;
        // Dash lengths scale with the thickness: for example, a dash at thickness 1 is 3 on and 1
        // off. A pattern with none of the named values draws dash-dot-dot.
        if (pattern == NSUnderlinePatternDot) style.dash = {t, t};
        else if (pattern == NSUnderlinePatternDash) style.dash = {3 * t, t};
        else if (pattern == NSUnderlinePatternDashDot) style.dash = {3 * t, t, t, t};
        else style.dash = {3 * t, t, t, t, t, t};
        CGPathElements line;
        line.moveTo({x, userY(centre)});
        line.lineTo({x + width, userY(centre)});
        m_port->saveGState();
        m_port->clearShadow();
        m_port->setStrokeColor(color->rgba());
        m_port->strokePath(line, style);
        m_port->restoreGState();
    }

    void decorate(const Style& s, CGFloat x, CGFloat width, CGFloat baseline)
    {
        // The low byte holds the style (single, thick or double) and the next byte the pattern.
        // The thickness is never below 0.5; thick doubles it, and double adds a second rule 2t
        // further down.
        CGFloat t = std::max(s.font->underlineThickness(), 0.5);
        if (s.underline & 0xff) {
            CGFloat centre = baseline - s.font->underlinePosition();
            auto color = s.underlineColor ? s.underlineColor : s.color;
            NSInteger pattern = s.underline & 0xff00;
            CGFloat thickness = (s.underline & 0xff) == NSUnderlineStyleThick ? 2 * t : t;
            rule(x, width, centre, thickness, pattern, color);
            if ((s.underline & 0xff) == NSUnderlineStyleDouble) rule(x, width, centre + 2 * t, t, pattern, color);
        }
        if (s.strike & 0xff) {
            // A strikethrough is centred half the x-height above the baseline.
            CGFloat centre = baseline - s.font->xHeight() / 2;
            NSInteger pattern = s.strike & 0xff00;
            CGFloat thickness = (s.strike & 0xff) == NSUnderlineStyleThick ? 2 * t : t;
            rule(x, width, centre, thickness, pattern, s.strikeColor ? s.strikeColor : s.color);
            if ((s.strike & 0xff) == NSUnderlineStyleDouble)
                rule(x, width, centre + 2 * t, t, pattern, s.strikeColor ? s.strikeColor : s.color);
        }
    }

    CGContext* m_port;
    NSRect m_box;
    bool m_yUp;
    bool m_baselineOverride = false;
    CGFloat m_baseline = 0;
};

// Without a current context this yields null, and the drawing functions then draw nothing.
CGContext* currentPort()
{
    auto context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}

Ref<NSAttributedString> attributed(const Ref<NSString>& text, const Ref<NSDictionary>& attributes)
{
    // A nil string becomes an empty one, which the callers then skip as empty.
    return NSAttributedString::initWithString(text ? text : NSString::string(), attributes);
}

}

namespace NSAttributedStringExt {

NSSize size(const Ref<NSAttributedString>& text)
{
    if (!text || text->length() == 0) return NSZeroSize;
    // Laid out without limits, so nothing wraps and each paragraph is one line.
    auto layout = layOut(text);
    return {layout->width, layout->height};
}

void drawAtPoint(const Ref<NSAttributedString>& text, NSPoint point)
{
    CGContext* port = currentPort();
    if (!port || !text || text->length() == 0) return;
    auto layout = layOut(text);
    // The box is exactly the layout's size at the point, so alignment shifts nothing.
    Painter(port, {point, {layout->width, layout->height}}).draw(*layout, 0);
}

void drawInRect(const Ref<NSAttributedString>& text, const NSRect& rect)
{
    CGContext* port = currentPort();
    if (!port || !text || text->length() == 0 || NSIsEmptyRect(rect)) return;
    // Wraps to the rect's width, clips to the rect, and skips lines that start below its height.
    auto layout = layOut(text, rect.size.width);
    port->saveGState();
    port->clipToRect(rect);
    Painter(port, rect).draw(*layout, rect.size.height);
    port->restoreGState();
}

NSRect boundingRectWithSize(const Ref<NSAttributedString>& text, NSSize size, NSStringDrawingOptions options)
{
    if (!text || text->length() == 0) return NSZeroRect;
    // A width of 0 means no wrapping.
    if (options & NSStringDrawingUsesLineFragmentOrigin) {
        auto layout = layOut(text, size.width, options & NSStringDrawingTruncatesLastVisibleLine, size.height);
        return {NSZeroPoint, {layout->width, layout->height}};
    }
    // Without the option, only the first line is measured, relative to its baseline. For example,
    // ascent 12 and descent -3 give y -3 and height 15. A non-empty text always has a first line.
    const Line& first = layOut(text)->lines.front();
    return NSMakeRect(0, first.descent, first.width, first.ascent - first.descent);
}

void drawWithRect(const Ref<NSAttributedString>& text, const NSRect& rect, NSStringDrawingOptions options)
{
    CGContext* port = currentPort();
    if (!port || !text || text->length() == 0) return;
    if (options & NSStringDrawingUsesLineFragmentOrigin) {
        auto layout =
            layOut(text, rect.size.width, options & NSStringDrawingTruncatesLastVisibleLine, rect.size.height);
        Painter(port, rect).draw(*layout, rect.size.height);
        return;
    }
    auto layout = layOut(text);
    // Without the option, rect.origin.y is the first line's baseline, and only that line is drawn.
    Painter(port, rect).drawLineAtBaseline(*layout, layout->lines.front(), rect.origin.y);
}

uint64_t layoutsMade() { return madeLayouts.load(); }

}

namespace NSStringExt {

// Each function here wraps the string with its attributes and forwards it unchanged.
NSSize sizeWithAttributes(const Ref<NSString>& text, const Ref<NSDictionary>& attributes)
{
    return NSAttributedStringExt::size(attributed(text, attributes));
}

void drawAtPoint(const Ref<NSString>& text, NSPoint point, const Ref<NSDictionary>& attributes)
{
    NSAttributedStringExt::drawAtPoint(attributed(text, attributes), point);
}

void drawInRect(const Ref<NSString>& text, const NSRect& rect, const Ref<NSDictionary>& attributes)
{
    NSAttributedStringExt::drawInRect(attributed(text, attributes), rect);
}

NSRect boundingRectWithSize(const Ref<NSString>& text, NSSize size, NSStringDrawingOptions options,
                            const Ref<NSDictionary>& attributes)
{
    return NSAttributedStringExt::boundingRectWithSize(attributed(text, attributes), size, options);
}

void drawWithRect(const Ref<NSString>& text, const NSRect& rect, NSStringDrawingOptions options,
                  const Ref<NSDictionary>& attributes)
{
    NSAttributedStringExt::drawWithRect(attributed(text, attributes), rect, options);
}

}
