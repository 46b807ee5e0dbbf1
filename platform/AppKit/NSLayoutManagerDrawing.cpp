// Drawing laid-out text: backgrounds, glyphs, attachments, underlines and
// strike-throughs.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory_resource>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSLayoutManagerRecords.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextView.h"
#include "AppKit/TextCharacters.h"
#include "AppKit/TextFonts.h"
#include "Foundation/NSNumber.h"

using TextCharacters::isLineEnd;
using TextFonts::fontIn;

namespace {

// Gives 0 when there is no dictionary, the key is missing or its value is not an NSNumber. The
// decoration code treats 0 as "no underline" or "no strike-through".
NSInteger integerIn(const Ref<NSDictionary>& attributes, const Ref<NSString>& key)
{
    auto n = attributes ? dynamic_ref_cast<NSNumber>(attributes->objectForKey(key)) : nullptr;
    return n ? n->integerValue() : 0;
}

// Gives null when there is no current graphics context. fillRect and drawDecoration then draw
// nothing.
CGContext* currentPort()
{
    auto context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}

// The fill colour is set between a save and a restore, so the caller's fill colour survives. Empty
// rectangles are skipped before any state is touched.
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
    // Only the pattern bits are kept here. The low byte (single, thick, double) is read by the
    // callers, which pick the thickness and decide whether to draw a second line.
    NSInteger pattern = style & 0xff00;
    if (pattern == NSUnderlinePatternSolid) return fillRect(rect, color);
    CGContext* port = currentPort();
    if (!port || NSIsEmptyRect(rect)) return;
    // The rectangle's height is both the stroke width and the dash unit. For t = 2: dot gives {2,
    // 2} and dash gives {6, 2}. Dash-dot gives {6, 2, 2, 2}. Any other non-solid pattern gets the
    // six-entry {6, 2, 2, 2, 2, 2}.
    CGFloat t = rect.size.height;
    CGStrokeStyle stroke;
    stroke.lineWidth = t;
    if (pattern == NSUnderlinePatternDot) stroke.dash = {t, t};
    else if (pattern == NSUnderlinePatternDash) stroke.dash = {3 * t, t};
    else if (pattern == NSUnderlinePatternDashDot) stroke.dash = {3 * t, t, t, t};
    else stroke.dash = {3 * t, t, t, t, t, t};
    // The line runs along the rectangle's vertical middle, so a stroke of width t covers exactly
    // the rectangle's height.
    CGPathElements line;
    line.moveTo({NSMinX(rect), NSMidY(rect)});
    line.lineTo({NSMaxX(rect), NSMidY(rect)});
    port->saveGState();
    port->setStrokeColor(color->rgba());
    port->strokePath(line, stroke);
    port->restoreGState();
}

}

// Each rectangle is filled with the same colour. The character range is not used. Both the
// background runs and the selection in drawBackgroundForGlyphRange are painted through here.
void NSLayoutManager::fillBackgroundRectArray(const std::vector<NSRect>& rects, NSRange, const Ref<NSColor>& color)
{
    for (const NSRect& r : rects) fillRect(r, color);
}

// Each run of the background-colour attribute inside the range is filled in every container.
// Afterwards the first text view's selection is painted over them.
void NSLayoutManager::drawBackgroundForGlyphRange(NSRange range, NSPoint origin)
{
    auto storage = textStorage();
    if (!storage) return;
    // Moves each rectangle by the drawing origin. The container argument is not used.
    auto offset = [&](std::vector<NSRect> rects, const Ref<NSTextContainer>&) {
        for (NSRect& r : rects) r.origin.x += origin.x, r.origin.y += origin.y;
        return rects;
    };
    // Clamped so that a range reaching past the last glyph stops at the glyph count.
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), numberOfGlyphs());
    for (NSUInteger i = range.location; i < end;) {
        NSRange run;
        // The glyph index i is used as a character index into the storage. The attribute's
        // effective run comes back in run.
        auto color = dynamic_ref_cast<NSColor>(storage->attributeAtIndex(NSBackgroundColorAttributeName, i, &run));
        // The run can start before i or end after end, so it is clipped to what is left to draw.
        NSRange part = NSIntersectionRange(run, NSMakeRange(i, end - i));
        if (color)
            for (size_t c = 0; c < m_containers.size(); ++c)
                fillBackgroundRectArray(
                    offset(rectArrayForCharacterRange(part, part, m_containers[c]), m_containers[c]), part, color);
        // If the clipped part does not move past i, i steps by one so the loop always moves
        // forward.
        i = NSMaxRange(part) > i ? NSMaxRange(part) : i + 1;
    }
    // The selection of the text view that shows the text.
    auto view = firstTextView();
    if (!view) return;
    // Only the part of the selection inside the drawn range is painted.
    NSRange selected = NSIntersectionRange(view->selectedRange(), NSMakeRange(range.location, end - range.location));
    if (selected.length == 0) return;
    // Only containers shown by that same view get the selection highlight.
    for (const auto& c : m_containers)
        if (c->textView() == view)
            fillBackgroundRectArray(offset(rectArrayForCharacterRange(selected, selected, c), c), selected,
                                    NSColor::selectedTextBackgroundColor());
}

