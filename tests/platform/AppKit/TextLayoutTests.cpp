// The layout engine: glyphs, line breaking, locations, bidi, hit testing,
// drawing hooks, outlines, attachments and edits of the storage.
#include <gtest/gtest.h>

#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextAttachment.h"
#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"

namespace {

// Makes a recording or image context the current graphics context for one scope. The state is
// saved first and restored by the destructor, so each drawing block below is wrapped in braces:
// its operations are complete, and the previous context is back in place, before the recording is
// inspected.
struct Current {
    explicit Current(const Ref<CGContext>& port)
    {
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, true));
    }
    ~Current() { NSGraphicsContext::restoreGraphicsState(); }
};

// The 12-point face that every default attribute set uses; expected metrics such as ascender,
// descender, advances and underline position are read from this same font so they match what the
// layout used.
Ref<NSFont> dejaVu() { return NSFont::fontWithName("DejaVu Sans"_ns, 12); }

// Builds an immutable attribute dictionary holding the 12-point font plus the given entries; an
// extra entry keyed by NSFontAttributeName is set after the default font and so takes its place.
Ref<NSDictionary> attributes(std::initializer_list<NSDictionary::Entry> extra = {})
{
    auto d = NSMutableDictionary::dictionaryWithDictionary(
        NSDictionary::dictionaryWithObjectForKey(dejaVu(), NSFontAttributeName));
    for (const auto& e : extra) d->setObject(e.second, e.first);
    return static_ref_cast<NSDictionary>(d->copy());
}

// A storage with one layout manager and one container.
struct Text {
    Ref<NSTextStorage> storage;
    Ref<NSLayoutManager> manager;
    Ref<NSTextContainer> container;

    // By default the container is 1e6 points wide and tall, so text neither wraps nor runs out of
    // room unless a width is passed. The padding defaults to 5 points, which is why many expected
    // x positions start at 5. A layout manager may be passed in so a subclass can record its
    // hooks.
    explicit Text(const std::u16string& text, CGFloat width = 1e6, CGFloat padding = 5,
                  const Ref<NSDictionary>& attrs = attributes(), Ref<NSLayoutManager> lm = nullptr)
    {
        storage = NSTextStorage::initWithString(NSString::stringWithUTF16(text), attrs);
        // Uses the supplied manager when there is one, otherwise a plain NSLayoutManager.
        manager = lm ? lm : NSObject::make<NSLayoutManager>();
        container = NSTextContainer::initWithContainerSize({width, 1e6});
        container->setLineFragmentPadding(padding);
        manager->addTextContainer(container);
        storage->addLayoutManager(manager);
    }

    // Collects the first glyph index of each line fragment by asking for the fragment of glyph i
    // and jumping to the end of its range; with no glyphs the vector is empty. Glyph and character
    // indexes coincide here, so the results also serve as character indexes.
    std::vector<NSUInteger> lineStarts() const
    {
        std::vector<NSUInteger> starts;
        for (NSUInteger i = 0; i < manager->numberOfGlyphs();) {
            NSRange line;
            manager->lineFragmentRectForGlyphAtIndex(i, &line);
            starts.push_back(line.location);
            i = NSMaxRange(line);
        }
        return starts;
    }
    // Sums the advances the manager reports, kern and justification included, for glyphs in [from,
    // to); returns 0 when from >= to.
    CGFloat advances(NSUInteger from, NSUInteger to) const
    {
        CGFloat w = 0;
        for (NSUInteger i = from; i < to; ++i) w += manager->advanceForGlyphAtIndex(i);
        return w;
    }
};

}

TEST(TextLayout, GlyphIndexEqualsCharacterIndex)
{
    // "fi", a surrogate pair (U+1D538) and e + combining acute, then "x".
    Text t(u"fi\U0001D538e\u0301x");
    auto font = dejaVu();
    // The glyph count equals the UTF-16 length, 7: f, i, two surrogate units, e, the combining
    // mark and x. Each code unit keeps a glyph slot, so indexes in the two spaces match.
    ASSERT_EQ(t.manager->numberOfGlyphs(), 7u);
    EXPECT_EQ(t.manager->glyphAtIndex(0), font->glyphForCharacter('f'));  // no ligature
    EXPECT_EQ(t.manager->glyphAtIndex(1), font->glyphForCharacter('i'));
    EXPECT_EQ(t.manager->glyphAtIndex(2), font->glyphForCharacter(0x1D538));
    EXPECT_NE(t.manager->glyphAtIndex(2), NSNullGlyph);
    EXPECT_EQ(t.manager->glyphAtIndex(3), NSNullGlyph);  // trailing surrogate
    EXPECT_NE(t.manager->glyphAtIndex(4), NSNullGlyph);
    EXPECT_EQ(t.manager->glyphAtIndex(5), NSNullGlyph);  // mark merged into its base
    EXPECT_EQ(t.manager->glyphAtIndex(6), font->glyphForCharacter('x'));
    NSRange actual;
    // Characters 2..5 (the surrogate pair, e and its mark) map to the same glyph range, and the
    // actual range is reported unchanged, because null glyphs still own their slots.
    EXPECT_EQ(t.manager->glyphRangeForCharacterRange(NSMakeRange(2, 4), &actual), NSMakeRange(2, 4));
    EXPECT_EQ(actual, NSMakeRange(2, 4));
    EXPECT_EQ(t.manager->characterRangeForGlyphRange(NSMakeRange(5, 2), nullptr), NSMakeRange(5, 2));
    // Null glyphs take no room: "x" follows "é" by its advance.
    EXPECT_DOUBLE_EQ(t.manager->locationForGlyphAtIndex(6).x,
                     t.manager->locationForGlyphAtIndex(4).x + t.manager->advanceForGlyphAtIndex(4));
    // Index 7 is one past the last glyph and must raise an NSException rather than return a value.
    EXPECT_THROW(t.manager->glyphAtIndex(7), NSException);
}

TEST(TextLayout, LinesWrapWhereICUAllowsAndNowhereElse)
{
    // Each case gives a text, how many leading characters the first line must hold, and the
    // expected first character index of every line.
    struct Case {
        const char16_t* text;
        NSUInteger fits;  // the container is as wide as this many leading characters, plus a little
        std::vector<NSUInteger> starts;
    } cases[] = {
        {u"hello world", 9, {0, 6}},        // at the space
        {u"state-of-the-art", 11, {0, 9}},  // after a hyphen
        {u"x 12.50 y", 6, {0, 2, 8}},       // never inside a number
        {u"a\u00A0b c", 3, {0, 4}},         // never at a no-break space
        {u"abcdefghij", 4, {0, 4, 8}},      // a word longer than the line: between characters
        {u"one\ntwo three", 100, {0, 4}},   // a paragraph break always
        {u"one\u2028two", 100, {0, 4}},     // a line separator always
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        Text probe(text);
        // The probe measures advances in the default wide container. The real container is then
        // exactly as wide as the first fits characters plus 0.01, with zero padding so that the
        // whole width holds glyphs. For "hello world" with fits 9, "hello wor" fits but "world"
        // does not, so the second line starts at 6, after the space.
        CGFloat width = probe.advances(0, c.fits) + 0.01;
        Text t(text, width, 0);
        // A failing case is reported with its text converted to UTF-8.
        EXPECT_EQ(t.lineStarts(), c.starts) << NSString::stringWithUTF16(text)->UTF8String();
    }
}

