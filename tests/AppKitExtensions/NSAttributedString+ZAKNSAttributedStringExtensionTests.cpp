// One-line drawing in a rectangle: which glyphs are drawn, where, and whether
// an ellipsis follows, checked against the layout of the DejaVu fonts.
#include <gtest/gtest.h>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextStorage.h"
#include "AppKitExtensions/NSAttributedString+ZAKNSAttributedStringExtension.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

namespace {

// A single font attribute, DejaVu Sans at 12 points; every expected width below is measured with
// this same font, so the tests compare layout against its own metrics.
Ref<NSDictionary> dejaVu()
{
    return NSDictionary::dictionaryWithObjectForKey(NSFont::fontWithName("DejaVu Sans"_ns, 12), NSFontAttributeName);
}

Ref<NSAttributedString> text(const char* utf8)
{
    return NSAttributedString::initWithString(NSString::stringWithUTF8String(utf8), dejaVu());
}

// Advance of one UTF-16 code unit, found through its glyph.
CGFloat advance(const char16_t character)
{
    Ref<NSFont> font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    return font->advancementForGlyph(font->glyphForCharacter(character)).width;
}

// Measured with the same attributes as the drawn text, so it matches the width the drawing adds
// for the ellipsis.
CGFloat ellipsisWidth()
{
    return NSStringExt::sizeWithAttributes(NSStringFoundationExt::horizontalEllipsisString(), dejaVu()).width;
}

// Plain sum of advances; expectations built from it assume the layout adds no kerning between
// these letters.
CGFloat width(const std::u16string& characters)
{
    CGFloat sum = 0;
    for (char16_t c : characters) sum += advance(c);
    return sum;
}

}

TEST(OneLineDrawing, AStringThatFitsIsDrawnWholeWithoutEllipsis)
{
    // Alignment 0 puts the text at the left edge, 1 at the right and 2 in the middle. With the
    // 200-wide rectangle at x 10, the right origin is 210 - w and the centred one 110 - w / 2.
    struct Case {
        NSUInteger alignment;
        bool centred;
        CGFloat x, y;
    };
    const CGFloat w = width(u"Hello");
    // One layout manager shared with the drawing code; it reflects the last string laid out, so
    // query it only after the drawing call it should describe.
    Ref<NSLayoutManager> manager = NSAttributedStringAppKitExt::oneLineLayoutManager();
    for (const Case& c :
         {Case{0, false, 10, 20}, Case{1, false, 10 + 200 - w, 20}, Case{2, false, 10 + 100 - w / 2, 20}}) {
        auto drawing = NSAttributedStringAppKitExt::oneLineDrawing(text("Hello"), NSMakeRect(10, 20, 200, 40),
                                                                   c.alignment, c.centred);
        EXPECT_EQ(drawing.glyphs.location, 0u);
        EXPECT_EQ(drawing.glyphs.length, 5u);
        EXPECT_FALSE(drawing.ellipsis);
        EXPECT_NEAR(drawing.textWidth, w, 1e-6);
        EXPECT_NEAR(drawing.origin.x, c.x, 1e-6) << c.alignment;
        EXPECT_NEAR(drawing.origin.y, c.y, 1e-6);
    }
    // Vertically centred: the middle of the line on the middle of the rectangle.
    auto centred = NSAttributedStringAppKitExt::oneLineDrawing(text("Hello"), NSMakeRect(10, 20, 200, 40), 0, true);
    NSRect used = manager->lineFragmentUsedRectForGlyphAtIndex(0, nullptr);
    // Middle of the 40-high rectangle at y 20 is 40; subtracting half the line height puts the
    // line's centre there.
    EXPECT_NEAR(centred.origin.y, 20 + 20 - used.size.height / 2, 1e-6);
    // An empty string draws nothing.
    EXPECT_EQ(NSAttributedStringAppKitExt::oneLineDrawing(text(""), NSMakeRect(0, 0, 100, 20), 0, false).glyphs.length,
              0u);
}