// The foreground colour comes from the attributes, else black. The transform argument is ignored.
// A null context or zero glyphs draws nothing.
void NSLayoutManager::showCGGlyphs(const NSGlyph* glyphs, const NSPoint* positions, NSUInteger count,
                                   const Ref<NSFont>& font, const CGAffineTransform&,
                                   const Ref<NSDictionary>& attributes, CGContext* context)
{
    if (!context || count == 0) return;
    auto color =
        attributes ? dynamic_ref_cast<NSColor>(attributes->objectForKey(NSForegroundColorAttributeName)) : nullptr;
    // Being static, black is looked up once and reused on every later call.
    static const CGRGBA black = NSColor::blackColor()->rgba();
    // Only the fill changes, so only the fill is put back: text drawn a glyph
    // at a time would otherwise save the whole state for every glyph.
    CGPaint fill = context->gstate().fill;
    context->setFillColor(color ? color->rgba() : black);
    context->showGlyphs(font->cgFont(), font->pointSize(), {glyphs, count}, {positions, count}, {});
    context->setFillPaint(fill);
}

// A null cell is skipped. The cell is drawn in the first text view, with the character index
// passed on to it.
void NSLayoutManager::showAttachmentCell(const Ref<NSTextAttachmentCell>& cell, const NSRect& rect,
                                         NSUInteger characterIndex)
{
    if (cell) cell->drawWithFrame(rect, firstTextView(), characterIndex);
}

// The range is cut into runs. Each run's visible glyphs are gathered and shown in one showCGGlyphs
// call, with attachment cells drawn on their own. Underlines and strike-throughs are drawn per run
// afterwards.
void NSLayoutManager::drawGlyphsForGlyphRange(NSRange range, NSPoint origin)
{
    auto storage = textStorage();
    // Without a context the hooks still run: a subclass may collect glyphs
    // or outlines instead of painting.
    CGContext* port = currentPort();
    if (!storage) return;
    // Read below with glyph indices as character indices, to find trailing line breaks.
    const UTF16Pieces text = storage->utf16Pieces();
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), numberOfGlyphs());
    // Text drawn a glyph at a time (along a path) calls this for every glyph:
    // short runs are gathered on the stack.
    std::array<std::byte, 2048> nearby;
    // Once the 2048 bytes are used up, allocations go to the default upstream resource. clear()
    // keeps capacity, so later runs reuse the space already taken.
    std::pmr::monotonic_buffer_resource arena(nearby.data(), nearby.size());
    std::pmr::vector<NSGlyph> glyphs(&arena);
    std::pmr::vector<NSPoint> positions(&arena);
    NSUInteger i = range.location;
    while (i < end) {
        // Glyphs outside every line fragment are skipped one at a time.
        auto f = fragmentOfGlyph(i);
        if (!f) {
            ++i;
            continue;
        }
        // A run: equal attributes, one direction, one line fragment.
        NSRange attributesRun;
        Ref<NSDictionary> attributes = storage->attributesAtIndex(i, &attributesRun);
        // A run ends at the first of three bounds: the end of the drawn range, the end of the
        // attribute run, or the end of the fragment.
        NSUInteger runEnd = std::min({end, NSMaxRange(attributesRun), NSMaxRange(f->glyphs)});
        // An odd bidi level means right-to-left. With levels 0, 0, 1 starting at i, the run covers
        // the first two glyphs and the third begins the next run.
        bool rtl = intAttribute(NSGlyphAttributeBidiLevel, i) & 1;
        NSUInteger j = i + 1;
        while (j < runEnd && ((intAttribute(NSGlyphAttributeBidiLevel, j) & 1) == rtl)) ++j;
        NSRange run = NSMakeRange(i, j - i);

        Ref<NSFont> font = fontIn(attributes);
        glyphs.clear();
        positions.clear();
        for (NSUInteger k = run.location; k < NSMaxRange(run); ++k) {
            const Glyph glyph = glyphAt(k);
            // The point where the glyph is drawn is the drawing origin plus the fragment's origin
            // plus the glyph's location within the fragment.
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
                // The attachment has already been drawn by its cell, so it is not added to the
                // glyph list.
                continue;
            }
            // Null and control glyphs have nothing to paint.
            if (glyph.glyph == NSNullGlyph || glyph.glyph == NSControlGlyph) continue;
            glyphs.push_back(glyph.glyph);
            positions.push_back(at);
        }
        // port may be null; showCGGlyphs then returns without drawing.
        if (!glyphs.empty())
            showCGGlyphs(glyphs.data(), positions.data(), glyphs.size(), font, CGAffineTransformIdentity, attributes,
                         port);

        // Decorations cover the run without the line's break.
        NSRange decorated = run;
        while (decorated.length > 0 && isLineEnd(text[NSMaxRange(decorated) - 1])) --decorated.length;
        // Trailing line-end characters are trimmed, so a run of "ab\n" is decorated over two
        // glyphs. A run holding only breaks gets no decoration.
        if (decorated.length > 0) {
            if (NSInteger u = integerIn(attributes, NSUnderlineStyleAttributeName))
                drawUnderlineForGlyphRange(decorated, u, f->baselineOffset, f->rect, f->glyphs, origin);
            if (NSInteger s = integerIn(attributes, NSStrikethroughStyleAttributeName))
                drawStrikethroughForGlyphRange(decorated, s, f->baselineOffset, f->rect, f->glyphs, origin);
        }
        // Drawing continues at the first glyph after this run.
        i = j;
    }
}

