/*
 * Fits an attributed string onto a single line inside a rectangle, using one shared text storage,
 * layout manager and container, and deciding how many glyphs fit and whether an ellipsis follows.
 * oneLineDrawing loads the string into the shared storage and returns the glyph range, origins and
 * width. drawInRectangle then draws from that same shared layout manager, so nothing may reload
 * the storage between the two calls. The file also compares strings, searches attribute runs,
 * builds font names and, at load time, routes the string utilities' drawing through
 * drawInRectangle.
 */
#include "AppKitExtensions/NSAttributedString+ZAKNSAttributedStringExtension.h"

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFontManager.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextContainer.h"
#include "AppKit/NSTextStorage.h"
#include "Foundation/NSCharacterSet.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

namespace {

struct OneLineSystem {
    Ref<NSTextStorage> storage;
    Ref<NSLayoutManager> manager;
    Ref<NSTextContainer> container;
};

// Made on first use and kept for the life of the process.
OneLineSystem& oneLineSystem()
{
    static OneLineSystem system = [] {
        OneLineSystem s;
        s.storage = NSObject::make<NSTextStorage>();
        s.manager = NSObject::make<NSLayoutManager>();
        // The huge size keeps the container from limiting the line's width. Zero padding makes
        // glyph x positions start at 0, which the width arithmetic in oneLineDrawing depends on.
        s.container = NSTextContainer::initWithContainerSize(NSMakeSize(10000000, 10000000));
        s.container->setLineFragmentPadding(0);
        s.manager->addTextContainer(s.container);
        s.storage->addLayoutManager(s.manager);
        return s;
    }();
    return system;
}

Ref<NSDictionary> ellipsisAttributes(const Ref<NSAttributedString>& string, NSRange lineCharacters)
{
    // The ellipsis takes the attributes of the last character on the first line. An empty range
    // falls back to index 0.
    NSUInteger index = lineCharacters.length > 0 ? NSMaxRange(lineCharacters) - 1 : 0;
    return string->attributesAtIndex(index, nullptr);
}

}