// Shaping reuses its buffer: a text shapes alike whatever was shaped before
// it on the thread, right-to-left texts and texts too long to keep included.
TEST(TextLayout, ATextShapesAlikeWhateverWasShapedBefore)
{
    auto font = dejaVu()->cgFont();
    // Two shapings match when they have the same length and equal glyph and advance at every
    // position; no other field of CGShapedGlyph is compared.
    auto same = [](const std::vector<CGShapedGlyph>& a, const std::vector<CGShapedGlyph>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].glyph != b[i].glyph || a[i].advance != b[i].advance) return false;
        return true;
    };
    const std::u16string latin = u"AVAWay To office", hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    // Appends a 23-unit phrase of mixed Latin and Hebrew until the text is over 70000 UTF-16 units
    // long.
    std::u16string longText;
    while (longText.size() <= 70000) longText += u"Lorem ipsum \u05E9\u05DC\u05D5\u05DD dolor ";
    // Reference shapings are taken at 12 points before anything else is shaped.
    const auto latinFirst = font->shape(latin, 12), hebrewFirst = font->shape(hebrew, 12);
    const auto longFirst = font->shape(longText, 12);
    const std::u16string* befores[] = {&hebrew, &longText, &latin};
    // Each text in turn is shaped at 30 points just before latin, and again just before hebrew, so
    // every comparison follows a different earlier shaping, the long one included. The long text
    // itself is compared last, after all the others.
    for (const std::u16string* before : befores) {
        font->shape(*before, 30);
        EXPECT_TRUE(same(font->shape(latin, 12), latinFirst));
        font->shape(*before, 30);
        EXPECT_TRUE(same(font->shape(hebrew, 12), hebrewFirst));
    }
    EXPECT_TRUE(same(font->shape(longText, 12), longFirst));
}

TEST(TextLayout, GlyphLocationsAdvanceByShapedAdvances)
{
    auto font = dejaVu();
    std::u16string text = u"AVAWay To";
    auto shaped = font->cgFont()->shape(text, 12);
    // Runs once without kern and once with 2.5 points added after every glyph.
    for (CGFloat kern : {0.0, 2.5}) {
        Text t(text, 1e6, 5, attributes({{NSKernAttributeName, NSNumber::numberWithDouble(kern)}}));
        // The first glyph sits at the padding, 5.
        EXPECT_DOUBLE_EQ(t.manager->locationForGlyphAtIndex(0).x, 5);  // the padding
        for (NSUInteger i = 0; i + 1 < text.size(); ++i) {
            NSPoint a = t.manager->locationForGlyphAtIndex(i), b = t.manager->locationForGlyphAtIndex(i + 1);
            // Consecutive x positions differ by exactly the shaped advance plus the kern, so with
            // kern 2.5 an advance of 8 gives a step of 10.5.
            EXPECT_NEAR(b.x - a.x, shaped[i].advance + kern, 1e-9) << i;
            EXPECT_DOUBLE_EQ(a.y, font->ascender());  // the baseline, from the fragment's top
        }
        // Kerning is off: "AV" keeps the nominal advance of "A".
        EXPECT_DOUBLE_EQ(shaped[0].advance, font->advancementForGlyph(font->glyphForCharacter('A')).width);
        NSRect line = t.manager->lineFragmentRectForGlyphAtIndex(0, nullptr);
        // The fragment height is ascender plus the negated descender plus leading.
        EXPECT_DOUBLE_EQ(line.size.height, font->ascender() - font->descender() + font->leading());
        // Measured up from the fragment's bottom, the baseline lies above both the descent and the
        // leading, so the leading sits under the text.
        EXPECT_DOUBLE_EQ(t.manager->baselineOffsetForGlyphAtIndex(0), -font->descender() + font->leading());
        NSRect used = t.manager->usedRectForTextContainer(t.container);
        // The used width is the sum of the reported advances plus 10, the 5-point padding on each
        // side.
        EXPECT_NEAR(used.size.width, t.advances(0, text.size()) + 10, 1e-9);
    }
}

// Read together on a text not laid out yet, locations and advances are
// those of the one-glyph questions: across paragraphs, wrapped lines, a
// right-to-left run and a tab, from within a paragraph, past the end, and
// for lines that found no room in a short container.
TEST(TextLayout, GlyphLocationsReadTogetherAreThoseReadOneByOne)
{
    const std::u16string text =
        u"Lorem ipsum dolor sit amet\nabc \u05D0\u05D1\u05D2 def\tghi\n\nconsectetur adipiscing elit";
    // Three layouts: wrapped at 80 points; unwrapped, with a range that starts at glyph 3 and runs
    // past the last glyph; and wrapped in a container only 20 points tall, so later lines get no
    // room.
    const struct {
        const char* what;
        CGFloat width, height;
        NSRange range;
    } cases[] = {
        {"whole text, wrapped", 80, 1e6, NSMakeRange(0, text.size())},
        {"from within a paragraph past the end", 1e6, 1e6, NSMakeRange(3, text.size() + 4)},
        {"a short container", 80, 20, NSMakeRange(0, text.size())},
    };
    for (const auto& c : cases) {
        Text t(text, c.width, 5);
        // The height is set after construction because Text always makes the container 1e6 tall.
        t.container->setContainerSize({c.width, c.height});
        // Read before the text is laid out, and again after the one-glyph
        // questions left their own line behind.
        for (const char* when : {"first", "again"}) {
            // Buffers are sized by the range length. In the second case, entries past the last
            // glyph are filled by the bulk read too, and are compared with the one-glyph answers
            // for the same indexes.
            std::vector<NSPoint> locations(c.range.length);
            std::vector<CGFloat> advances(c.range.length);
            // Both expectations below compare exactly, with no tolerance.
            t.manager->getGlyphLocations(c.range, locations.data(), advances.data());
            for (NSUInteger i = 0; i < c.range.length; ++i) {
                const NSUInteger glyph = c.range.location + i;
                EXPECT_EQ(locations[i], t.manager->locationForGlyphAtIndex(glyph)) << c.what << " " << when << glyph;
                EXPECT_EQ(advances[i], t.manager->advanceForGlyphAtIndex(glyph)) << c.what << " " << when << glyph;
            }
        }
    }
}

