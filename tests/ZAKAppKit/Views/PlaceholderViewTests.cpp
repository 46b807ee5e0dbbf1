/*
 * Exercises ZAKBaseView as a placeholder that draws a default "No Content" text box, an optional
 * icon above it and slide-in frames for child views, and also ZAKContainerBox's edge lines and
 * archiving. Drawing is checked in two ways. record and ofKind list the operations of one drawRect
 * call, while imageByDrawing rasterises the view at 400 by 300 so that pixels can be read back.
 * Pixels pack alpha, red, green and blue from the high byte, and row 0 is the top of the image, so
 * the tests flip rows to get y-up coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../Themes/ThemedCellRecording.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "ZAKAppKit/ZAKBaseView/ZAKBaseView.h"

using namespace themed_cells;
using Kind = CGRecordedOperation::Kind;

namespace {

Ref<ZAKBaseView> placeholder(const NSRect& frame = NSMakeRect(0, 0, 400, 300))
{
    // Returns null if initWithFrame yields something that is not a ZAKBaseView.
    return dynamic_ref_cast<ZAKBaseView>(NSObject::alloc<ZAKBaseView>()->initWithFrame(frame));
}

Ref<NSImage> redSquare(CGFloat side)
{
    // Filled with opaque red, so each pixel reads 0xffff0000.
    auto image = NSImage::initWithSize(NSMakeSize(side, side));
    image->lockFocus();
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, side, side));
    image->unlockFocus();
    return image;
}

// The box (y up) of the dark text pixels of the view drawn at 400 x 300.
NSRect inkBox(const Ref<ZAKBaseView>& view)
{
    auto image = NSGraphicsContext::imageByDrawing(400, 300, NSMakeSize(400, 300), false,
                                                   [&] { view->drawRect(view->bounds()); });
    // The bounds start inverted so the first matching pixel sets both ends. maxX still being -1
    // after the scan means no text was found.
    int minX = 400, maxX = -1, minY = 300, maxY = -1;
    // Inside the box's one-point frame.
    for (int row = 2; row < 298; ++row)
        for (int x = 2; x < 398; ++x) {
            const uint32_t p = image->pixel(size_t(x), size_t(row));
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Red icon pixels and partly transparent pixels fail the equal-channel or alpha test,
            // so they never count as ink.
            if ((p >> 24) != 0xff || r != g || g != b || r > 150) continue;  // grey text only
            // Rows count down from the top of the image, so row 2 becomes y 297 and row 297
            // becomes y 2.
            const int y = 299 - row;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    if (maxX < 0) return NSZeroRect;
    // The bounds are inclusive, hence the + 1 on each size.
    return NSMakeRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

size_t glyphRuns(const Ref<ZAKBaseView>& view)
{
    // Counts the glyph-drawing operations of one drawRect; zero means no text was drawn.
    return ofKind(record([&] { view->drawRect(view->bounds()); }), Kind::Glyphs).size();
}

}

TEST(PlaceholderView, AFreshViewShowsNoContentCentred)
{
    auto view = placeholder();
    EXPECT_TRUE(view->text()->isEqualToString("No Content"_ns));
    EXPECT_TRUE(view->hasGradient());
    auto glyphs = ofKind(record([&] { view->drawRect(view->bounds()); }), Kind::Glyphs);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_TRUE(glyphs[0].shadow.enabled);  // the white shadow below
    const NSRect ink = inkBox(view);
    // The ink is centred horizontally within 2 points, and vertically within 5 points, of the
    // view's centre at (200, 150).
    EXPECT_NEAR(NSMidX(ink), 200, 2);
    EXPECT_NEAR(NSMidY(ink), 150, 5);
}

TEST(PlaceholderView, IconAboveTheTextBox)
{
    auto view = placeholder();
    // A 64-point icon centred across 400 starts at x 168 = (400 - 64) / 2, and its far pixel is
    // 168 + 63 = 231.
    view->setIcon(redSquare(64));
    auto image = NSGraphicsContext::imageByDrawing(400, 300, NSMakeSize(400, 300), false,
                                                   [&] { view->drawRect(view->bounds()); });
    // The measured box: the text's size, placed by the drawing.
    const NSSize box = view->calculatedTextBoxRect().size;
    // The icon at (168, 128), y up; the text box's top 10 points below it.
    auto red = [&](CGFloat x, CGFloat y) { return image->pixel(size_t(x), size_t(300 - 1 - y)) == 0xffff0000u; };
    // Red at both corners and clear one point beyond each side, so the icon is drawn at exactly 64
    // points.
    EXPECT_TRUE(red(168, 128) && red(231, 191));
    EXPECT_FALSE(red(167, 150) || red(200, 127) || red(232, 150) || red(200, 192));
    const NSRect ink = inkBox(view);
    EXPECT_NEAR(NSMidX(ink), 200, 2);
    // The text stays below y 118, 10 points under the icon's bottom at 128, and no lower than one
    // measured box height beneath that.
    EXPECT_LE(NSMaxY(ink), 118);
    EXPECT_GE(ink.origin.y, 118 - box.height);

    // With no text only the icon, centred.
    view->setText(nullptr);
    ASSERT_TRUE(view->text());
    EXPECT_EQ(view->text()->length(), 0u);
    EXPECT_EQ(glyphRuns(view), 0u);
    image = NSGraphicsContext::imageByDrawing(400, 300, NSMakeSize(400, 300), false,
                                              [&] { view->drawRect(view->bounds()); });
    // On its own the icon is centred vertically too: (300 - 64) / 2 = 118, so it spans rows 118 to
    // 181.
    EXPECT_TRUE(red(168, 118) && red(231, 181));
    EXPECT_FALSE(red(200, 182));
}

TEST(PlaceholderView, SubviewsHideIconAndTextUnlessAllowed)
{
    auto view = placeholder();
    EXPECT_GT(glyphRuns(view), 0u);
    // Any subview stops the icon and text from being drawn, until
    // setPreventDrawingWithSubviews(false) allows them again.
    view->addSubview(NSView::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 10, 10)));
    EXPECT_EQ(glyphRuns(view), 0u);
    view->setPreventDrawingWithSubviews(false);
    EXPECT_GT(glyphRuns(view), 0u);
}

TEST(PlaceholderView, SlideInFramesAndImmediateCompletion)
{
    auto box = placeholder(NSMakeRect(10, 10, 200, 100));
    auto child = NSView::alloc<NSView>()->initWithFrame(NSMakeRect(5, 5, 50, 40));
    // The box's frame starts at (10, 10) with size 200 by 100. Effect 2 puts the 50 by 40 child at
    // y 110 = 10 + 100, effect 3 at x 210 = 10 + 200, effect 4 at y -90 = 10 - 100 and effect 5 at
    // x -190 = 10 - 200. Effect 0 puts it at the origin.
    struct Case {
        NSInteger effect;
        NSRect frame;
    } cases[] = {{2, {{0, 110}, {50, 40}}},
                 {3, {{210, 0}, {50, 40}}},
                 {4, {{0, -90}, {50, 40}}},
                 {5, {{-190, 0}, {50, 40}}},
                 {0, {{0, 0}, {50, 40}}}};
    for (const auto& c : cases) EXPECT_EQ(box->frameForView(child, c.effect), c.frame) << c.effect;

    int completions = 0;
    box->pushChildView(child, 3, [&] { ++completions; });
    box->popChildViewWithAnimationEffect(3, [&] { ++completions; });
    // Both completion blocks must have run by the time the calls return, without pumping any event
    // loop.
    EXPECT_EQ(completions, 2);
}

TEST(PlaceholderView, AttributedTextLendsItsFirstAttributes)
{
    auto view = placeholder();
    auto before = view->textBoxAttributes();
    view->setAttributedText(NSAttributedString::initWithString(""_ns));  // empty: attributes kept
    // Compared by pointer, so the empty string left the stored dictionary object itself in place.
    EXPECT_EQ(view->textBoxAttributes().get(), before.get());
    auto red = NSDictionary::dictionaryWithObjectForKey(NSColor::redColor(), NSForegroundColorAttributeName);
    view->setAttributedText(NSAttributedString::initWithString("Empty"_ns, red));
    // A non-empty attributed string passes on its attributes, here the red foreground colour, but
    // the text shown stays "No Content".
    EXPECT_TRUE(view->textBoxAttributes()->isEqual(red.get()));
    EXPECT_TRUE(view->text()->isEqualToString("No Content"_ns));
}

TEST(ContainerBox, LinesFramesAndArchivedHairlines)
{
    auto box =
        dynamic_ref_cast<ZAKContainerBox>(NSObject::alloc<ZAKContainerBox>()->initWithFrame(NSMakeRect(0, 0, 100, 50)));
    // With the bottom line off, three edges are stroked and none is a flat line at y 0, the bottom
    // edge.
    box->setHasBottomLine(false);
    auto strokes = ofKind(record([&] { box->drawRect(box->bounds()); }), Kind::Stroke);
    ASSERT_EQ(strokes.size(), 3u);
    for (const auto& s : strokes)  // none along the bottom edge
        EXPECT_FALSE(s.path.bounds().origin.y == 0 && s.path.bounds().size.height == 0);

    // Four edges draw one 1-point frame whatever their widths.
    box->setHasBottomLine(true);
    box->setTopLineWidth(3);
    box->setBottomLineWidth(3);
    box->setLeftLineWidth(3);
    box->setRightLineWidth(3);
    // Recorded once so that strokes and fills come from the same drawRect call.
    auto ops = record([&] { box->drawRect(box->bounds()); });
    EXPECT_TRUE(ofKind(ops, Kind::Stroke).empty());
    auto fills = ofKind(ops, Kind::Fill);
    ASSERT_FALSE(fills.empty());
    const auto& frame = fills.back();
    // Even-odd filling of an outer and an inner rectangle leaves only the ring between them.
    EXPECT_EQ(frame.rule, CGPathFillRule::EvenOdd);
    EXPECT_TRUE(NSEqualRects(frame.path.bounds(), NSMakeRect(0, 0, 100, 50)));
    // The hole: the second rectangle of the path, 1 point in from each edge.
    std::vector<CGPoint> corners;
    for (const auto& element : frame.path.elements)
        if (element.pointCount() > 0) corners.push_back(element.points[0]);
    // Two closed rectangles give at least eight starting points, and the last four are the corners
    // of the inner one.
    ASSERT_GE(corners.size(), 8u);
    for (size_t i = corners.size() - 4; i < corners.size(); ++i) {
        EXPECT_TRUE(corners[i].x == 1 || corners[i].x == 99) << corners[i].x;
        EXPECT_TRUE(corners[i].y == 1 || corners[i].y == 49) << corners[i].y;
    }

    box->setHasLeftLine(false);
    // A round trip through a keyed archive must keep the left line off.
    auto back = dynamic_ref_cast<ZAKContainerBox>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(box)));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->hasLeftLine());
    strokes = ofKind(record([&] { back->drawRect(back->bounds()); }), Kind::Stroke);
    ASSERT_EQ(strokes.size(), 3u);
    // After unarchiving, the three remaining edges are stroked with a line width of 0.
    for (const auto& s : strokes) EXPECT_EQ(s.strokeStyle.lineWidth, 0);
}