namespace NSAttributedStringAppKitExt {

Ref<NSLayoutManager> oneLineLayoutManager() { return oneLineSystem().manager; }

ZAKOneLineDrawing oneLineDrawing(const Ref<NSAttributedString>& string, const NSRect& rectangle, NSUInteger alignment,
                                 bool verticallyCentered)
{
    ZAKOneLineDrawing drawing;
    // A null or empty string gives the default drawing, whose zero-length glyph range makes
    // drawInRectangle draw nothing.
    if (!string || string->length() == 0) return drawing;
    OneLineSystem& system = oneLineSystem();
    // This overwrites whatever the previous call laid out, since all callers share one storage.
    system.storage->setAttributedString(string);
    Ref<NSLayoutManager> manager = system.manager;
    if (manager->numberOfGlyphs() == 0) return drawing;

    NSRange line{0, 0};
    // Only the first line fragment is measured, and line receives its glyph range.
    NSRect used = manager->lineFragmentUsedRectForGlyphAtIndex(0, &line);
    CGFloat width = used.size.width;
    CGFloat halfHeight = used.size.height * 0.5;
    NSUInteger g = line.location;
    NSUInteger n = line.length;
    NSRange characters = manager->characterRangeForGlyphRange(line, nullptr);
    const CGFloat available = rectangle.size.width;

    CGFloat textWidth = width;
    // Truncation happens when the first line is wider than the rectangle, or when the string
    // continues past the first line (for example after a line break).
    if (width > available || NSMaxRange(characters) < string->length()) {
        drawing.rightToLeft = manager->intAttribute(NSGlyphAttributeBidiLevel, manager->numberOfGlyphs() - 1) != 0;
        Ref<NSDictionary> attributes = ellipsisAttributes(string, characters);
        CGFloat e =
            NSStringExt::sizeWithAttributes(NSStringFoundationExt::horizontalEllipsisString(), attributes).width;
        drawing.ellipsis = true;
        // Example: width 80, ellipsis 10, available 100. All glyphs stay and the ellipsis follows,
        // giving textWidth 90.
        if (width <= available && width + e <= available) {
            textWidth = width + e;
        } else {
            // Example (left to right): available 100, ellipsis 10, so the cut is at x 90. If glyph
            // 12 lies there, 12 glyphs are kept and textWidth is that glyph's x plus 10.
            // Right-to-left text is measured from the left edge instead.
            CGFloat cutX = drawing.rightToLeft ? e : available - e;
            NSUInteger cut = manager->glyphIndexForPoint(NSMakePoint(cutX, halfHeight), system.container);
            if (cut == 0) {
                // Not even one glyph fits beside the ellipsis: glyphs only.
                cut = manager->glyphIndexForPoint(NSMakePoint(drawing.rightToLeft ? 0 : available, halfHeight),
                                                  system.container);
                drawing.ellipsis = false;
            }
            n = cut;
            CGFloat x = manager->locationForGlyphAtIndex(cut + g).x;
            textWidth = (drawing.rightToLeft ? available - x : x) + (drawing.ellipsis ? e : 0);
        }
    }
    // Nothing fits, so an empty drawing is returned rather than an ellipsis on its own.
    if (n == 0) return ZAKOneLineDrawing{};

    CGFloat x = rectangle.origin.x;
    // Alignment 1 puts the text at the right edge and 2 centres it; any other value keeps the left
    // edge. Example centred: origin 0, available 100, textWidth 90 gives x 5.
    if (alignment == 1) x = rectangle.origin.x + available - textWidth;
    else if (alignment == 2) x = rectangle.origin.x + available * 0.5 - textWidth * 0.5;
    CGFloat y = verticallyCentered ? rectangle.origin.y + rectangle.size.height * 0.5 - halfHeight : rectangle.origin.y;

    drawing.glyphs = NSMakeRange(g, n);
    drawing.origin = NSMakePoint(x, y);
    drawing.textWidth = textWidth;
    if (drawing.ellipsis) {
        // The attributes are the same as those used for e above, so this width equals the one
        // already included in textWidth.
        CGFloat e = NSStringExt::sizeWithAttributes(NSStringFoundationExt::horizontalEllipsisString(),
                                                    ellipsisAttributes(string, characters))
                        .width;
        // Right-to-left text puts the ellipsis at the left of the text; left-to-right text puts it
        // at the right end.
        drawing.ellipsisOrigin = drawing.rightToLeft ? NSMakePoint(x, y) : NSMakePoint(x + textWidth - e, y);
    }
    return drawing;
}

void drawInRectangle(const Ref<NSAttributedString>& string, const NSRect& rectangle, NSUInteger alignment,
                     bool verticallyCentered)
{
    ZAKOneLineDrawing drawing = oneLineDrawing(string, rectangle, alignment, verticallyCentered);
    if (drawing.glyphs.length == 0) return;
    oneLineSystem().manager->drawGlyphsForGlyphRange(drawing.glyphs, drawing.origin);
    if (!drawing.ellipsis) return;
    // This recovers the same first-line character range so the ellipsis is drawn with the
    // attributes oneLineDrawing measured.
    NSRange line{0, 0};
    oneLineSystem().manager->lineFragmentUsedRectForGlyphAtIndex(0, &line);
    NSRange characters = oneLineSystem().manager->characterRangeForGlyphRange(line, nullptr);
    NSStringExt::drawAtPoint(NSStringFoundationExt::horizontalEllipsisString(), drawing.ellipsisOrigin,
                             ellipsisAttributes(string, characters));
}

}

namespace NSAttributedStringAppKitExt {

NSComparisonResult caseInsensitiveCompare(const Ref<NSAttributedString>& a, const Ref<NSAttributedString>& b)
{
    // Only the plain characters are compared; attributes do not affect the order.
    return a->string()->caseInsensitiveCompare(b->string());
}

NSComparisonResult localizedCaseInsensitiveCompare(const Ref<NSAttributedString>& a, const Ref<NSAttributedString>& b)
{
    return a->string()->localizedCaseInsensitiveCompare(b->string());
}

Ref<NSString> humanReadableDescriptionForAttributes(const Ref<NSDictionary>& attributes)
{
    // A missing or non-font value gives an empty string. Otherwise the result reads like
    // "Helvetica, 12.00 pt".
    auto font = attributes ? dynamic_ref_cast<NSFont>(attributes->objectForKey(NSFontAttributeName)) : nullptr;
    if (!font) return ""_ns;
    return NSString::stringWithFormat("%@, %@", font->displayName(),
                                      NSString::stringWithFormat("%.2f pt", font->pointSize()));
}

}