// The horizontal extent comes from glyphSpan. The baseline is taken from the first glyph's y in
// its fragment. The thickness is at least 0.5, doubled for thick. With thickness 1, thick,
// position -2 and baseline 20: height 2, centre 22, and the rectangle starts at y 21.
NSRect NSLayoutManager::underlineRectForGlyphRange(NSRange glyphRange, NSInteger underlineType,
                                                   const NSRect& lineFragmentRect, NSPoint containerOrigin)
{
    if (glyphRange.length == 0 || glyphRange.location >= numberOfGlyphs()) return NSZeroRect;
    Ref<NSFont> font = fontForGlyphAtIndex(glyphRange.location);
    auto [lo, hi] = glyphSpan(glyphRange);
    CGFloat baseline = containerOrigin.y + lineFragmentRect.origin.y + glyphAt(glyphRange.location).location.y;
    CGFloat thickness =
        std::max(font->underlineThickness(), 0.5) * ((underlineType & 0xff) == NSUnderlineStyleThick ? 2 : 1);
    CGFloat centre = baseline - font->underlinePosition();
    return NSMakeRect(containerOrigin.x + lo, centre - thickness / 2, hi - lo, thickness);
}

NSRect NSLayoutManager::strikethroughRectForGlyphRange(NSRange glyphRange, NSInteger strikethroughType,
                                                       const NSRect& lineFragmentRect, NSPoint containerOrigin)
{
    // The underline rectangle supplies the horizontal extent and thickness, and only y is moved.
    // With baseline 20, x-height 10 and height 1, y = 20 - 5 - 0.5 = 14.5, so the line is centred
    // half an x-height above the baseline.
    NSRect r = underlineRectForGlyphRange(glyphRange, strikethroughType, lineFragmentRect, containerOrigin);
    if (NSIsEmptyRect(r)) return r;
    Ref<NSFont> font = fontForGlyphAtIndex(glyphRange.location);
    CGFloat baseline = containerOrigin.y + lineFragmentRect.origin.y + glyphAt(glyphRange.location).location.y;
    r.origin.y = baseline - font->xHeight() / 2 - r.size.height / 2;
    return r;
}

// The colour is the underline colour, else the foreground colour, else black, all read at the
// range's first character. A double style adds a second line two thicknesses lower: with y 21 and
// height 1, it starts at y 23, leaving a one-thickness gap.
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

// Uses the same colour fallback and doubling as the underline, but starts from the strike-through
// colour and the strike-through rectangle.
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