TEST(OneLineDrawing, TheFirstOfTwoLinesIsFollowedByAnEllipsis)
{
    // Only the first line fragment is kept, and the newline makes the ellipsis follow it.
    auto drawing = NSAttributedStringAppKitExt::oneLineDrawing(text("Hi\nthere"), NSMakeRect(0, 0, 200, 20), 0, false);
    Ref<NSLayoutManager> manager = NSAttributedStringAppKitExt::oneLineLayoutManager();
    NSRange line{0, 0};
    NSRect used = manager->lineFragmentUsedRectForGlyphAtIndex(0, &line);
    EXPECT_EQ(drawing.glyphs.location, 0u);
    EXPECT_EQ(drawing.glyphs.length, line.length);
    // Fewer glyphs in the line than in the whole layout shows the second line was dropped.
    EXPECT_LT(line.length, manager->numberOfGlyphs());
    ASSERT_TRUE(drawing.ellipsis);
    EXPECT_NEAR(drawing.textWidth, used.size.width + ellipsisWidth(), 1e-6);
    // With the rectangle at x 0, the ellipsis starts right where the used part of the first line
    // ends.
    EXPECT_NEAR(drawing.ellipsisOrigin.x, used.size.width, 1e-6);
}

TEST(OneLineDrawing, ALongLineIsCutBeforeTheEllipsis)
{
    // Room for "abc" and the ellipsis, not for "abcd" and the ellipsis.
    const CGFloat room = width(u"abc") + ellipsisWidth() + advance(u'd') * 0.25;
    // The rectangle starts at x 5, so the ellipsis origin expected below is 5 plus the width of
    // "abc"; the spare quarter of d's advance is not enough for "abcd".
    auto drawing =
        NSAttributedStringAppKitExt::oneLineDrawing(text("abcdefghij"), NSMakeRect(5, 0, room, 20), 0, false);
    ASSERT_TRUE(drawing.ellipsis);
    EXPECT_EQ(drawing.glyphs.location, 0u);
    EXPECT_EQ(drawing.glyphs.length, 3u);
    EXPECT_NEAR(drawing.textWidth, width(u"abc") + ellipsisWidth(), 1e-6);
    EXPECT_NEAR(drawing.ellipsisOrigin.x, 5 + width(u"abc"), 1e-6);
}

TEST(OneLineDrawing, ARectangleNarrowerThanEllipsisAndFirstGlyphDrawsGlyphsOnly)
{
    // Half a W beyond the ellipsis leaves no room for even one W with the ellipsis, so the
    // ellipsis is dropped and glyphs are cut at the rectangle's right edge instead.
    const CGFloat room = ellipsisWidth() + advance(u'W') * 0.5;
    auto drawing = NSAttributedStringAppKitExt::oneLineDrawing(text("WWWWWW"), NSMakeRect(0, 0, room, 20), 0, false);
    Ref<NSLayoutManager> manager = NSAttributedStringAppKitExt::oneLineLayoutManager();
    // The glyph under the point at x `room` is the first one cut off, so its index is the count
    // drawn and its location the drawn width.
    NSUInteger atEdge = manager->glyphIndexForPoint(NSMakePoint(room, 5), manager->textContainers().front());
    EXPECT_FALSE(drawing.ellipsis);
    EXPECT_EQ(drawing.glyphs.location, 0u);
    EXPECT_EQ(drawing.glyphs.length, atEdge);
    EXPECT_GT(atEdge, 0u);
    EXPECT_NEAR(drawing.textWidth, manager->locationForGlyphAtIndex(atEdge).x, 1e-6);
}