namespace NSTextStorageAppKitExt {

// Walks attribute runs from start and returns the first run whose value is the very same object as
// value. Pointer identity is used, not equality. A null value never matches, and a miss gives
// {NSNotFound, 0}. With longest set, runs are coalesced across the whole string.
static NSRange findRun(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, const Id& value, uint32_t start,
                       bool longest)
{
    NSUInteger index = start;
    const NSRange whole = NSMakeRange(0, storage->length());
    while (index < storage->length()) {
        NSRange run{0, 0};
        Id found = longest ? storage->attributeAtIndexLongestEffectiveRange(name, index, &run, whole)
                           : storage->attributeAtIndex(name, index, &run);
        if (found && value && found.get() == value.get()) return run;
        // A zero-length run would make no progress, so the search stops.
        if (run.length == 0) break;
        index = NSMaxRange(run);
    }
    return NSMakeRange(NSNotFound, 0);
}

NSRange longestRangeForAttribute(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, const Id& value,
                                 uint32_t start)
{
    return findRun(storage, name, value, start, true);
}

NSRange rangeForAttribute(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, const Id& value, uint32_t start)
{
    return findRun(storage, name, value, start, false);
}

// Returns the first run inside range that has any value for name, clipped to range.
NSRange rangeForAttribute(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, NSRange range)
{
    // The end is clamped so that a range past the text reads no further than the text.
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), storage->length());
    for (NSUInteger index = range.location; index < end;) {
        NSRange run{0, 0};
        Id found = storage->attributeAtIndex(name, index, &run);
        if (found) {
            NSRange cut = NSIntersectionRange(run, range);
            return cut.length > 0 ? cut : NSMakeRange(NSNotFound, 0);
        }
        if (run.length == 0) break;
        index = NSMaxRange(run);
    }
    return NSMakeRange(NSNotFound, 0);
}

}

namespace NSFontAppKitExt {

Ref<NSString> fullDisplayName(const Ref<NSFont>& font)
{
    Ref<NSString> style = ""_ns;
    Ref<NSArray> members = NSFontManager::sharedFontManager()->availableMembersOfFontFamily(font->familyName());
    // Each member entry needs a font name at index 0 and a style at index 1. The last entry
    // matching this font's name supplies the style.
    for (NSUInteger i = 0; members && i < members->count(); ++i) {
        auto member = dynamic_ref_cast<NSArray>(members->objectAtIndex(i));
        if (!member || member->count() < 2) continue;
        auto name = dynamic_ref_cast<NSString>(member->objectAtIndex(0));
        if (name && name->isEqualToString(font->fontName()))
            style = dynamic_ref_cast<NSString>(member->objectAtIndex(1));
    }
    // Trimming removes the trailing space left when no style was found.
    return NSString::stringWithFormat("%@ %@", font->familyName(), style ? style : ""_ns)
        ->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet());
}

Ref<NSString> localizedNameOfMostCompatibleStringEncoding(const Ref<NSFont>& font)
{
    return NSString::localizedNameOfStringEncoding(font->mostCompatibleStringEncoding());
}

}

namespace {
// The string utilities' draw functions draw through drawInRectangle from the
// moment this library is loaded.
const bool stringDrawingInstalled = [] {
    // The plain text and attributes are joined into an attributed string so the one-line layout
    // and ellipsis rules apply to them.
    NSStringFoundationExt::setDrawingFunction([](const Ref<NSString>& text, const Ref<NSDictionary>& attributes,
                                                 NSInteger alignment, bool verticallyCentered,
                                                 const NSRect& rectangle) {
        Ref<NSAttributedString> string = NSAttributedString::initWithString(text, attributes);
        NSAttributedStringAppKitExt::drawInRectangle(string, rectangle, static_cast<NSUInteger>(alignment),
                                                     verticallyCentered);
    });
    return true;
}();
}