TEST(TextLayout, RightToLeftRunReportsItsLevelAndIsDrawnRightToLeft)
{
    Text t(u"ab \u05E9\u05DC\u05D5\u05DD cd");  // "ab shalom cd"
    // "ab " is at level 0, the four Hebrew letters at 3..6 are at level 1, and "c" at 8 is back at
    // 0; the space at 7 is not checked.
    for (NSUInteger i = 0; i < 3; ++i) EXPECT_EQ(t.manager->intAttribute(NSGlyphAttributeBidiLevel, i), 0) << i;
    for (NSUInteger i = 3; i < 7; ++i) EXPECT_EQ(t.manager->intAttribute(NSGlyphAttributeBidiLevel, i), 1) << i;
    EXPECT_EQ(t.manager->intAttribute(NSGlyphAttributeBidiLevel, 8), 0);
    // The Hebrew word sits between the Latin ones, its first letter rightmost.
    for (NSUInteger i = 3; i < 6; ++i)
        EXPECT_NEAR(t.manager->locationForGlyphAtIndex(i).x,
                    t.manager->locationForGlyphAtIndex(i + 1).x + t.manager->advanceForGlyphAtIndex(i + 1), 1e-9);
    // The last Hebrew letter, the leftmost, starts where the space at 2 ends, so the run begins
    // right after "ab ".
    EXPECT_NEAR(t.manager->locationForGlyphAtIndex(6).x,
                t.manager->locationForGlyphAtIndex(3 - 1).x + t.manager->advanceForGlyphAtIndex(2), 1e-9);
    // "cd" is placed to the right of the whole run, whose rightmost glyph is 3.
    EXPECT_GT(t.manager->locationForGlyphAtIndex(8).x, t.manager->locationForGlyphAtIndex(3).x);

    auto rec = CGRecordingContext::create({400, 100});
    {
        Current current(rec);
        t.manager->drawGlyphsForGlyphRange(NSMakeRange(0, t.manager->numberOfGlyphs()), {0, 0});
    }
    auto hebrew = dejaVu()->glyphForCharacter(0x05E9);
    bool found = false;
    for (const auto& op : rec->operations()) {
        // Picks the glyph operations whose first glyph is shin, the run's first letter. Such an
        // operation must draw all four letters with strictly decreasing x positions, and at least
        // one must exist.
        if (op.kind != CGRecordedOperation::Kind::Glyphs || op.glyphs.empty() || op.glyphs.front() != hebrew) continue;
        found = true;
        ASSERT_EQ(op.glyphs.size(), 4u);
        for (size_t k = 0; k + 1 < op.positions.size(); ++k) EXPECT_GT(op.positions[k].x, op.positions[k + 1].x);
    }
    EXPECT_TRUE(found);
}

TEST(TextLayout, GlyphsShowInTheirForegroundColourAndLeaveTheFillAsItWas)
{
    auto red = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    Text t(u"red plain");
    // Only "red", characters 0..3, gets the red colour; " plain" keeps the default.
    t.storage->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(0, 3));

    auto rec = CGRecordingContext::create({400, 100});
    // A pattern fill, which setting a colour would drop.
    const CGPaint before{{0, 0, 1, 1}, CGImage::create(2, 2)};
    // The paint is set on the recording before it becomes current, so the drawing has to leave it
    // untouched.
    rec->setFillPaint(before);
    {
        Current current(rec);
        t.manager->drawGlyphsForGlyphRange(NSMakeRange(0, t.manager->numberOfGlyphs()), {0, 0});
    }
    std::vector<CGRGBA> colours;
    for (const auto& op : rec->operations())
        if (op.kind == CGRecordedOperation::Kind::Glyphs) colours.push_back(op.paint.color);
    // Exactly two glyph operations are expected: one red run, then the rest in black, the default
    // when no foreground is set.
    EXPECT_EQ(colours, (std::vector<CGRGBA>{red->rgba(), NSColor::blackColor()->rgba()}));
    // After drawing, the fill's colour and pattern match those set before, and no saved state is
    // left on the stack.
    EXPECT_EQ(rec->gstate().fill.color, before.color);
    EXPECT_EQ(rec->gstate().fill.pattern, before.pattern);
    EXPECT_EQ(rec->gstateDepth(), 0u);
}

TEST(TextLayout, GlyphIndexForPointInvertsTheGlyphLocations)
{
    // At 120 points wide the text wraps to more than two lines and includes a Hebrew run, so hit
    // testing covers several lines and both directions.
    Text t(u"Lines that wrap, \u05E9\u05DC\u05D5\u05DD, and more lines after them", 120);
    ASSERT_GT(t.lineStarts().size(), 2u);
    for (NSUInteger i = 0; i < t.manager->numberOfGlyphs(); ++i) {
        CGFloat advance = t.manager->advanceForGlyphAtIndex(i);
        // A glyph without width cannot be hit, so it is skipped.
        if (advance <= 0) continue;
        NSRect line = t.manager->lineFragmentRectForGlyphAtIndex(i, nullptr);
        NSPoint at = t.manager->locationForGlyphAtIndex(i);
        CGFloat fraction = -1;
        // The probe point lies a quarter of the way into the glyph's advance and 2 points above
        // its baseline, in container coordinates: the fragment's origin plus the glyph's location
        // within it.
        NSPoint p = NSMakePoint(line.origin.x + at.x + advance / 4, line.origin.y + at.y - 2);
        EXPECT_EQ(t.manager->glyphIndexForPoint(p, t.container, &fraction), i);
        // The fraction must be 0.25 for Hebrew glyphs too, so it is measured from the glyph's left
        // edge whatever the run's direction.
        EXPECT_NEAR(fraction, 0.25, 1e-9) << i;
    }
}

// Records every underline hook call with its arguments, then calls the base hook so that the
// default underline is still drawn and can be measured.
class TextLayoutUnderlineRecorder : public NSLayoutManager {
    NS_OBJECT(TextLayoutUnderlineRecorder, NSLayoutManager)
protected:
    TextLayoutUnderlineRecorder() = default;

public:
    // One hook call's arguments, stored as received.
    struct Call {
        NSRange range;
        NSInteger type;
        CGFloat baselineOffset;
        NSRect lineRect;
        NSRange lineRange;
        NSPoint origin;
    };
    std::vector<Call> calls;
    void drawUnderlineForGlyphRange(NSRange range, NSInteger type, CGFloat baselineOffset, const NSRect& lineRect,
                                    NSRange lineRange, NSPoint origin) override
    {
        calls.push_back({range, type, baselineOffset, lineRect, lineRange, origin});
        NSLayoutManager::drawUnderlineForGlyphRange(range, type, baselineOffset, lineRect, lineRange, origin);
    }
};
NS_CLASS_DEFINE(TextLayoutUnderlineRecorder)

