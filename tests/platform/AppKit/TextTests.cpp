/*
 * Tests for font lookup and metrics, the font manager, attributed-string runs, string measuring
 * and drawing, and glyph outlines. Drawing tests make a graphics port current through the Current
 * guard and then check what reached it. A CGRecordingContext lets them count glyph draws, fills,
 * strokes and clips. A Cairo image lets them read pixels. Expected widths and heights are built
 * from the font's own metrics and advances, so only the DejaVu Sans ascender and descender are
 * pinned to fixed numbers. The layout counter read through layoutsMade is shared by every
 * measurement, so that test checks differences and never absolute counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "AppKit/ControlText.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSFontManager.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSStringDrawing.h"
#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"

namespace {

// Scoped guard: the constructor saves the graphics state and makes a context wrapping port
// current, with the given flippedness, and the destructor restores the state. Because the restore
// runs at scope exit, a failing ASSERT that returns early still undoes the context.
struct Current {
    explicit Current(const Ref<CGContext>& port, bool flipped)
    {
        NSGraphicsContext::saveGraphicsState();
        // The save must come before the new context is set, so that the restore in the destructor
        // pairs with it.
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, flipped));
    }
    ~Current() { NSGraphicsContext::restoreGraphicsState(); }
};

// Builds an attribute dictionary holding only the font. Tests call it repeatedly to get equal
// dictionaries from separate calls.
Ref<NSDictionary> fontAttributes(const Ref<NSFont>& font)
{
    return NSDictionary::dictionaryWithObjectForKey(font, NSFontAttributeName);
}

// The pointers refer into rec's own list of operations. After rec->clear() or more drawing, call
// this again rather than reuse an older result.
std::vector<const CGRecordedOperation*> glyphDraws(const Ref<CGRecordingContext>& rec)
{
    std::vector<const CGRecordedOperation*> out;
    for (const auto& op : rec->operations())
        if (op.kind == CGRecordedOperation::Kind::Glyphs) out.push_back(&op);
    return out;
}

}

// DejaVu Sans has 2048 units per em. At 12 pt the ascender is 1901/2048*12 = 11.138671875 and the
// descender is -483/2048*12 = -2.830078125. Exact equality shows the metrics are not rounded.
TEST(Fonts, DejaVuSansMetricsAreUnhintedAndComplete)
{
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->ascender(), 1901.0 / 2048 * 12);
    EXPECT_DOUBLE_EQ(font->descender(), -483.0 / 2048 * 12);
    EXPECT_EQ(font->leading(), 0);
    EXPECT_GT(font->xHeight(), 5);
    EXPECT_LT(font->xHeight(), font->capHeight());
    EXPECT_LT(font->capHeight(), font->ascender());
    // The font's bounding rect is taller than the ascender-to-descender span, because some glyphs
    // reach past the typographic ascent and descent.
    EXPECT_GT(font->boundingRectForFont().size.height, font->ascender() - font->descender());
    // Glyph 0 is the missing glyph, so a nonzero value means 'A' is really in the font.
    NSGlyph a = font->glyphForCharacter('A');
    EXPECT_NE(a, 0u);
    EXPECT_GT(font->advancementForGlyph(a).width, 6);
    EXPECT_LT(font->underlinePosition(), 0);
    EXPECT_GT(font->underlineThickness(), 0);
    // Metrics scale with the size.
    EXPECT_DOUBLE_EQ(NSFont::fontWithName("DejaVu Sans"_ns, 24)->xHeight(), 2 * font->xHeight());
}

TEST(Fonts, NamesResolveThroughTheAliasTableOnly)
{
    // Each case maps a requested name to the family it must resolve to and whether the font must
    // be bold. A null family means the lookup must give no font. This includes names outside the
    // alias table, such as Nimbus Sans and URW Gothic.
    struct Case {
        const char* name;
        const char* family;  // null: no font
        bool bold;
    } cases[] = {
        {"Helvetica", "Liberation Sans", false},  {"Helvetica-Bold", "Liberation Sans", true},
        {"Arial", "Liberation Sans", false},      {"Times", "Liberation Serif", false},
        {"Courier", "Liberation Mono", false},    {"Menlo", "Liberation Mono", false},
        {"Lucida Grande", "DejaVu Sans", false},  {"HelveticaNeue-Bold", "DejaVu Sans", true},
        {"DejaVuSans-Bold", "DejaVu Sans", true}, {"Liberation Serif", "Liberation Serif", false},
        {"NoSuchFont", nullptr, false},           {"Nimbus Sans", nullptr, false},
        {"URW Gothic", nullptr, false},
    };
    for (const Case& c : cases) {
        auto font = NSFont::fontWithName(NSString::stringWithUTF8String(c.name), 11);
        if (!c.family) {
            EXPECT_FALSE(font) << c.name;
            continue;
        }
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->familyName()->UTF8String(), c.family) << c.name;
        // Boldness is read from the font manager's trait mask, not from the font name.
        EXPECT_EQ((NSFontManager::sharedFontManager()->traitsOfFont(font) & NSBoldFontMask) != 0, c.bold) << c.name;
    }
    // A size of 0 asks for the default size: 13 for the system font and 10 for the label font.
    EXPECT_EQ(NSFont::systemFontOfSize(0)->pointSize(), 13);
    EXPECT_EQ(NSFont::systemFontOfSize(0)->familyName()->UTF8String(), "DejaVu Sans");
    EXPECT_EQ(NSFont::boldSystemFontOfSize(12)->fontName()->UTF8String(), "DejaVuSans-Bold");
    EXPECT_EQ(NSFont::labelFontOfSize(0)->pointSize(), 10);
    EXPECT_EQ(NSFont::smallSystemFontSize(), 11);
    EXPECT_EQ(NSFont::systemFontSizeForControlSize(NSControlSizeMini), 9);
    // Only the project's fonts are visible, whatever else is installed.
    auto families = NSFontManager::sharedFontManager()->availableFontFamilies();
    ASSERT_GT(families->count(), 3u);
    // Every listed family must start with one of three prefixes. rfind(prefix, 0) == 0 is a
    // starts-with test.
    for (const Id& family : families->objects()) {
        std::string name = static_ref_cast<NSString>(family)->UTF8String();
        EXPECT_TRUE(name.rfind("DejaVu", 0) == 0 || name.rfind("Liberation", 0) == 0 || name.rfind("WenQuanYi", 0) == 0)
            << name;
    }
}

TEST(Fonts, FontManagerTraitsAndMembers)
{
    auto manager = NSFontManager::sharedFontManager();
    auto helvetica = NSFont::fontWithName("Helvetica"_ns, 11);
    // Adding the bold trait to the Helvetica alias gives the Liberation Sans bold face at the same
    // size. Removing it again must give a font equal to the original.
    auto bold = manager->convertFontToHaveTrait(helvetica, NSBoldFontMask);
    EXPECT_EQ(bold->fontName()->UTF8String(), "LiberationSans-Bold");
    EXPECT_EQ(bold->pointSize(), 11);
    EXPECT_EQ(manager->weightOfFont(bold), 9);
    EXPECT_TRUE(manager->convertFontToNotHaveTrait(bold, NSBoldFontMask)->isEqual(helvetica.get()));
    auto members = manager->availableMembersOfFontFamily("DejaVu Sans"_ns);
    ASSERT_TRUE(members);
    bool sawBold = false;
    // Each member entry is a four-element array. Index 0 is the font name, 2 is the weight and 3
    // is the trait mask; index 1 is not checked here.
    for (const Id& m : members->objects()) {
        auto entry = static_ref_cast<NSArray>(m);
        ASSERT_EQ(entry->count(), 4u);
        if (static_ref_cast<NSString>(entry->objectAtIndex(0))->UTF8String() == "DejaVuSans-Bold") {
            sawBold = true;
            EXPECT_EQ(static_ref_cast<NSNumber>(entry->objectAtIndex(2))->integerValue(), 9);
            EXPECT_TRUE(static_ref_cast<NSNumber>(entry->objectAtIndex(3))->unsignedIntegerValue() & NSBoldFontMask);
        }
    }
    EXPECT_TRUE(sawBold);
    // An unknown family gives a null array rather than an empty one.
    EXPECT_FALSE(manager->availableMembersOfFontFamily("Nimbus Sans"_ns));
}

TEST(AttributedString, RunsAreWhereAllAttributesAreEqual)
{
    // Color covers 0..6 and the font covers 3..8, which gives three runs: [0,3) color only, [3,6)
    // color and font, and [6,8) font only.
    auto s = NSMutableAttributedString::initWithString("abcdefgh"_ns);
    auto red = NSColor::redColor();
    auto font = NSFont::fontWithName("Helvetica"_ns, 12);
    s->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(0, 6));
    s->addAttribute(NSFontAttributeName, font, NSMakeRange(3, 5));
    NSRange run;
    s->attributesAtIndex(1, &run);
    EXPECT_EQ(run, NSMakeRange(0, 3));
    s->attributesAtIndex(4, &run);
    EXPECT_EQ(run, NSMakeRange(3, 3));
    NSRange longest;
    // The longest effective range looks at the color alone, so it spans the run boundary at 3 and
    // gives (0,6).
    s->attributeAtIndexLongestEffectiveRange(NSForegroundColorAttributeName, 4, &longest, NSMakeRange(0, 8));
    EXPECT_EQ(longest, NSMakeRange(0, 6));
    // Equal values merge runs again.
    s->addAttribute(NSForegroundColorAttributeName, NSColor::colorWithCalibratedRed(1, 0, 0, 1), NSMakeRange(6, 2));
    s->attributesAtIndex(7, &run);
    EXPECT_EQ(run, NSMakeRange(3, 5));
    // Inserted text takes the attributes before it.
    s->replaceCharactersInRange(NSMakeRange(8, 0), "ij"_ns);
    EXPECT_TRUE(s->attributeAtIndex(NSFontAttributeName, 9, nullptr));
    // With the color gone, the runs are [0,3) with no attributes and [3,10) with the font only.
    s->removeAttribute(NSForegroundColorAttributeName, NSMakeRange(0, 10));
    s->attributesAtIndex(0, &run);
    EXPECT_EQ(run, NSMakeRange(0, 3));
    EXPECT_EQ(s->attributesAtIndex(0, nullptr)->count(), 0u);
    // The substring "cde" holds one character with no attributes and two with the font, so it has
    // 2 runs.
    auto sub = s->attributedSubstringFromRange(NSMakeRange(2, 3));
    EXPECT_EQ(sub->string()->UTF8String(), "cde");
    EXPECT_EQ(sub->runs().size(), 2u);
    // Index 10 equals the length, which is out of range and must throw.
    EXPECT_THROW(s->attributesAtIndex(10, nullptr), NSException);
    // After deleting "abc", every remaining character has only the font. That makes a single run,
    // equal to a fresh string built with fontAttributes.
    s->deleteCharactersInRange(NSMakeRange(0, 3));
    EXPECT_EQ(s->runs().size(), 1u);
    EXPECT_TRUE(s->isEqual(NSAttributedString::initWithString("defghij"_ns, fontAttributes(font)).get()));
}

// Edits in place of a long text keep the runs what they would be if the text
// were built again: merged where neighbours are equal, found by every look-up.
TEST(AttributedString, EditsKeepTheRunsOfTheWholeText)
{
    // Styles 0 to 2 are one-key dictionaries and style 3 is the empty dictionary. model holds one
    // of these indices per character, in step with s.
    std::vector<Ref<NSDictionary>> styles;
    for (const char* name : {"a", "b", "c"})
        styles.push_back(NSDictionary::dictionaryWithObjectForKey(NSString::stringWithUTF8String(name), "style"_ns));
    styles.push_back(NSDictionary::dictionary());
    std::vector<int> model;  // the style of each character
    auto s = NSMutableAttributedString::initWithString(""_ns);
    // The fixed seed makes every run of the test perform the same 2000 edits.
    std::mt19937 random(29);
    // pick(n) is uniform over 0..n inclusive, which is n+1 values. So at may equal the length,
    // which appends, and length never runs past the end.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
    for (int step = 0; step < 2000; ++step) {
        // length is capped at 4 characters and at what remains after at, so an edit replaces
        // between 0 and 4 characters.
        const size_t at = pick(model.size()), length = pick(std::min<size_t>(4, model.size() - at));
        // A piece of up to three runs, or a plain string taking the
        // attributes of what it replaces.
        auto piece = NSMutableAttributedString::initWithString(""_ns);
        std::vector<int> pieceModel;
        const bool plain = pick(3) == 0;
        if (plain) {
            const size_t n = pick(3);
            // Style expected for plain inserted text: the style of the first replaced character,
            // else that of the character before, else that of the first character. An empty string
            // gives style 3, no attributes.
            int style = 3;
            if (length > 0) style = model[at];
            else if (at > 0) style = model[at - 1];
            else if (!model.empty()) style = model[0];
            s->replaceCharactersInRange(NSMakeRange(at, length), NSString::stringWithUTF16(std::u16string(n, u'x')));
            pieceModel.assign(n, style);
        } else {
            // Builds between 0 and 3 runs of 1 to 3 characters each, in styles 0 to 2. With zero
            // runs the piece is empty and the edit is a pure deletion. Neighbouring pieces of one
            // style must still merge in s.
            for (size_t r = pick(3); r > 0; --r) {
                const int style = int(pick(3));
                const size_t n = 1 + pick(2);
                piece->appendAttributedString(NSAttributedString::initWithString(
                    NSString::stringWithUTF16(std::u16string(n, u'y')), styles[size_t(style)]));
                pieceModel.insert(pieceModel.end(), n, style);
            }
            s->replaceCharactersInRange(NSMakeRange(at, length), piece);
        }
        // The model gets the same edit: first erase the replaced span, then insert the piece's
        // styles at the same place.
        model.erase(model.begin() + long(at), model.begin() + long(at + length));
        model.insert(model.begin() + long(at), pieceModel.begin(), pieceModel.end());
        ASSERT_EQ(s->length(), model.size()) << step;
        // Runs are maximal stretches of one style.
        size_t expectedRuns = 0;
        // Counts the run starts: index 0 and every index whose style differs from the one before.
        // For example, the model [0,0,1,0] gives 3 runs.
        for (size_t i = 0; i < model.size(); ++i) expectedRuns += i == 0 || model[i] != model[i - 1];
        ASSERT_EQ(s->runs().size(), expectedRuns) << step;
        for (int probe = 0; probe < 3 && !model.empty(); ++probe) {
            // pick(size - 1) gives an index from 0 to size-1, always inside the text.
            const size_t i = pick(model.size() - 1);
            NSRange run;
            ASSERT_TRUE(s->attributesAtIndex(i, &run)->isEqual(styles[size_t(model[i])].get())) << step;
            ASSERT_TRUE(run.location <= i && i < NSMaxRange(run)) << step;
            // The run must be maximal: the characters just before and just after it, where they
            // exist, have another style.
            ASSERT_TRUE(run.location == 0 || model[run.location - 1] != model[i]) << step;
            ASSERT_TRUE(NSMaxRange(run) == model.size() || model[NSMaxRange(run)] != model[i]) << step;
        }
    }
}

TEST(StringDrawing, SizeIsTheSumOfAdvancesAndTheLineHeight)
{
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    // The text includes the pair "AV", so an exact sum of single advances also shows that no pair
    // kerning is applied.
    auto text = u"Hello, AV"_ns;
    CGFloat width = 0;
    for (char16_t c : text->utf16()) width += font->advancementForGlyph(font->glyphForCharacter(c)).width;
    NSSize size = NSStringExt::sizeWithAttributes(text, fontAttributes(font));
    EXPECT_DOUBLE_EQ(size.width, width);
    // The height of one line is the ascender minus the descender plus the leading.
    EXPECT_DOUBLE_EQ(size.height, font->ascender() - font->descender() + font->leading());
    EXPECT_EQ(NSStringExt::sizeWithAttributes(text, fontAttributes(font)), size);  // stable
    auto kerned = NSMutableDictionary::dictionaryWithDictionary(fontAttributes(font));
    kerned->setObject(NSNumber::numberWithDouble(1.5), NSKernAttributeName);
    // A kern of 1.5 is added after each of the 9 characters, the last one included: 9 * 1.5 =
    // 13.5.
    EXPECT_DOUBLE_EQ(NSStringExt::sizeWithAttributes(text, kerned).width, width + 1.5 * 9);
    // Each line of "a\nb" has the height of one line, so two lines give twice the height.
    EXPECT_DOUBLE_EQ(NSStringExt::sizeWithAttributes("a\nb"_ns, fontAttributes(font)).height, 2 * size.height);
    // "fi" stays two glyphs: ligatures are off.
    auto rec = CGRecordingContext::create({100, 100});
    Current current(rec, true);
    NSStringExt::drawAtPoint("fi"_ns, {0, 0}, fontAttributes(font));
    // Both characters of "fi" are drawn in one glyph operation.
    ASSERT_EQ(glyphDraws(rec).size(), 1u);
    EXPECT_EQ(glyphDraws(rec)[0]->glyphs.size(), 2u);
}

// ControlText measures with a {size, bold} pair. expected is the plain 13 pt DejaVu Sans advance
// sum, and 26 pt must give exactly twice that.
TEST(ControlText, WidthsFollowTheSizeAndWeightWhateverWasMeasuredBefore)
{
    const std::u16string text = u"Grid 42";
    auto regular = NSFont::fontWithName("DejaVu Sans"_ns, 13);
    CGFloat expected = 0;
    for (char16_t c : text) expected += regular->advancementForGlyph(regular->glyphForCharacter(c)).width;
    // Asked in turns, so a reused measure of another size or weight shows.
    for (int round = 0; round < 2; ++round) {
        EXPECT_DOUBLE_EQ(ControlText::width(text, {13, false}), expected);
        EXPECT_DOUBLE_EQ(ControlText::width(text, {26, false}), 2 * expected);
        EXPECT_GT(ControlText::width(text, {13, true}), expected);
        // There is one caret offset per character boundary: 7 characters give 8 offsets.
        EXPECT_EQ(ControlText::caretOffsets(text, {13, false}).size(), text.size() + 1);
    }
}

TEST(StringDrawing, LayoutsAreReusedForEqualTextAttributesAndLimits)
{
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 12);
    auto text = u"Reused label"_ns;
    // This first measure may or may not make a layout, so the counter is read only after it.
    const CGFloat width = NSStringExt::sizeWithAttributes(text, fontAttributes(font)).width;
    // Equal attributes in another dictionary: the layout is found again.
    const uint64_t made = NSAttributedStringExt::layoutsMade();
    EXPECT_EQ(NSStringExt::sizeWithAttributes(text, fontAttributes(font)).width, width);
    EXPECT_EQ(NSAttributedStringExt::layoutsMade(), made);
    // A mutable dictionary changed after use, another limit, other text:
    // each is laid out afresh.
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(fontAttributes(font));
    // The mutable dictionary is still equal to fontAttributes here, so it finds the cached layout
    // and adds nothing to the counter.
    EXPECT_EQ(NSStringExt::sizeWithAttributes(text, attributes).width, width);
    attributes->setObject(NSNumber::numberWithDouble(2), NSKernAttributeName);
    // A kern of 2 after each of the 12 characters of "Reused label" adds 24.
    EXPECT_DOUBLE_EQ(NSStringExt::sizeWithAttributes(text, attributes).width, width + 2 * 12);
    const NSRect wrapped = NSStringExt::boundingRectWithSize(
        text, NSMakeSize(50, 100), NSStringDrawingUsesLineFragmentOrigin, fontAttributes(font));
    // The 50-point width limit forces the label onto several lines, so the bounding height exceeds
    // that of one line.
    EXPECT_GT(wrapped.size.height, NSStringExt::sizeWithAttributes(text, fontAttributes(font)).height);
    EXPECT_LT(NSStringExt::sizeWithAttributes(u"Reused"_ns, fontAttributes(font)).width, width);
    EXPECT_EQ(NSAttributedStringExt::layoutsMade(), made + 3);
    // So is a paragraph style changed in place after use.
    auto style = NSMutableParagraphStyle::paragraphStyle();
    auto styled = NSMutableDictionary::dictionaryWithDictionary(fontAttributes(font));
    styled->setObject(style, NSParagraphStyleAttributeName);
    EXPECT_EQ(NSStringExt::sizeWithAttributes(text, styled).width, width);
    style->setFirstLineHeadIndent(10);
    EXPECT_EQ(NSStringExt::sizeWithAttributes(text, styled).width, width + 10);
}

TEST(StringDrawing, NarrowRectanglesWrapByCharactersAndClip)
{
    auto rec = CGRecordingContext::create({100, 100});
    Current current(rec, true);
    auto attrs = fontAttributes(NSFont::fontWithName("Helvetica"_ns, 12));
    // At 8 points wide the rectangle holds one digit per line. The three glyphs are drawn one per
    // operation, on three different baselines.
    NSStringExt::drawInRect("123"_ns, NSMakeRect(0, 0, 8, 50), attrs);
    std::set<CGFloat> baselines;
    size_t glyphs = 0;
    for (const auto* op : glyphDraws(rec)) {
        glyphs += op->glyphs.size();
        for (CGPoint p : op->positions) baselines.insert(p.y);
        EXPECT_EQ(op->glyphs.size(), 1u);
    }
    EXPECT_EQ(glyphs, 3u);
    EXPECT_EQ(baselines.size(), 3u);
    // drawInRect clips to the rectangle before drawing anything.
    EXPECT_EQ(rec->operations().front().kind, CGRecordedOperation::Kind::Clip);
    // Words move to the next line whole.
    rec->clear();
    // At 25 points, "aa " fits on the first line and "bb" wraps whole. The trailing space stays on
    // the first line.
    NSStringExt::drawInRect("aa bb"_ns, NSMakeRect(0, 0, 25, 50), attrs);
    ASSERT_EQ(glyphDraws(rec).size(), 2u);
    EXPECT_EQ(glyphDraws(rec)[0]->glyphs.size(), 3u);  // "aa " with its space
    EXPECT_EQ(glyphDraws(rec)[1]->glyphs.size(), 2u);
}

TEST(StringDrawing, TruncationModesPlaceTheEllipsis)
{
    auto font = NSFont::fontWithName("Helvetica"_ns, 12);
    // Glyphs to look for: the ellipsis for U+2026, the first letter 'H' and the last letter 'd'.
    NSGlyph ellipsis = font->glyphForCharacter(0x2026), h = font->glyphForCharacter('H'),
            d = font->glyphForCharacter('d');
    // Each case states whether the ellipsis must be the first glyph or the last one. Middle
    // truncation expects it at neither end but somewhere inside.
    struct Case {
        NSLineBreakMode mode;
        bool ellipsisFirst, ellipsisLast;
    } cases[] = {{NSLineBreakByTruncatingTail, false, true},
                 {NSLineBreakByTruncatingHead, true, false},
                 {NSLineBreakByTruncatingMiddle, false, false}};
    for (const Case& c : cases) {
        auto style = NSMutableParagraphStyle::paragraphStyle();
        style->setLineBreakMode(c.mode);
        auto attrs =
            NSDictionary::dictionaryWithEntries({{NSFontAttributeName, font}, {NSParagraphStyleAttributeName, style}});
        auto rec = CGRecordingContext::create({200, 100});
        Current current(rec, false);
        // "Hello wide world" is wider than 50 points, so each mode must truncate it to one glyph
        // run.
        NSStringExt::drawInRect("Hello wide world"_ns, NSMakeRect(0, 0, 50, 30), attrs);
        auto draws = glyphDraws(rec);
        ASSERT_EQ(draws.size(), 1u);
        const auto& g = draws[0]->glyphs;
        ASSERT_GE(g.size(), 2u);
        EXPECT_EQ(g.front() == ellipsis, c.ellipsisFirst) << c.mode;
        EXPECT_EQ(g.back() == ellipsis, c.ellipsisLast) << c.mode;
        if (c.mode == NSLineBreakByTruncatingTail) {
            EXPECT_EQ(g.front(), h);
        } else if (c.mode == NSLineBreakByTruncatingHead) {
            EXPECT_EQ(g.back(), d);
        } else {
            EXPECT_NE(std::find(g.begin(), g.end(), ellipsis), g.end());
        }
        // The drawn glyphs, ellipsis included, must fit the 50-point width.
        CGFloat width = 0;
        for (NSGlyph glyph : g) width += font->advancementForGlyph(glyph).width;
        EXPECT_LE(width, 50);
    }
}

TEST(StringDrawing, TextIsUprightInFlippedAndUnflippedContexts)
{
    // Cairo's image space has y growing down, which goes with a flipped context. For the unflipped
    // case the transform maps y to 40 - y so y grows up. Either way the T must come out upright in
    // the image.
    for (bool flipped : {false, true}) {
        auto port = CGCairoContext::createForImage(CGImage::create(40, 40));
        if (!flipped) port->setCTM({1, 0, 0, -1, 0, 40});
        Current current(port, flipped);
        NSStringExt::drawAtPoint("T"_ns, {10, 5}, fontAttributes(NSFont::fontWithName("DejaVu Sans"_ns, 24)));
        port->flush();
        // The T's bar is the widest row of ink and lies at the top of the glyph.
        int top = -1, bottom = -1, widestRow = -1, widest = 0;
        for (int y = 0; y < 40; ++y) {
            int ink = 0;
            for (int x = 0; x < 40; ++x)
                ink += (port->image()->pixel(static_cast<size_t>(x), static_cast<size_t>(y)) >> 24) > 128;
            if (ink == 0) continue;
            if (top < 0) top = y;
            bottom = y;
            if (ink > widest) widest = ink, widestRow = y;
        }
        ASSERT_GE(top, 0) << "flipped " << flipped;
        // The bar must lie within 3 rows of the topmost ink, and the stem must reach more than 10
        // rows below it.
        EXPECT_LE(widestRow - top, 3) << "flipped " << flipped;
        EXPECT_GT(bottom - widestRow, 10) << "flipped " << flipped;
    }
}

TEST(StringDrawing, UnderlinesFollowTheirStyleAndPattern)
{
    auto font = NSFont::fontWithName("Helvetica"_ns, 12);
    // Expected operations per underline style: single gives one fill, double gives two fills, and
    // a dash pattern gives one stroke with a two-entry dash array instead of any fill.
    struct Case {
        NSInteger style;
        size_t fills, strokes;
    } cases[] = {{NSUnderlineStyleSingle, 1, 0},
                 {NSUnderlineStyleDouble, 2, 0},
                 {NSUnderlineStyleSingle | NSUnderlinePatternDash, 0, 1}};
    for (const Case& c : cases) {
        auto attrs = NSDictionary::dictionaryWithEntries(
            {{NSFontAttributeName, font}, {NSUnderlineStyleAttributeName, NSNumber::numberWithInteger(c.style)}});
        auto rec = CGRecordingContext::create({100, 100});
        Current current(rec, true);
        NSStringExt::drawAtPoint("ab"_ns, {0, 0}, attrs);
        size_t fills = 0, strokes = 0;
        for (const auto& op : rec->operations()) {
            if (op.kind == CGRecordedOperation::Kind::Fill) {
                ++fills;
                // Below the baseline, across both glyphs.
                EXPECT_GT(op.path.bounds().origin.y, font->ascender());
                EXPECT_NEAR(op.path.bounds().size.width, NSStringExt::sizeWithAttributes("ab"_ns, attrs).width, 1e-9);
            }
            if (op.kind == CGRecordedOperation::Kind::Stroke) {
                ++strokes;
                EXPECT_EQ(op.strokeStyle.dash.size(), 2u);
            }
        }
        EXPECT_EQ(fills, c.fills) << c.style;
        EXPECT_EQ(strokes, c.strokes) << c.style;
    }
}

TEST(Fonts, GlyphOutlinesGoIntoPathsAtTheCurrentPoint)
{
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 20);
    NSGlyph glyphs[] = {font->glyphForCharacter('H'), font->glyphForCharacter('x')};
    auto path = NSBezierPath::bezierPath();
    // Appending a glyph needs a current point, so an empty path throws.
    EXPECT_THROW(path->appendBezierPathWithGlyph(glyphs[0], font), NSException);
    path->moveToPoint({100, 50});
    path->appendBezierPathWithGlyphs(glyphs, 2, font);
    NSRect bounds = path->bounds();
    // Outlines go in with y up from the pen's baseline. 'H' reaches the cap height, and neither
    // 'H' nor 'x' drops below the baseline.
    EXPECT_NEAR(NSMaxY(bounds), 50 + font->capHeight(), 0.01);  // y up from the baseline
    EXPECT_NEAR(NSMinY(bounds), 50, 0.01);
    CGFloat advance = font->advancementForGlyph(glyphs[0]).width + font->advancementForGlyph(glyphs[1]).width;
    // After the glyphs the current point has moved right by the sum of the two advances.
    EXPECT_NEAR(path->currentPoint().x, 100 + advance, 1e-9);
    EXPECT_GE(NSMinX(bounds), 100);
    EXPECT_LE(NSMaxX(bounds), 100 + advance);  // the pen ends after the last advance
}

// An outline taken before any drawing must match one taken after drawing the same glyph rotated
// and scaled, at the outline's size and at another.
TEST(Fonts, GlyphOutlinesDoNotDependOnTextDrawnBefore)
{
    auto font = NSFont::fontWithName("DejaVu Sans"_ns, 30);
    NSGlyph g = font->glyphForCharacter('g');
    auto outline = [&] {
        auto path = NSBezierPath::bezierPath();
        path->moveToPoint({10, 20});
        path->appendBezierPathWithGlyph(g, font);
        return path->bounds();
    };
    NSRect before = outline();
    // Drawn turned and scaled, at the size of the outline and at others.
    for (CGFloat size : {30.0, 11.0}) {
        auto port = CGCairoContext::createForImage(CGImage::create(80, 80));
        // The transform scales by 1.5 with y flipped, moves the origin to the centre of the image,
        // and rotates by 0.7 radians.
        port->setCTM(CGAffineTransformRotate(CGAffineTransformMake(1.5, 0, 0, -1.5, 40, 40), 0.7));
        Current current(port, false);
        NSStringExt::drawAtPoint("gag"_ns, {0, 0}, fontAttributes(NSFont::fontWithName("DejaVu Sans"_ns, size)));
        port->flush();
    }
    NSRect after = outline();
    // The bounds are compared field by field to within 1e-9, so any change in the outline shows.
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-9);
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-9);
    EXPECT_NEAR(after.size.width, before.size.width, 1e-9);
    EXPECT_NEAR(after.size.height, before.size.height, 1e-9);
}