TEST(OneLineDrawing, RightToLeftTextPutsTheEllipsisOnTheLeft)
{
    // Hebrew letters, far wider than the rectangle.
    auto drawing = NSAttributedStringAppKitExt::oneLineDrawing(
        text("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),
        NSMakeRect(30, 0, 60, 20), 0, false);
    Ref<NSLayoutManager> manager = NSAttributedStringAppKitExt::oneLineLayoutManager();
    // In right-to-left text the ellipsis takes the left edge, at the rectangle's x of 30, and the
    // kept glyphs begin after its width.
    EXPECT_TRUE(drawing.rightToLeft);
    ASSERT_TRUE(drawing.ellipsis);
    EXPECT_EQ(drawing.ellipsisOrigin.x, drawing.origin.x);
    EXPECT_EQ(drawing.origin.x, 30);
    ASSERT_GT(drawing.glyphs.length, 0u);
    EXPECT_LT(drawing.glyphs.length, manager->numberOfGlyphs());
    NSUInteger cut = manager->glyphIndexForPoint(NSMakePoint(ellipsisWidth(), 5), manager->textContainers().front());
    EXPECT_EQ(drawing.glyphs.length, cut);
    // Kept text runs from the cut glyph to the right edge at 60, plus the ellipsis in front of it.
    EXPECT_NEAR(drawing.textWidth, 60 - manager->locationForGlyphAtIndex(cut).x + ellipsisWidth(), 1e-6);
}

TEST(OneLineDrawing, TheStringUtilitiesDrawTheCutLineAndTheEllipsis)
{
    // A 400 by 100 recording context captures each glyph drawn; saving and restoring the graphics
    // state puts the previous current context back afterwards.
    auto recording = CGRecordingContext::create({400, 100});
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(recording, true));
    // The same room as in the cut test, so the drawing utility should draw "abc" and then one more
    // glyph.
    const CGFloat room = width(u"abc") + ellipsisWidth() + advance(u'd') * 0.25;
    NSStringFoundationExt::drawWithFontAttributes("abcdefghij"_ns, dejaVu(), 0, NSMakeRect(0, 0, room, 20));
    NSGraphicsContext::restoreGraphicsState();
    Ref<NSFont> font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    std::vector<NSGlyph> drawn;
    // Glyphs from all recorded glyph operations are joined, whatever runs the drawing was split
    // into.
    for (const auto& op : recording->operations())
        if (op.kind == CGRecordedOperation::Kind::Glyphs) drawn.insert(drawn.end(), op.glyphs.begin(), op.glyphs.end());
    std::vector<NSGlyph> expected = {font->glyphForCharacter('a'), font->glyphForCharacter('b'),
                                     font->glyphForCharacter('c'), font->glyphForCharacter(0x2026)};
    EXPECT_EQ(drawn, expected);
}

TEST(TextStorageRanges, RunsAreFoundByIdentityAndCutToTheRange)
{
    auto storage = NSObject::make<NSTextStorage>();
    // Attribute K is added below on range 3..6, the "bbb".
    storage->replaceCharactersInRange(NSMakeRange(0, 0), "aaabbbccc"_ns);
    Ref<NSString> value = NSString::stringWithUTF8String(std::string("tag"));
    // Equal in content to `value` but a separate object, so only an identity match finds `value`.
    Ref<NSString> equal = NSString::stringWithUTF8String(std::string("tag"));
    storage->addAttribute("K"_ns, value, NSMakeRange(3, 3));
    struct Case {
        NSRange got, expected;
    } cases[] = {
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, value, 0), {3, 3}},
        {NSTextStorageAppKitExt::longestRangeForAttribute(storage, "K"_ns, value, 0), {3, 3}},
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, equal, 0), {NSNotFound, 0}},  // equal, not the same
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, value, 6), {NSNotFound, 0}},
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, NSMakeRange(1, 3)), {3, 1}},
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, NSMakeRange(4, 5)), {4, 2}},
        {NSTextStorageAppKitExt::rangeForAttribute(storage, "K"_ns, NSMakeRange(6, 3)), {NSNotFound, 0}},
    };
    // Range forms clip the run 3..6 to the range asked for: 1..4 leaves {3,1}, 4..9 leaves {4,2},
    // and 6..9 misses it. Searching from index 6 also misses, since the run ends at 6.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].got.location, cases[i].expected.location) << i;
        EXPECT_EQ(cases[i].got.length, cases[i].expected.length) << i;
    }
}

TEST(AttributeDescriptions, FontDescriptionsAndComparisons)
{
    // No attributes give an empty description.
    EXPECT_EQ(
        NSAttributedStringAppKitExt::humanReadableDescriptionForAttributes(NSDictionary::dictionary())->UTF8String(),
        "");
    Ref<NSFont> font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    // The font is described by its display name and its size with two decimals.
    EXPECT_EQ(NSAttributedStringAppKitExt::humanReadableDescriptionForAttributes(dejaVu())->UTF8String(),
              font->displayName()->UTF8String() + ", 12.00 pt");
    EXPECT_EQ(NSFontAppKitExt::fullDisplayName(font)->UTF8String(), "DejaVu Sans Book");
    EXPECT_EQ(NSFontAppKitExt::localizedNameOfMostCompatibleStringEncoding(font)->UTF8String(),
              "Western (Mac OS Roman)");
    EXPECT_EQ(NSAttributedStringAppKitExt::caseInsensitiveCompare(text("abc"), text("ABC")), NSOrderedSame);
    EXPECT_EQ(NSAttributedStringAppKitExt::localizedCaseInsensitiveCompare(text("abc"), text("ABD")),
              NSOrderedAscending);
}