TEST(TextLayout, AnOverriddenUnderlineHookIsCalledWithTheUnderlinesRectangle)
{
    auto manager = NSObject::make<TextLayoutUnderlineRecorder>();
    Text t(u"plain under plain", 1e6, 5, attributes(), manager);
    // Underlines "under", characters 6..10.
    t.storage->addAttribute(NSUnderlineStyleAttributeName, NSNumber::numberWithInteger(NSUnderlineStyleSingle),
                            NSMakeRange(6, 5));
    auto rec = CGRecordingContext::create({400, 100});
    {
        Current current(rec);
        // Drawn with origin (10, 20), so both the hook's origin argument and the filled rectangle
        // have to carry that offset.
        manager->drawGlyphsForGlyphRange(NSMakeRange(0, manager->numberOfGlyphs()), {10, 20});
    }
    // The whole underlined run gets one call, not one per glyph.
    ASSERT_EQ(manager->calls.size(), 1u);
    const auto& call = manager->calls[0];
    auto font = dejaVu();
    EXPECT_EQ(call.range, NSMakeRange(6, 5));
    EXPECT_EQ(call.type, NSUnderlineStyleSingle);
    // The hook is passed the descent alone as its baseline offset, without the leading that
    // baselineOffsetForGlyphAtIndex adds.
    EXPECT_DOUBLE_EQ(call.baselineOffset, -font->descender());
    EXPECT_EQ(call.lineRect, manager->lineFragmentRectForGlyphAtIndex(6, nullptr));
    // The line range is the whole single line, all 17 glyphs.
    EXPECT_EQ(call.lineRange, NSMakeRange(0, 17));
    EXPECT_EQ(call.origin, NSMakePoint(10, 20));
    // The default hook fills the underline under exactly those glyphs.
    CGFloat left = 10 + manager->locationForGlyphAtIndex(6).x;
    CGFloat right = 10 + manager->locationForGlyphAtIndex(10).x + manager->advanceForGlyphAtIndex(10);
    CGFloat centre = 20 + font->ascender() - font->underlinePosition();
    std::vector<NSRect> fills;
    for (const auto& op : rec->operations())
        if (op.kind == CGRecordedOperation::Kind::Fill) fills.push_back(op.path.bounds());
    // Glyphs are recorded as Glyphs operations, so the only fill is the underline.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(NSMinX(fills[0]), left, 1e-9);
    EXPECT_NEAR(NSMaxX(fills[0]), right, 1e-9);
    EXPECT_NEAR(NSMidY(fills[0]), centre, 1e-9);
    EXPECT_NEAR(fills[0].size.height, font->underlineThickness(), 1e-9);
}

TEST(TextLayout, DecorationsFollowTheirStyleAndPattern)
{
    auto font = dejaVu();
    // Each case gives the attribute, its style bits, how many fills and strokes the decoration
    // makes, and its centre's distance from the baseline, positive downward. The strikethrough is
    // centred half the x-height above the baseline.
    struct Case {
        Ref<NSString> attribute;
        NSInteger style;
        size_t fills, strokes;
        CGFloat centreBelowBaseline;
    } cases[] = {
        {NSUnderlineStyleAttributeName, NSUnderlineStyleSingle, 1, 0, -font->underlinePosition()},
        {NSUnderlineStyleAttributeName, NSUnderlineStyleDouble, 2, 0, -font->underlinePosition()},
        {NSUnderlineStyleAttributeName, NSUnderlineStyleSingle | NSUnderlinePatternDash, 0, 1,
         -font->underlinePosition()},
        {NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle, 1, 0, -font->xHeight() / 2},
    };
    for (const Case& c : cases) {
        // Zero padding and origin (0, 0) put the baseline at the ascender, so centres are compared
        // against the ascender plus the case's offset.
        Text t(u"ab", 1e6, 0, attributes({{c.attribute, NSNumber::numberWithInteger(c.style)}}));
        auto rec = CGRecordingContext::create({100, 100});
        {
            Current current(rec);
            t.manager->drawGlyphsForGlyphRange(NSMakeRange(0, 2), {0, 0});
        }
        size_t fills = 0, strokes = 0;
        // Starts as NaN so that a case which records no fill or stroke fails the closeness check.
        CGFloat centre = NAN;
        for (const auto& op : rec->operations()) {
            // Only the first fill sets the centre, so for a double underline the first of its two
            // lines has to sit at the underline position.
            if (op.kind == CGRecordedOperation::Kind::Fill && fills++ == 0) centre = NSMidY(op.path.bounds());
            if (op.kind == CGRecordedOperation::Kind::Stroke) {
                ++strokes;
                // A dashed pattern is drawn as one stroke with a two-entry dash array; its centre
                // is taken from the stroke path.
                EXPECT_EQ(op.strokeStyle.dash.size(), 2u);
                centre = NSMidY(op.path.bounds());
            }
        }
        EXPECT_EQ(fills, c.fills) << c.style;
        EXPECT_EQ(strokes, c.strokes) << c.style;
        EXPECT_NEAR(centre, font->ascender() + c.centreBelowBaseline, 1e-9) << c.style;
    }
}

TEST(TextLayout, GlyphOutlineOfOIsTwoClosedSubpathsInTheGlyphBox)
{
    // The attribute font and the font used for the outline are both DejaVu Sans at 40 points, so
    // the glyph index from layout is valid for the outline.
    Text t(u"o", 1e6, 5,
           NSDictionary::dictionaryWithObjectForKey(NSFont::fontWithName("DejaVu Sans"_ns, 40), NSFontAttributeName));
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 40);
    NSGlyph o = t.manager->glyphAtIndex(0);
    auto path = NSBezierPath::bezierPath();
    // The pen starts at (0, 0), so the outline is appended in the glyph's own coordinates, the
    // same ones boundingRectForGlyph uses.
    path->moveToPoint({0, 0});
    path->appendBezierPathWithGlyph(o, font);
    // Subpaths with ink (the pen's own moves have none), each closed.
    auto ink = NSBezierPath::bezierPath();
    int closedInk = 0, openInk = 0;
    bool hasInk = false;
    NSPoint start, pts[3];
    for (NSInteger i = 0; i < path->elementCount(); ++i) {
        NSBezierPathElement e = path->elementAtIndex(i, pts);
        // A move ends the current subpath; if that subpath drew something and was not closed, it
        // counts as open.
        if (e == NSMoveToBezierPathElement) {
            openInk += hasInk;
            hasInk = false;
            start = pts[0];
        } else if (e == NSClosePathBezierPathElement) {
            closedInk += hasInk;
            if (hasInk) ink->closePath();
            hasInk = false;
        } else {
            if (!hasInk) ink->moveToPoint(start);
            hasInk = true;
            if (e == NSLineToBezierPathElement) ink->lineToPoint(pts[0]);
            else ink->curveToPoint(pts[2], pts[0], pts[1]);
        }
    }
    // A last subpath that drew something but never closed counts as open.
    openInk += hasInk;
    // The letter o must be exactly two closed contours, outer and inner, with nothing left open.
    EXPECT_EQ(closedInk, 2);
    EXPECT_EQ(openInk, 0);
    NSRect box = font->boundingRectForGlyph(o);
    NSRect bounds = ink->bounds();
    // The drawn contours must span the glyph's bounding box on all four sides within 0.05 points.
    EXPECT_NEAR(NSMinX(bounds), NSMinX(box), 0.05);
    EXPECT_NEAR(NSMaxX(bounds), NSMaxX(box), 0.05);
    EXPECT_NEAR(NSMinY(bounds), NSMinY(box), 0.05);
    EXPECT_NEAR(NSMaxY(bounds), NSMaxY(box), 0.05);
}

