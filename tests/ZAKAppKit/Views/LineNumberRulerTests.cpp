/*
 * Checks a vertical line-number ruler attached to a scroll view. It keeps a table of line starts
 * for a text view (or one entry per row for a table view), and the table is patched on every edit;
 * a random-edit loop compares the patched table with a fresh count after each step. It also checks
 * that the ruler's thickness follows the widest number, that labels, markers and the edge line are
 * drawn beside their lines, that positions map back to lines, and that archiving and copying
 * preserve the ruler and its markers. In LineNumberRulerTest, useText or useTable installs a
 * document view and only then builds the ruler, choosing the marker-capable class when withMarkers
 * is set, and drawnLabels records one drawing pass and reads the digits back. MarkerRulerTest adds
 * clicks that toggle markers, and checks that markers follow their lines through edits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTableColumn.h"
#include "AppKit/NSTableView.h"
#include "AppKit/NSTextStorage.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUnarchiver.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineNumberRuler.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineNumberRulerWithMarker.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKRulerMarker.h"

namespace {

// A table data source whose row count is whatever count holds.
class Rows : public NSObject, public NSTableViewDataSource {
    NS_OBJECT(Rows, NSObject)
protected:
    Rows() = default;

public:
    NSInteger count = 0;
    std::optional<NSInteger> numberOfRowsInTableView(NSTableView*) override { return count; }
};
NS_CLASS_DEFINE(Rows)

Ref<NSImage> markerImage()
{
    // A solid blue 10×8 image; its width of 10 shows up in the marker's expected x of width − 10 −
    // 1.
    return NSImage::imageWithSize(NSMakeSize(10, 8), false, [](NSRect r) {
        NSColor::blueColor()->setFill();
        NSRectFill(r);
        return true;
    });
}

// String drawing records glyphs only: read the digits back through the font.
std::u16string digitsOf(const CGRecordedOperation& op)
{
    // Each glyph is compared with the glyphs of '0' to '9'; glyphs that are not digits are
    // dropped, so only the number remains.
    std::u16string text;
    for (uint32_t glyph : op.glyphs)
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            if (op.font->glyphForCharacter(digit) == glyph) text += digit;
    return text;
}

struct Label {
    std::u16string text;
    // The y after the CTM, on a flipped device, so it grows downwards from the ruler's top.
    CGFloat y;  // glyph baseline in the ruler
    CGRGBA color;
};

class LineNumberRulerTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // The scroll view fills the 400×300 window; the vertical scroller is requested before any
        // ruler is attached.
        window = makeWindow(NSMakeRect(100, 100, 400, 300), NSColor::whiteColor());
        scroll = NSObject::alloc<NSScrollView>();
        scroll->initWithFrame(NSMakeRect(0, 0, 400, 300));
        scroll->setHasVerticalScroller(true);
        window->contentView()->addSubview(scroll);
    }

    Ref<NSTextView> useText(const std::u16string& text)
    {
        auto textView = NSObject::alloc<NSTextView>();
        textView->initWithFrame(NSMakeRect(0, 0, 350, 300));
        // A fixed font and size keep the line heights the same from one run to the next.
        textView->setFont(NSFont::fontWithName("DejaVu Sans"_ns, 12));
        textView->setString(NSString::stringWithUTF16(text));
        scroll->setDocumentView(textView);
        // The ruler is built only after the document view is set, so it is created for this text
        // view (the initialiser test sees the text view as the client).
        attachRuler();
        return textView;
    }

    Ref<NSTableView> useTable(NSInteger rows)
    {
        // The data source is kept in a fixture field for as long as the table is used.
        source = NSObject::make<Rows>();
        source->count = rows;
        auto table = NSObject::alloc<NSTableView>();
        table->initWithFrame(NSMakeRect(0, 0, 350, 300));
        table->addTableColumn(NSObject::alloc<NSTableColumn>()->initWithIdentifier("c"_ns));
        table->setDataSource(source);
        scroll->setDocumentView(table);
        attachRuler();
        return table;
    }

    void attachRuler()
    {
        // withMarkers must already be set when this runs; MarkerRulerTest sets it in SetUp, before
        // any useText or useTable.
        ruler = withMarkers ? NSObject::alloc<ZAKLineNumberRulerWithMarker>()->initWithScrollView(scroll)
                            : NSObject::alloc<ZAKLineNumberRuler>()->initWithScrollView(scroll);
        scroll->setVerticalRulerView(ruler);
        scroll->setHasVerticalRuler(true);
        scroll->setRulersVisible(true);
        pump();
    }

    // What the ruler draws: its labels, in order, and its marker images.
    std::vector<Label> drawnLabels(std::vector<CGRecordedOperation>* images = nullptr)
    {
        // The context is flipped, so label y values are measured down from the ruler's top, as
        // table rows are.
        auto rec = CGRecordingContext::create({100, 400});
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, true));
        ruler->drawHashMarksAndLabelsInRect(ruler->bounds());
        NSGraphicsContext::restoreGraphicsState();
        std::vector<Label> labels;
        for (const auto& op : rec->operations()) {
            if (op.kind == CGRecordedOperation::Kind::Glyphs)
                labels.push_back(
                    {digitsOf(op), CGPointApplyAffineTransform(op.positions.at(0), op.ctm).y, op.paint.color});
            // Image operations are collected only when the caller passes somewhere to put them.
            if (op.kind == CGRecordedOperation::Kind::Image && images) images->push_back(op);
        }
        return labels;
    }

    Ref<NSWindow> window;
    Ref<NSScrollView> scroll;
    Ref<ZAKLineNumberRuler> ruler;
    Ref<Rows> source;
    bool withMarkers = false;
};

}

TEST_F(LineNumberRulerTest, LinesStartAfterEachTerminator)
{
    struct Case {
        std::u16string text;
        std::vector<NSUInteger> starts;
    } cases[] = {
        {u"a\nb\n", {0, 2, 4}},
        {u"a\nb", {0, 2}},
        {u"", {0}},
        {u"a\r\nb\rc\u2029", {0, 3, 5, 7}},
    };
    for (const auto& c : cases) {
        auto textView = useText(c.text);
        EXPECT_EQ(ruler->lineStarts(), c.starts) << ruler->lineStarts().size();
        EXPECT_EQ(ruler->lineIndices()->count(), c.starts.size());
        // Every index answers the line holding it.
        for (size_t line = 0; line < c.starts.size(); ++line)
            EXPECT_EQ(ruler->lineNumberForCharacterIndex(c.starts[line], textView->string()), line);
    }
    // Indexes beyond 32 bits compare as they are.
    auto textView = useText(u"x\ny\n");
    // An index far past the end (2^33) answers the last line, index 2 of the starts 0, 2, 4, with
    // nothing truncated to 32 bits.
    EXPECT_EQ(ruler->lineNumberForCharacterIndex(NSUInteger(1) << 33, textView->string()), 2u);
}

namespace {

// The line starts of a plain copy of the text, counted line by line.
std::vector<NSUInteger> linesFromScratch(const std::u16string& text)
{
    auto string = NSString::stringWithUTF16(text);
    std::vector<NSUInteger> starts{0};
    for (;;) {
        NSUInteger end = 0, contentsEnd = 0;
        string->getLineStart(nullptr, &end, &contentsEnd, NSMakeRange(starts.back(), 0));
        if (contentsEnd == end) break;  // the last line, with no terminator
        starts.push_back(end);
    }
    return starts;
}

}

TEST_F(LineNumberRulerTest, EditsPatchTheLineStartsExactlyAsACountFromScratch)
{
    // Long enough that edits far apart move the table's gap and the
    // storage's gap over many lines; edits go through the storage and
    // through the text view's typing.
    std::u16string plain;
    // 80 repetitions give a few hundred lines that mix LF, CRLF, CR, U+2029 and a surrogate pair.
    for (int i = 0; i < 80; ++i)
        plain += i % 3 == 0 ? u"one\ntwo\r\n" : i % 3 == 1 ? u"th\rree\u2029" : u"\n\U0001F600";
    auto textView = useText(plain);
    auto storage = textView->textStorage();
    ASSERT_EQ(ruler->lineStarts(), linesFromScratch(plain));
    // The fixed seed makes every run replay the same 800 edits, so a failing step can be
    // reproduced.
    std::mt19937 random(23);
    // The pieces can join with their neighbours: "\r" inserted before "\n" forms one CRLF and
    // merges two lines; the empty piece turns the edit into a deletion.
    const std::u16string pieces[] = {u"\n", u"\r",   u"\r\n", u"ab",     u"x\ny",       u"\u2028", u"\u2029",
                                     u"",   u"\n\n", u"\n\r", u"\u0085", u"\U0001F600", u"q\r",    u"\r\n\r"};
    for (int step = 0; step < 800; ++step) {
        const NSUInteger length = plain.size();
        // Mostly near the last edit, as typing is; now and then anywhere.
        const NSUInteger at = random() % (length + 1);
        // The span never runs past the text's end; every 50th step it is up to 59 characters long,
        // and otherwise up to 3.
        const NSUInteger span = std::min<NSUInteger>(length - at, step % 50 == 0 ? random() % 60 : random() % 4);
        const auto& piece = pieces[random() % std::size(pieces)];
        // An empty piece with an empty span goes through the storage, because deleteBackward with
        // no selection would delete a character that the mirrored replace leaves in place.
        if (step % 2 == 0 || (piece.empty() && span == 0)) {
            storage->replaceCharactersInRange(NSMakeRange(at, span), NSString::stringWithUTF16(piece));
        } else {
            textView->setSelectedRange(NSMakeRange(at, span));
            // With a non-empty selection, deleteBackward removes just the selection, which matches
            // replacing the span with nothing.
            if (piece.empty()) textView->deleteBackward(nullptr);
            else textView->insertText(NSString::stringWithUTF16(piece));
        }
        // The std::u16string is kept as the mirror of the storage, and the expected starts are
        // counted from it.
        plain.replace(at, span, piece);
        const auto expected = linesFromScratch(plain);
        ASSERT_EQ(ruler->lineStarts(), expected) << "step " << step << " at " << at << " span " << span;
        const NSUInteger probe = random() % (length + 1);
        const auto line = size_t(std::upper_bound(expected.begin(), expected.end(), probe) - expected.begin()) - 1;
        // With no string passed, the ruler has to answer from its own patched table.
        ASSERT_EQ(ruler->lineNumberForCharacterIndex(probe, nullptr), line) << "step " << step;
    }
    // Checks that the mirror and the storage agree after all the edits, so the comparisons above
    // were against the right text.
    EXPECT_EQ(storage->string()->utf16(), plain);
}

TEST_F(LineNumberRulerTest, ThicknessFitsTheWidestNumberOneTurnLater)
{
    auto textView = useText(u"");
    // The width of a run of '8's of the given count, measured with the ruler's own text
    // attributes.
    const auto width = [&](int digits) {
        return NSStringExt::sizeWithAttributes(NSString::stringWithUTF8String(std::string(size_t(digits), '8').c_str()),
                                               ruler->textAttributes())
            .width;
    };
    struct Case {
        int lines, digits;
    } cases[] = {{1, 1}, {9, 1}, {10, 2}, {100, 3}, {1000, 4}};
    for (const auto& c : cases) {
        std::u16string text;
        for (int i = 1; i < c.lines; ++i) text += u"\n";
        textView->setString(NSString::stringWithUTF16(text));
        // Width plus 12, at least 24, rounded up after narrowing to float; for one digit the 24
        // minimum applies whenever an '8' is narrower than 12.
        const CGFloat expected = std::ceil(float(std::max(width(c.digits) + 12, 24.0)));
        EXPECT_EQ(ruler->requiredThickness(), expected) << c.lines;
        EXPECT_GE(ruler->requiredThickness(), 24);
        // requiredThickness already reflects the text, but the rule thickness is only applied on a
        // later run-loop turn.
        pump();
        // Within one point of it: a difference of one is not worth a resize.
        EXPECT_NEAR(ruler->ruleThickness(), expected, 1) << c.lines;
        EXPECT_EQ(ruler->frame().size.width, ruler->ruleThickness());
        EXPECT_EQ(scroll->contentView()->frame().origin.x, ruler->ruleThickness());
    }
    // A difference of exactly one point is left alone.
    const CGFloat required = ruler->requiredThickness();
    for (CGFloat off : {1.0, 2.0}) {
        ruler->setRuleThickness(required - off);
        ruler->invalidateLineIndices();
        ruler->calculateLines();
        EXPECT_EQ(ruler->ruleThickness(), required - off) << "not during the count";
        pump();
        EXPECT_EQ(ruler->ruleThickness(), off == 1 ? required - 1 : required) << off;
    }
}

TEST_F(LineNumberRulerTest, LabelsMarkersAndTheEdgeAreDrawnBesideTheirLines)
{
    std::u16string text;
    for (int i = 1; i <= 60; ++i) text += u"line\n";
    auto textView = useText(text);
    pump();
    const CGFloat width = ruler->bounds().size.width;
    auto labels = drawnLabels();
    // At least ten of the 60 lines must be visible in the 300-point view for the indexes used
    // below to exist.
    ASSERT_GE(labels.size(), 10u);
    EXPECT_EQ(labels[0].text, u"1");
    EXPECT_EQ(labels[4].text, u"5");
    EXPECT_EQ(labels[0].color, (CGRGBA{0, 0, 0, 1}));
    // Each label is centred on its line: the baselines step by the line height.
    auto layout = textView->layoutManager();
    // The rectangle of a zero-length range at a line's start gives that line's top and height.
    const auto rectOf = [&](NSUInteger line) {
        return layout->rectArrayForCharacterRange(NSMakeRange(ruler->lineStarts()[line], 0), NSMakeRange(NSNotFound, 0),
                                                  textView->textContainer())[0];
    };
    // Labels are placed relative to their lines, so the baselines step exactly as the line tops
    // do.
    EXPECT_NEAR(labels[4].y - labels[0].y, NSMinY(rectOf(4)) - NSMinY(rectOf(0)), 0.01);

    auto marker =
        NSObject::alloc<ZAKLineNumberRulerMarker>()->initWithRulerView(ruler, 5, markerImage(), NSMakePoint(0, 4));
    ruler->addMarker(marker);
    auto second =
        NSObject::alloc<ZAKLineNumberRulerMarker>()->initWithRulerView(ruler, 5, markerImage(), NSMakePoint(0, 4));
    ruler->addMarker(second);
    EXPECT_EQ(ruler->markerAtLine(5), second);
    EXPECT_FALSE(ruler->markerAtLine(4));
    auto platformMarker = ZAKRulerMarker::leftEdgeRulerMarkerForRulerView(ruler);
    ruler->addMarker(platformMarker);
    auto all = ruler->markers();
    ASSERT_EQ(all->count(), 2u);
    // The expected order puts the edge marker first, even though it was added after the line
    // markers.
    EXPECT_EQ(all->objectAtIndex(0), Id(platformMarker));
    EXPECT_EQ(all->objectAtIndex(1), Id(second));

    std::vector<CGRecordedOperation> images;
    labels = drawnLabels(&images);
    EXPECT_EQ(labels[4].color, (CGRGBA{1, 1, 1, 1}));
    EXPECT_EQ(labels[3].color, (CGRGBA{0, 0, 0, 1}));
    ASSERT_EQ(images.size(), 1u);
    // x = width - image width - 1, centred on the line less the origin's y.
    const NSRect line5 = rectOf(4);
    const CGPoint corner =
        CGPointApplyAffineTransform(CGPointApplyAffineTransform({0, 0}, images[0].imageToUser), images[0].ctm);
    const CGPoint far =
        CGPointApplyAffineTransform(CGPointApplyAffineTransform({10, 8}, images[0].imageToUser), images[0].ctm);
    // Corners are mapped through the image and user transforms, so flips cannot mix up which
    // corner is lowest.
    EXPECT_NEAR(std::min(corner.x, far.x), width - 10 - 1, 0.01);
    EXPECT_NEAR(std::min(corner.y, far.y),
                NSMinY(line5) + textView->textContainerInset().height + line5.size.height / 2 - 4, 0.01);

    // The edge line shows in the window, one pixel inside the ruler's right edge.
    pump();
    // The pixel in the column just inside the ruler's right edge is the dark edge line, and the
    // column to its left is not.
    EXPECT_EQ(screenPixel(100 + int(width) - 1, 1080 - 400 + 150), 0xFF555555u);
    EXPECT_NE(screenPixel(100 + int(width) - 2, 1080 - 400 + 150), 0xFF555555u);

    // Removing every marker also empties markerAtLine.
    ruler->removeAllMarker();
    EXPECT_EQ(ruler->markers()->count(), 0u);
    EXPECT_FALSE(ruler->markerAtLine(5));
}

// Locations map to one-based lines (unlike lineNumberForCharacterIndex); the lines start at 0, 6
// and 13.
TEST_F(LineNumberRulerTest, PositionsFindTheirLinesAndNothingBelowTheLast)
{
    auto textView = useText(u"first\nsecond\nthird");
    auto layout = textView->layoutManager();
    const CGFloat inset = textView->textContainerInset().height;
    const auto top = [&](NSUInteger index) {
        return NSMinY(layout->rectArrayForCharacterRange(NSMakeRange(index, 0), NSMakeRange(NSNotFound, 0),
                                                         textView->textContainer())[0]) +
               inset;
    };
    struct Case {
        CGFloat location;
        NSUInteger line;
    } cases[] = {
        {top(0), 1}, {top(6) - 0.5, 1}, {top(6), 2}, {top(13) + 1, 3}, {top(13) + 200, NSUInteger(NSNotFound)},
    };
    for (const auto& c : cases) EXPECT_EQ(ruler->lineNumberForLocation(c.location), c.line) << c.location;

    // A table's rows are found where their labels are drawn: below the
    // header, scrolled.
    auto table = useTable(30);
    // Row 1's origin y is the distance from one row to the next; scrolling by three such steps
    // puts row 4 just below the header.
    const CGFloat pitch = table->rectOfRow(1).origin.y;
    const CGFloat header = table->headerView()->frame().size.height;
    ASSERT_GT(header, 0);
    scroll->contentView()->scrollToPoint(NSMakePoint(0, 3 * pitch));
    pump();
    struct TableCase {
        CGFloat location;
        NSUInteger line;
    } rows[] = {
        {header + 1, 4}, {header + pitch + 1, 5}, {header - 1, NSUInteger(NSNotFound)}, {1000, NSUInteger(NSNotFound)}};
    for (const auto& c : rows) EXPECT_EQ(ruler->lineNumberForLocation(c.location), c.line) << c.location;
}

TEST_F(LineNumberRulerTest, TableRowsAreNumberedBelowTheHeader)
{
    auto table = useTable(5);
    const CGFloat header = table->headerView()->frame().size.height;
    ASSERT_GT(header, 0);
    // A table gets one start per row, 0 to 4, instead of character indexes.
    EXPECT_EQ(ruler->lineStarts(), (std::vector<NSUInteger>{0, 1, 2, 3, 4}));
    const auto labels = drawnLabels();
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].text, u"1");
    EXPECT_EQ(labels[4].text, u"5");
    // Centred in rows of rowHeight, the first one just below the header.
    const auto size = NSStringExt::sizeWithAttributes("1"_ns, ruler->textAttributes());
    // The label's box is centred in a row of rowHeight just below the header, so its baseline must
    // fall inside that box.
    const CGFloat top = header + (table->rowHeight() - size.height) / 2;
    EXPECT_GT(labels[0].y, top);
    EXPECT_LT(labels[0].y, top + size.height);
    EXPECT_NEAR(labels[1].y - labels[0].y, table->rectOfRow(1).origin.y, 0.01);
}

TEST_F(LineNumberRulerTest, RulerAndMarkersKeepTheirValuesInBothArchives)
{
    useText(u"a\nb\n");
    ruler->setFont(NSFont::fontWithName("DejaVu Sans"_ns, 9));
    ruler->setTextColor(NSColor::redColor());
    ruler->setBackgroundColor(NSColor::yellowColor());
    auto marker =
        NSObject::alloc<ZAKLineNumberRulerMarker>()->initWithRulerView(ruler, 2, markerImage(), NSMakePoint(0, 6.5));
    ruler->addMarker(marker);
    // Only these classes may be decoded; the same allow-list serves the keyed and the unkeyed
    // archive.
    const NSClassList allowed = {&ZAKLineNumberRuler::classRecord(),
                                 &ZAKLineNumberRulerMarker::classRecord(),
                                 &NSFont::classRecord(),
                                 &NSColor::classRecord(),
                                 &NSArray::classRecord(),
                                 &NSData::classRecord(),
                                 &NSNumber::classRecord(),
                                 &NSString::classRecord()};
    for (bool keyed : {true, false}) {
        const auto roundTrip = [&](const Id& object) {
            return keyed
                       ? NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(object),
                                                                    allowed)
                       : NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(object), allowed);
        };
        auto back = dynamic_ref_cast<ZAKLineNumberRuler>(roundTrip(ruler));
        ASSERT_TRUE(back) << keyed;
        EXPECT_EQ(back->orientation(), NSVerticalRuler);
        ASSERT_TRUE(back->font());
        EXPECT_EQ(back->font()->pointSize(), 9);
        EXPECT_TRUE(back->textColor()->isEqual(NSColor::redColor().get()));
        // No alternate text colour was set, so none comes back from the archive.
        EXPECT_FALSE(back->alternateTextColor());
        EXPECT_TRUE(back->backgroundColor()->isEqual(NSColor::yellowColor().get()));
        EXPECT_EQ(back->markers()->count(), 0u) << "line markers are not archived";
        auto markerBack = dynamic_ref_cast<ZAKLineNumberRulerMarker>(roundTrip(marker));
        ASSERT_TRUE(markerBack);
        EXPECT_EQ(markerBack->lineNumber(), 2u);
        EXPECT_EQ(markerBack->imageOrigin(), NSMakePoint(0, 6.5));
    }
    // A copy keeps the line number and still refers to the same ruler.
    auto copy = dynamic_ref_cast<ZAKLineNumberRulerMarker>(marker->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lineNumber(), 2u);
    EXPECT_EQ(copy->ruler(), Ref<NSRulerView>(ruler));
    // Line numbers that do not fit become 0.
    struct Case {
        double given;
        NSUInteger line;
    } cases[] = {{7.9, 7}, {-1, 0}, {NAN, 0}, {1e30, 0}, {INFINITY, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NSObject::alloc<ZAKLineNumberRulerMarker>()
                      ->initWithRulerView(ruler, c.given, nullptr, NSZeroPoint)
                      ->lineNumber(),
                  c.line)
            << c.given;
}

// Each edge marker is an 8×8 image with its location at 0; the corner its origin names is the one
// the triangle points from.
TEST_F(LineNumberRulerTest, EdgeMarkersAreDarkTrianglesAtTheirOrigins)
{
    useText(u"");
    using Factory = Ref<ZAKRulerMarker> (*)(const Ref<NSRulerView>&);
    struct Case {
        Factory make;
        NSPoint origin;
        NSPoint inside, outside;  // image points, y up
    } cases[] = {
        {&ZAKRulerMarker::leftEdgeRulerMarkerForRulerView, {0, 0}, {2, 6}, {6, 2}},
        {&ZAKRulerMarker::rightEdgeRulerMarkerForRulerView, {7, 0}, {6, 6}, {2, 2}},
        {&ZAKRulerMarker::topEdgeRulerMarkerForRulerView, {8, 8}, {2, 6}, {6, 2}},
        {&ZAKRulerMarker::bottomEdgeRulerMarkerForRulerView, {8, 0}, {2, 2}, {6, 6}},
    };
    for (const auto& c : cases) {
        auto marker = c.make(ruler);
        EXPECT_EQ(marker->ruler(), Ref<NSRulerView>(ruler));
        EXPECT_EQ(marker->markerLocation(), 0);
        EXPECT_EQ(marker->imageOrigin(), c.origin);
        auto image = marker->image();
        ASSERT_EQ(image->size(), NSMakeSize(8, 8));
        auto pixels = image->CGImageForDrawing();
        // Image rows run from the top, so a y-up point maps to row 7 − y.
        const auto at = [&](NSPoint p) { return pixels->pixel(size_t(p.x), size_t(7 - p.y)); };
        EXPECT_EQ(at(c.inside), 0xFF242424u) << c.origin.x << "," << c.origin.y;
        // An alpha of zero shows that the point outside the triangle is fully transparent.
        EXPECT_EQ(at(c.outside) >> 24, 0u) << c.origin.x << "," << c.origin.y;
    }
}

namespace {

class MarkerRulerTest : public LineNumberRulerTest {
protected:
    void SetUp() override
    {
        LineNumberRulerTest::SetUp();
        // The base SetUp builds no ruler, so setting the flag here is still early enough for
        // useText and useTable.
        withMarkers = true;
    }
    Ref<ZAKLineNumberRulerWithMarker> markerRuler() const
    {
        return dynamic_ref_cast<ZAKLineNumberRulerWithMarker>(ruler);
    }
    // A click at a height in the ruler's own coordinates.
    void clickAt(CGFloat y)
    {
        // x = 5 lies inside the ruler; the point is converted to window coordinates because the
        // event is given in window coordinates.
        const NSPoint inWindow = ruler->convertPointToView(NSMakePoint(5, y), nullptr);
        ruler->mouseDown(NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, inWindow, 0, 0, window->windowNumber(),
                                                     nullptr, 0, 1, 1));
    }
    std::vector<NSUInteger> markedLines() const
    {
        std::vector<NSUInteger> lines;
        for (const auto& object : ruler->markers()->snapshot())
            if (auto marker = dynamic_ref_cast<ZAKLineNumberRulerMarker>(object)) lines.push_back(marker->lineNumber());
        // Only line markers are listed, and they are sorted so the comparisons do not depend on
        // insertion order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

}

TEST_F(MarkerRulerTest, ClicksToggleTheLineMarkerOfAnEditableRulerOnly)
{
    auto textView = useText(u"first\nsecond\nthird");
    auto layout = textView->layoutManager();
    const CGFloat secondLine = NSMidY(layout->rectArrayForCharacterRange(NSMakeRange(6, 0), NSMakeRange(NSNotFound, 0),
                                                                         textView->textContainer())[0]) +
                               textView->textContainerInset().height;
    ASSERT_TRUE(markerRuler()->editable());

    clickAt(secondLine);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{2});
    auto marker = ruler->markerAtLine(2);
    ASSERT_TRUE(marker);
    // The marker image is the rule thickness wide and 13 high, with its origin at half that
    // height, 6.5.
    EXPECT_EQ(marker->imageOrigin(), NSMakePoint(0, 6.5));
    EXPECT_EQ(marker->image()->size(), NSMakeSize(ruler->ruleThickness(), 13));
    clickAt(secondLine);
    EXPECT_TRUE(markedLines().empty());
    clickAt(secondLine);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{2});

    // Below the last line nothing is toggled and nothing redraws.
    pump();
    // The ruler is drawn first, so a needsDisplay set by the click below would show.
    ASSERT_FALSE(ruler->needsDisplay());
    clickAt(secondLine + 250);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{2});
    EXPECT_FALSE(ruler->needsDisplay());

    // Once the ruler is not editable, a click on a marked line does not remove its marker.
    markerRuler()->setEditable(false);
    clickAt(secondLine);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{2});
}

// Made through the ruler view's own initialiser, a marker ruler is set up
// as fully as through its short one.
TEST_F(MarkerRulerTest, TheRulerViewInitialiserSetsTheMarkerRulerUp)
{
    auto textView = useText(u"a\nb\nc");
    // The ruler view's initialiser with an explicit orientation must also make the ruler editable
    // and take the text view as client.
    Ref<NSRulerView> view = NSObject::alloc<ZAKLineNumberRulerWithMarker>();
    view->initWithScrollView(scroll, NSVerticalRuler);
    auto other = dynamic_ref_cast<ZAKLineNumberRulerWithMarker>(view);
    EXPECT_TRUE(other->editable());
    EXPECT_EQ(other->clientView().get(), textView.get());
    other->addMarkerWithLineNumber(2);
    EXPECT_TRUE(other->markerAtLine(2));
}

TEST_F(MarkerRulerTest, ATableClickIsMeasuredBelowTheHeader)
{
    auto table = useTable(5);
    const CGFloat header = table->headerView()->frame().size.height;
    const CGFloat pitch = table->rectOfRow(1).origin.y;
    ASSERT_GT(header, 0);
    // Half a row into the third row, counted from the ruler's top edge.
    clickAt(header + 2.5 * pitch);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{3});
}

TEST_F(MarkerRulerTest, AddingMarksALineOnceAndASingleMarkerClearsTheOthers)
{
    useText(u"a\nb\nc\nd");
    auto r = markerRuler();
    r->addMarkerWithLineNumber(1);
    r->addMarkerWithLineNumber(3);
    EXPECT_EQ(markedLines(), (std::vector<NSUInteger>{1, 3}));
    auto first = ruler->markerAtLine(1);
    pump();
    ASSERT_FALSE(ruler->needsDisplay());
    // Adding a line that is already marked keeps the existing marker and does not ask for a
    // redraw.
    r->addMarkerWithLineNumber(1);
    EXPECT_EQ(ruler->markerAtLine(1), first);
    EXPECT_FALSE(ruler->needsDisplay());
    // Every marker shares the one image, which follows the thickness.
    EXPECT_EQ(ruler->markerAtLine(3)->image(), first->image());
    r->setRuleThickness(40);
    EXPECT_EQ(first->image()->size(), NSMakeSize(40, 13));
    // A requested size is ignored: the shared image, already resized to 40×13, comes back.
    EXPECT_EQ(r->markerImageWithSize(NSMakeSize(5, 5)), first->image());

    // A single marker replaces every other marker on the ruler.
    r->addSingleMarkerWithLineNumber(4);
    EXPECT_EQ(markedLines(), std::vector<NSUInteger>{4});
}

TEST_F(MarkerRulerTest, TheMarkerIsABlueArrowPointingAtTheText)
{
    useText(u"a");
    // The marker image is drawn into a 20×13 rep by calling the ruler's drawing method through its
    // selector.
    auto rep = NSCustomImageRep::initWithDrawSelector("drawMarkerImageIntoRep:", Id(ruler));
    rep->setSize(NSMakeSize(20, 13));
    auto rec = CGRecordingContext::create({20, 13});
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, false));
    rep->drawContent();
    NSGraphicsContext::restoreGraphicsState();

    ASSERT_EQ(rec->operations().size(), 2u);
    const auto& fill = rec->operations()[0];
    const auto& stroke = rec->operations()[1];
    EXPECT_EQ(fill.kind, CGRecordedOperation::Kind::Fill);
    EXPECT_EQ(stroke.kind, CGRecordedOperation::Kind::Stroke);
    EXPECT_NEAR(fill.paint.color.b, 0.85, 1e-6);
    EXPECT_NEAR(stroke.paint.color.g, 0.44, 1e-6);
    EXPECT_EQ(stroke.strokeStyle.lineWidth, 2);
    // The tip, the upper corner, both rounded corners on the left, the lower
    // corner, in that order.
    const std::vector<NSPoint> corners = {{19, 7}, {14, 12}, {4, 12}, {1, 9}, {1, 5}, {4, 2}, {14, 2}};
    size_t next = 0;
    // The loop moves to the next corner when an element ends on it, so other elements between
    // corners, such as curve points, are allowed.
    for (const auto& element : fill.path.elements) {
        const int n = element.pointCount();
        // Close elements, and every element after the last corner is matched, are skipped.
        if (n == 0 || next == corners.size()) continue;
        const CGPoint last = element.points[n - 1];
        if (std::abs(last.x - corners[next].x) < 1e-9 && std::abs(last.y - corners[next].y) < 1e-9) ++next;
    }
    EXPECT_EQ(next, corners.size());
    EXPECT_EQ(fill.path.elements.back().kind, CGPathElementKind::Close);
}

TEST_F(MarkerRulerTest, MarkersFollowTheirTextThroughEdits)
{
    // Lines "a" to "f"; "a" starts at 0, "b" at 2, "c" at 4, "d" at 6, "e" at 8.
    struct Edit {
        const char* what;
        NSRange range;
        std::u16string text;
        std::vector<NSUInteger> marked;  // lines 2, 4 and 5 marked before
    };
    const Edit edits[] = {
        {"two lines inserted at the top", NSMakeRange(0, 0), u"x\ny\n", {4, 6, 7}},
        {"a line inserted at the start of a marked line", NSMakeRange(2, 0), u"x\n", {3, 5, 6}},
        {"a line break typed at the end of a marked line", NSMakeRange(3, 0), u"\n", {2, 5, 6}},
        {"typing within a line moves nothing", NSMakeRange(5, 0), u"zz", {2, 4, 5}},
        {"the break before a marked line deleted: it joins the line above", NSMakeRange(5, 1), u"", {2, 3, 4}},
        {"a marked line deleted whole: the next one keeps its own marker", NSMakeRange(6, 2), u"", {2, 4}},
        {"lines below the markers edited", NSMakeRange(10, 1), u"\n\n", {2, 4, 5}},
    };
    for (const auto& e : edits) {
        // Every edit starts from a fresh text and ruler, so the edits do not build on one another.
        auto textView = useText(u"a\nb\nc\nd\ne\nf");
        for (NSUInteger line : {2, 4, 5}) markerRuler()->addMarkerWithLineNumber(line);
        textView->textStorage()->replaceCharactersInRange(e.range, NSString::stringWithUTF16(e.text));
        EXPECT_EQ(markedLines(), e.marked) << e.what;
        // Each marker's own lineNumber must agree with the line it is found at.
        for (NSUInteger line : e.marked) EXPECT_EQ(ruler->markerAtLine(line)->lineNumber(), line) << e.what;
    }
}