TEST(TextLayout, ParagraphStyleAlignsIndentsAndSetsTabs)
{
    auto font = dejaVu();
    auto style = NSMutableParagraphStyle::paragraphStyle();
    // A left stop at 100 and a right stop at 250, both measured from the padding edge, with a
    // 7-point first-line indent and 3 points of line spacing.
    style->setTabStops(NSArray::arrayWithObjects(
        {NSTextTab::initWithType(NSLeftTabStopType, 100), NSTextTab::initWithType(NSRightTabStopType, 250)}));
    style->setFirstLineHeadIndent(7);
    style->setLineSpacing(3);
    Text tabs(u"a\tb\tcd", 400, 5, attributes({{NSParagraphStyleAttributeName, style}}));
    // 'a' starts at the padding plus the indent: 12.
    EXPECT_DOUBLE_EQ(tabs.manager->locationForGlyphAtIndex(0).x, 5 + 7);
    // 'b', at index 2, starts on the left stop: 105.
    EXPECT_NEAR(tabs.manager->locationForGlyphAtIndex(2).x, 5 + 100, 1e-9);  // starts at the left stop
    // For the right stop, the text after the tab ("cd") ends on the stop, so 'd' at index 5 ends
    // at 255.
    EXPECT_NEAR(tabs.manager->locationForGlyphAtIndex(5).x + tabs.manager->advanceForGlyphAtIndex(5), 5 + 250,
                1e-9);  // ends at the right stop
    // Line spacing adds 3 to the font's default line height.
    EXPECT_DOUBLE_EQ(tabs.manager->lineFragmentRectForGlyphAtIndex(0, nullptr).size.height,
                     font->defaultLineHeight() + 3);

    for (NSTextAlignment alignment : {NSTextAlignmentRight, NSTextAlignmentCenter}) {
        auto aligned = NSMutableParagraphStyle::paragraphStyle();
        aligned->setAlignment(alignment);
        Text t(u"word", 200, 5, attributes({{NSParagraphStyleAttributeName, aligned}}));
        CGFloat width = t.advances(0, 4);
        // The usable width is 200 minus 5 padding on each side: 190, from x = 5 to x = 195. Right
        // alignment ends the word at 195, and centring starts it at 5 + (190 - width) / 2, so a
        // 30-point word starts at 165 or at 85.
        CGFloat expected = alignment == NSTextAlignmentRight ? 195 - width : 5 + (190 - width) / 2;
        EXPECT_NEAR(t.manager->locationForGlyphAtIndex(0).x, expected, 1e-9) << alignment;
    }
}

// Justified lines but the last of a paragraph (and one a line separator
// ends) run from the head to the tail of the line, the extra room shared
// equally by the spaces after the line's last tab.
TEST(TextLayout, JustifiedLinesFillTheLineThroughTheirSpaces)
{
    auto style = NSMutableParagraphStyle::paragraphStyle();
    style->setAlignment(NSTextAlignmentJustified);
    const auto justified = attributes({{NSParagraphStyleAttributeName, style}});
    // A line separator follows "l" and a tab follows "nn", so some lines end at a separator and
    // one has a tab inside it.
    const std::u16string words =
        u"aaa bb cccc dd eee ffff gg hhh iii jj kkk l\u2028mm nn\tooo p qq rr ss tt uu vv ww xx";
    Text t(words, 160, 5, justified);
    // The same text aligned left, for comparing widths and breaks.
    Text plain(words, 160, 5);
    const auto& text = t.storage->utf16();
    auto starts = t.lineStarts();
    ASSERT_GE(starts.size(), 4u);
    // Justifying must not move any line break.
    EXPECT_EQ(plain.lineStarts(), starts);
    // Appending the text length lets each line's end be read as the next line's start.
    starts.push_back(text.size());
    for (size_t line = 0; line + 1 < starts.size(); ++line) {
        NSUInteger first = starts[line], end = starts[line + 1];
        NSUInteger visible = end;
        while (visible > first && (text[visible - 1] == u' ' || text[visible - 1] == 0x2028)) --visible;
        const CGFloat left = t.manager->locationForGlyphAtIndex(first).x;
        const CGFloat right =
            t.manager->locationForGlyphAtIndex(visible - 1).x + t.manager->advanceForGlyphAtIndex(visible - 1);
        // The last line of the text, and any line ended by the separator, are not stretched.
        const bool last = end == text.size(), separated = text[end - 1] == 0x2028;
        EXPECT_DOUBLE_EQ(left, 5) << line;
        if (last || separated) {
            // Set as if aligned left: every glyph as wide as shaped.
            EXPECT_LT(right, 150) << line;
            EXPECT_NEAR(right - left, t.advances(first, visible), 1e-9) << line;
            continue;
        }
        // Every other line ends exactly at 155, the width of 160 less 5 padding.
        EXPECT_NEAR(right, 155, 1e-9) << line;
        // The spaces after the last tab share the room; those before it and
        // the tab keep their widths.
        NSUInteger from = first;
        // from becomes the index after the last tab on the line, or the line's start when the line
        // has no tab.
        for (NSUInteger i = first; i < visible; ++i)
            if (text[i] == u'\t') from = i + 1;
        std::vector<CGFloat> extras;
        // Each space after from contributes its justified advance minus its plain advance; these
        // extras must be equal and positive.
        for (NSUInteger i = from; i < visible; ++i)
            if (text[i] == u' ')
                extras.push_back(t.manager->advanceForGlyphAtIndex(i) - plain.manager->advanceForGlyphAtIndex(i));
        ASSERT_FALSE(extras.empty()) << line;
        for (CGFloat e : extras) EXPECT_NEAR(e, extras.front(), 1e-9) << line;
        EXPECT_GT(extras.front(), 0) << line;
        // Everything before from, the tab included, keeps its plain advance.
        for (NSUInteger i = first; i < from; ++i)
            EXPECT_DOUBLE_EQ(t.manager->advanceForGlyphAtIndex(i), plain.manager->advanceForGlyphAtIndex(i)) << line;
    }
    // Laid out again, spaces start from their shaped width: the lines break
    // where they did.
    starts.pop_back();
    // The whole text is laid out again, and the breaks must match those of the first layout, so
    // widened spaces are measured at their shaped widths again rather than at their stretched
    // ones.
    t.manager->invalidateLayoutForCharacterRange(NSMakeRange(0, text.size()), nullptr);
    EXPECT_EQ(t.lineStarts(), starts);
}

// A decimal stop puts the locale's decimal separator on the stop; a number
// without one ends there.
TEST(TextLayout, DecimalTabStopsAlignTheDecimalSeparator)
{
    // Each case gives a locale, a text with a tab before a number, the index of the glyph that
    // must meet the stop, and whether that glyph is the separator.
    struct Case {
        const char* locale;
        std::u16string text;
        NSUInteger anchor;  // the separator, or the last digit
        bool separator;
    };
    // In en_US the comma of "3,25" is not the separator, so the last digit, at index 5, ends at
    // the stop. In de_DE the comma is the separator, and in "1.000,5" the dot is not.
    const Case cases[] = {
        {"en_US", u"x\t12.5", 4, true},  {"en_US", u"x\t1234.75", 6, true}, {"en_US", u"x\t7", 2, false},
        {"en_US", u"x\t3,25", 5, false}, {"de_DE", u"x\t3,25", 3, true},    {"de_DE", u"x\t1.000,5", 7, true},
    };
    for (const Case& c : cases) {
        // The current locale is process-wide, so it is reset to nullptr once the loop is done.
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(c.locale)));
        auto style = NSMutableParagraphStyle::paragraphStyle();
        style->setTabStops(NSArray::arrayWithObjects({NSTextTab::initWithType(NSDecimalTabStopType, 150)}));
        Text t(c.text, 400, 5, attributes({{NSParagraphStyleAttributeName, style}}));
        const CGFloat x = t.manager->locationForGlyphAtIndex(c.anchor).x;
        // A separator's left edge goes on the stop; when there is no separator, the last digit's
        // right edge does.
        const CGFloat at = c.separator ? x : x + t.manager->advanceForGlyphAtIndex(c.anchor);
        // The stop at 150 plus the 5-point padding gives 155; a failure prints the locale and the
        // case index.
        EXPECT_NEAR(at, 5 + 150, 1e-9) << c.locale << " case " << (&c - cases);
    }
    NSLocale::setCurrentLocale(nullptr);
}

// Pushes every line to at least 40 points and insets it by 3, as an inspector's typesetter does.
class TextLayoutTallLines : public NSTypesetter {
    NS_OBJECT(TextLayoutTallLines, NSTypesetter)
protected:
    TextLayoutTallLines() = default;

public:
    // The glyph range of each line the hook saw, in order.
    std::vector<NSRange> seen;
    void willSetLineFragmentRect(NSRect& lineRect, NSRange glyphs, NSRect& usedRect, CGFloat& baselineOffset) override
    {
        seen.push_back(glyphs);
        CGFloat extra = 40 - lineRect.size.height;
        lineRect.size.height = 40;
        usedRect.size.height = 40;
        baselineOffset += extra / 2;
        lineRect.origin.x = 3;
    }
};
NS_CLASS_DEFINE(TextLayoutTallLines)

TEST(TextLayout, TypesetterHookAdjustsFragmentsAndTextFlowsIntoTheNextContainer)
{
    Text t(u"one\ntwo\nthree\nfour");
    auto typesetter = NSObject::make<TextLayoutTallLines>();
    // The typesetter and the second container are both set before any layout question is asked, so
    // the first layout uses both.
    t.manager->setTypesetter(typesetter);
    auto second = NSTextContainer::initWithContainerSize({300, 1000});
    // 85 points holds two 40-point lines, 80 in all, but not a third, which would need 120.
    t.container->setContainerSize({300, 85});  // two 40-point lines
    t.manager->addTextContainer(second);
    EXPECT_EQ(t.lineStarts(), (std::vector<NSUInteger>{0, 4, 8, 14}));
    // The hook runs once per line, four times.
    EXPECT_EQ(typesetter->seen.size(), 4u);
    // The second line starts 40 down, at the hook's x of 3, and is as wide as the 300-point
    // container.
    EXPECT_EQ(t.manager->lineFragmentRectForGlyphAtIndex(4, nullptr), NSMakeRect(3, 40, 300, 40));
    NSRange inContainer;
    // "three\nfour", glyphs 8..17, all flow into the second container.
    EXPECT_EQ(t.manager->textContainerForGlyphAtIndex(9, &inContainer), second);
    EXPECT_EQ(inContainer, NSMakeRange(8, 10));
    EXPECT_EQ(t.manager->glyphRangeForTextContainer(t.container), NSMakeRange(0, 8));
    // Glyph 14 starts the second line of the second container, so its y is counted again from that
    // container's top.
    EXPECT_EQ(t.manager->lineFragmentRectForGlyphAtIndex(14, nullptr).origin.y, 40);
    // The baseline moved with the hook's offset.
    auto font = dejaVu();
    // Location y is measured from the fragment's top, so the baseline lies at the 40-point height
    // minus the offset from the bottom that the hook adjusted.
    EXPECT_NEAR(t.manager->locationForGlyphAtIndex(0).y,
                40 - (-font->descender() + (40 - font->defaultLineHeight()) / 2), 1e-9);
}

// An attachment cell 20 by 30 whose baseline sits 5 above its bottom. Its frame override widens it
// to 22, and it records each draw instead of drawing.
class TextLayoutBoxCell : public NSTextAttachmentCell {
    NS_OBJECT(TextLayoutBoxCell, NSTextAttachmentCell)
protected:
    TextLayoutBoxCell() = default;

public:
    NSSize cellSize() const override { return {20, 30}; }
    // The -5 puts the cell's bottom 5 below the baseline, so 25 of its 30 points lie above it.
    NSPoint cellBaselineOffset() const override { return {0, -5}; }
    // The frame the layout asks for wins over the size: 2 points wider.
    NSRect cellFrameForTextContainer(const Ref<NSTextContainer>& c, const NSRect& r, NSPoint p, NSUInteger i) override
    {
        NSRect frame = NSTextAttachmentCell::cellFrameForTextContainer(c, r, p, i);
        frame.size.width += 2;
        return frame;
    }
    // The rectangle and character index of each drawWithFrame call, in order.
    std::vector<NSRect> frames;
    std::vector<NSUInteger> indexes;
    void drawWithFrame(const NSRect& frame, const Ref<NSView>&, NSUInteger index) override
    {
        frames.push_back(frame);
        indexes.push_back(index);
    }
};
NS_CLASS_DEFINE(TextLayoutBoxCell)

TEST(TextLayout, AnAttachmentCellIsLaidOutAsOneGlyph)
{
    auto attachment = NSObject::make<NSTextAttachment>();
    auto cell = NSObject::make<TextLayoutBoxCell>();
    attachment->setAttachmentCell(cell);
    // Setting the cell links it back to its attachment.
    EXPECT_EQ(cell->attachment(), attachment);
    // U+FFFC, at index 1, carries the attachment.
    Text t(u"a\uFFFCb");
    t.storage->addAttribute(NSAttachmentAttributeName, attachment, NSMakeRange(1, 1));
    auto font = dejaVu();
    // The attachment's slot holds a null glyph; the cell stands in for it.
    EXPECT_EQ(t.manager->glyphAtIndex(1), NSNullGlyph);
    // The step from the attachment to "b" is 22: the overridden frame width, not the cell size's
    // 20.
    EXPECT_NEAR(t.manager->locationForGlyphAtIndex(2).x - t.manager->locationForGlyphAtIndex(1).x, 22, 1e-9);
    // The line's ascent and descent are each the larger of the font's and the cell's (25 above, 5
    // below), plus the font's leading.
    CGFloat ascent = std::max(font->ascender(), 25.0), descent = std::max(-font->descender(), 5.0);
    EXPECT_NEAR(t.manager->lineFragmentRectForGlyphAtIndex(0, nullptr).size.height, ascent + descent + font->leading(),
                1e-9);
    auto rec = CGRecordingContext::create({200, 100});
    {
        Current current(rec);
        t.manager->drawGlyphsForGlyphRange(NSMakeRange(0, 3), {10, 20});
    }
    ASSERT_EQ(cell->frames.size(), 1u);
    // The cell is drawn once and is told its character index, 1.
    EXPECT_EQ(cell->indexes[0], 1u);
    // Flipped: the rectangle's origin is the cell's bottom-left corner, 5 below the baseline.
    NSPoint at = t.manager->locationForGlyphAtIndex(1);
    EXPECT_EQ(cell->frames[0], NSMakeRect(10 + at.x, 20 + at.y + 5, 22, 30));
}

TEST(TextLayout, EditsBetweenBeginAndEndEditingAreProcessedOnce)
{
    Text t(u"hello");
    // One entry per processed edit: the edited range and the change in length.
    std::vector<std::pair<NSRange, NSInteger>> processed;
    // Observes only this storage's notifications. The handler captures locals by reference, so it
    // is removed before they go out of scope.
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSString::stringWithUTF8String(NSTextStorageDidProcessEditingNotification), t.storage, nullptr,
        [&](const Ref<NSNotification>& n) {
            auto s = dynamic_ref_cast<NSTextStorage>(n->object());
            processed.push_back({s->editedRange(), s->changeInLength()});
        });
    // Asking for the glyph count lays out the original 5 characters before editing starts.
    EXPECT_EQ(t.manager->numberOfGlyphs(), 5u);
    t.storage->beginEditing();
    t.storage->replaceCharactersInRange(NSMakeRange(5, 0), " world"_ns);  // hello world
    t.storage->replaceCharactersInRange(NSMakeRange(0, 1), "J"_ns);       // Jello world
    t.storage->addAttribute(NSForegroundColorAttributeName, NSColor::redColor(), NSMakeRange(2, 2));
    // While editing is open, nothing is processed or notified.
    EXPECT_TRUE(processed.empty());
    t.storage->endEditing();
    ASSERT_EQ(processed.size(), 1u);
    // The three changes merge into one edit. Inserting 6 characters at 5 gives 5..11, replacing at
    // 0 adds 0..1, and the attribute range 2..4 lies between, so the edit covers 0..11 in all,
    // with a length change of 6 + 0.
    EXPECT_EQ(processed[0].first, NSMakeRange(0, 11));
    EXPECT_EQ(processed[0].second, 6);
    // The layout follows the edit: 11 glyphs, the first of them 'J'.
    EXPECT_EQ(t.manager->numberOfGlyphs(), 11u);
    EXPECT_EQ(t.manager->glyphAtIndex(0), dejaVu()->glyphForCharacter('J'));
    t.storage->replaceCharactersInRange(NSMakeRange(0, 6), ""_ns);  // outside editing: at once
    ASSERT_EQ(processed.size(), 2u);
    // Deleting "Jello " leaves an empty edited range at 0 and a change in length of -6.
    EXPECT_EQ(processed[1], std::make_pair(NSMakeRange(0, 0), NSInteger(-6)));
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

// A monospaced face without "✓" and "漢" lays them out with glyphs of the
// faces fontconfig finds for them, at those faces' advances, and draws them:
// the text system, string drawing and the drawing of glyphs agree.
TEST(TextLayout, MissingGlyphsComeFromFallbackFaces)
{
    const auto mono = NSFont::fontWithName("Liberation Mono"_ns, 12);
    ASSERT_TRUE(mono);
    // The text is 8 UTF-16 units; the check mark is at index 5 and the ideograph at index 7.
    const std::u16string text = u"café ✓ 漢";
    // The monospaced font must lack both characters (glyph 0), or fallback would not be exercised.
    for (char16_t c : {u'\u2713', u'\u6F22'}) ASSERT_EQ(mono->cgFont()->glyphForCharacter(c), 0u) << int(c);
    const auto attrs = NSDictionary::dictionaryWithObjectForKey(mono, NSFontAttributeName);
    Text t(text, 1e6, 0, attrs);
    for (size_t i = 0; i < text.size(); ++i) {
        const NSGlyph glyph = t.manager->glyphAtIndex(i);
        ASSERT_NE(glyph, 0u) << i;
        // faceForGlyph splits a layout glyph into the face that owns it and the glyph within that
        // face.
        const auto [face, local] = mono->cgFont()->faceForGlyph(glyph);
        ASSERT_TRUE(face) << i;
        EXPECT_EQ(face->glyphForCharacter(text[i]), local) << i;
        // Advances are the face's design units scaled to 12 points: 1229 units at 2048 per em give
        // about 7.2.
        EXPECT_NEAR(t.manager->advanceForGlyphAtIndex(i), face->advanceForGlyph(local) * 12 / face->unitsPerEm(), 1e-9)
            << i;
        // Every character except the two comes from the monospaced face itself.
        EXPECT_EQ(face == mono->cgFont(), text[i] != u'\u2713' && text[i] != u'\u6F22') << i;
    }
    const auto [han, hanGlyph] = mono->cgFont()->faceForGlyph(t.manager->glyphAtIndex(7));
    EXPECT_NE(han->familyName()->UTF8String().find("WenQuanYi"), std::string::npos);
    // A full-width ideograph advances one em, which at this size is 12 points.
    EXPECT_NEAR(t.manager->advanceForGlyphAtIndex(7), 12, 0.01) << "a full-width ideograph";
    // String measurement gives the same width as the sum of the layout's advances.
    EXPECT_NEAR(NSStringExt::sizeWithAttributes(NSString::stringWithUTF16(text), attrs).width,
                t.advances(0, text.size()), 1e-6);

    // Drawn, the check mark and the ideograph leave ink where they stand.
    auto port = CGCairoContext::createForImage(CGImage::create(120, 30));
    {
        Current current(port);
        NSStringExt::drawAtPoint(NSString::stringWithUTF16(text), NSMakePoint(0, 0), attrs);
    }
    // Flushed so that the drawing reaches the image before its pixels are read.
    port->flush();
    // Over all 30 rows, counts the pixels whose top byte exceeds 0x40, in the columns from the
    // left edge of glyph from to the right edge of glyph to - 1. Both edges are truncated to whole
    // pixels.
    auto inked = [&](NSUInteger from, NSUInteger to) {
        int count = 0;
        const auto left = size_t(t.advances(0, from)), right = size_t(t.advances(0, to));
        for (size_t y = 0; y < 30; ++y)
            for (size_t x = left; x < right; ++x) count += (port->image()->pixel(x, y) >> 24) > 0x40;
        return count;
    };
    EXPECT_GT(inked(5, 6), 8) << "the check mark";
    EXPECT_GT(inked(7, 8), 20) << "the ideograph";
}

// Paragraphs mixing scripts, faces and fonts: every glyph is the one its
// run's font shapes (fallback faces included, whose glyphs carry the face in
// their upper bits), at exactly the shaped advance plus kern, before and
// after an edit re-shapes a paragraph; left-to-right lines place each glyph
// where the one before it ends, and drawing shows the fallback glyphs.
TEST(TextLayout, GlyphsOfMixedScriptsAreThoseTheirFontsShape)
{
    const auto mono = NSFont::fontWithName("Liberation Mono"_ns, 12);
    const auto sans = NSFont::fontWithName("DejaVu Sans"_ns, 15);
    ASSERT_TRUE(mono && sans);
    const std::u16string text = u"plain Latin\n"
                                u"caf\u00e9 \u2713 \u6F22\u5B57 mixed \U0001D538 end\n"
                                u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u6F22 abc\n"
                                u"\u6F22\u5B57\u6F22 tail";
    // Paragraphs are separated by \n; the base font is the monospaced one.
    Text t(text, 1e6, 5, NSDictionary::dictionaryWithObjectForKey(mono, NSFontAttributeName));
    // A second font with kern over part of the second paragraph.
    t.storage->addAttributes(NSDictionary::dictionaryWithEntries(
                                 {{NSFontAttributeName, sans}, {NSKernAttributeName, NSNumber::numberWithDouble(1.5)}}),
                             NSMakeRange(17, 10));

    auto check = [&](const char* when) {
        const std::u16string& now = t.storage->utf16();
        ASSERT_EQ(t.manager->numberOfGlyphs(), now.size()) << when;
        size_t fallbacks = 0;
        // Walks the attribute runs, cutting each at its first newline, so that every shaped piece
        // is one run within one paragraph; each piece is shaped alone with its run's font.
        for (NSUInteger i = 0; i < now.size();) {
            NSRange run;
            auto attrs = t.storage->attributesAtIndex(i, &run);
            NSUInteger end = NSMaxRange(run);
            for (NSUInteger p = i; p < end; ++p)
                if (now[p] == u'\n') end = p + 1;
            auto font = dynamic_ref_cast<NSFont>(attrs->objectForKey(NSFontAttributeName));
            auto kern = dynamic_ref_cast<NSNumber>(attrs->objectForKey(NSKernAttributeName));
            const CGFloat k = kern ? kern->doubleValue() : 0;
            const auto shaped = font->cgFont()->shape(now.substr(i, end - i), font->pointSize());
            for (NSUInteger g = i; g < end; ++g) {
                const auto& s = shaped[g - i];
                // A newline is laid out as a control glyph and is not compared with the shaping.
                if (now[g] == u'\n') {
                    EXPECT_EQ(t.manager->glyphAtIndex(g), NSControlGlyph) << when << " " << g;
                    continue;
                }
                EXPECT_EQ(t.manager->glyphAtIndex(g), s.glyph) << when << " " << g;
                // Kern is added to every glyph except a null glyph of zero width, such as the
                // trailing half of U+1D538.
                const CGFloat advance = s.advance + (s.glyph != NSNullGlyph || s.advance > 0 ? k : 0);
                EXPECT_EQ(t.manager->advanceForGlyphAtIndex(g), advance) << when << " " << g;
                // Glyphs at or above kFallbackGlyphBase come from fallback faces; at least 5 must
                // appear.
                fallbacks += s.glyph >= CGFont::kFallbackGlyphBase;
            }
            i = end;
        }
        EXPECT_GE(fallbacks, 5u) << when;
        // The first two paragraphs are left to right throughout.
        const NSUInteger leftToRight = now.find(u'\n', 12);
        for (NSUInteger g = 0; g + 1 < leftToRight; ++g) {
            // Pairs that include a newline are skipped; everywhere else, each glyph starts exactly
            // where the one before it ends.
            if (now[g] == u'\n' || now[g + 1] == u'\n') continue;
            EXPECT_EQ(t.manager->locationForGlyphAtIndex(g + 1).x,
                      t.manager->locationForGlyphAtIndex(g).x + t.manager->advanceForGlyphAtIndex(g))
                << when << " " << g;
        }
    };
    check("laid out");
    // Inserting three characters at the start of the second paragraph shifts the sans run and
    // makes that paragraph be shaped again.
    t.storage->replaceCharactersInRange(NSMakeRange(12, 0), NSString::stringWithUTF16(u"\u5B57\u2713 "));
    check("after an edit");

    auto rec = CGRecordingContext::create({600, 100});
    {
        Current current(rec);
        t.manager->drawGlyphsForGlyphRange(NSMakeRange(0, t.manager->numberOfGlyphs()), {0, 0});
    }
    // The new text is 3 units longer and the last paragraph is 8 units long, so this index is the
    // last paragraph's first ideograph.
    const NSGlyph han = t.manager->glyphAtIndex(text.size() + 3 - 8);
    ASSERT_GE(han, CGFont::kFallbackGlyphBase);
    size_t shown = 0;
    for (const auto& op : rec->operations())
        if (op.kind == CGRecordedOperation::Kind::Glyphs) shown += std::count(op.glyphs.begin(), op.glyphs.end(), han);
    EXPECT_GE(shown, 3u) << "the last paragraph's ideographs";
}

// Set after layout, an advance or a location changes its own glyph only.
TEST(TextLayout, AnAdvanceOrLocationSetAfterLayoutMovesOnlyItsGlyph)
{
    Text t(u"abcdef\nghi");
    std::vector<NSPoint> before;
    // Locations of all 10 glyphs, taken before anything is set.
    for (NSUInteger i = 0; i < 10; ++i) before.push_back(t.manager->locationForGlyphAtIndex(i));
    const CGFloat advance = t.manager->advanceForGlyphAtIndex(2), next = t.manager->advanceForGlyphAtIndex(3);
    // Glyph 2 is widened by 7, and glyph 4 is moved directly to (100, 3).
    t.manager->setAdvance(advance + 7, 2);
    t.manager->setLocation(NSMakePoint(100, 3), 4);
    EXPECT_EQ(t.manager->advanceForGlyphAtIndex(2), advance + 7);
    EXPECT_EQ(t.manager->advanceForGlyphAtIndex(3), next);
    // Only glyph 4 moved: glyph 3 keeps its place despite glyph 2's wider advance, so setting an
    // advance does not reflow the line.
    for (NSUInteger i = 0; i < 10; ++i)
        EXPECT_EQ(t.manager->locationForGlyphAtIndex(i), i == 4 ? NSMakePoint(100, 3) : before[i]) << i;
    // Setting glyph 8's bidi level leaves glyph 7 at level 0.
    t.manager->setIntAttribute(NSGlyphAttributeBidiLevel, 1, 8);
    EXPECT_EQ(t.manager->intAttribute(NSGlyphAttributeBidiLevel, 8), 1);
    EXPECT_EQ(t.manager->intAttribute(NSGlyphAttributeBidiLevel, 7), 0);
}
