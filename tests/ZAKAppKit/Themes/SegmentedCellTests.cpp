// The themed segmented cell: refused styles, the outline, separators and
// segment fills through the theme, where image and label go, and its key in
// archives and copies.
#include <gtest/gtest.h>

#include "AppKit/NSGraphics.h"
#include "AppKit/NSSegmentedControl.h"
#include "Foundation/NSClass.h"
#include "LogCapture.h"
#include "ThemedCellRecording.h"
#include "ThemedPixels.h"
#include "ZAKAppKit/ZAKTSegmentedCell/ZAKTSegmentedCell.h"
#include "ZAKAppKit/ZAKThemes/ZAKAbstractTheme.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemeManager.h"

using namespace themed_cells;
using Kind = CGRecordedOperation::Kind;

namespace {

// Differs from the abstract theme only by answering true to applyShadows. The inset test registers
// it under a test-only key.
class ShadowedTheme : public ZAKAbstractTheme {
    NS_OBJECT(ShadowedTheme, ZAKAbstractTheme)
protected:
    ShadowedTheme() = default;

public:
    bool applyShadows() const override { return true; }
};

// Builds a cell with count segments labelled S0, S1 and so on. A null key leaves the theme key
// unset.
Ref<ZAKTSegmentedCell> segmentedCell(const char* key, NSInteger count)
{
    auto cell = NSObject::make<ZAKTSegmentedCell>();
    cell->setSegmentCount(count);
    for (NSInteger i = 0; i < count; ++i) cell->setLabel(NSString::stringWithFormat("S%ld", long(i)), i);
    if (key) cell->setThemeKey(NSString::stringWithUTF8String(key));
    return cell;
}

// Paints a solid red image, so drawing it leaves visible pixels and an image operation that can be
// recorded.
Ref<NSImage> solidImage(CGFloat w, CGFloat h)
{
    auto image = NSImage::initWithSize(NSMakeSize(w, h));
    image->lockFocus();
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, w, h));
    image->unlockFocus();
    return image;
}

// Where an image operation put the image, in user space.
NSRect drawnRect(const CGRecordedOperation& op)
{
    // Both corners are mapped through imageToUser, and min and abs then give a positive rectangle
    // even when the transform flips an axis.
    const CGPoint a = CGPointApplyAffineTransform(op.rect.origin, op.imageToUser);
    const CGPoint b = CGPointApplyAffineTransform(
        CGPointMake(op.rect.origin.x + op.rect.size.width, op.rect.origin.y + op.rect.size.height), op.imageToUser);
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Vertical two-point strokes: the separators.
std::vector<CGFloat> separatorXs(const std::vector<CGRecordedOperation>& ops)
{
    std::vector<CGFloat> xs;
    for (const auto& op : ofKind(ops, Kind::Stroke)) {
        const auto& e = op.path.elements;
        // Only a stroke with exactly two elements at one x counts as a separator. The stroke-count
        // test expects these to number one fewer than all strokes, the rest being the outline.
        if (e.size() == 2 && e[0].points[0].x == e[1].points[0].x) xs.push_back(e[0].points[0].x);
    }
    return xs;
}

}

NS_CLASS_DEFINE(ShadowedTheme)

TEST(ThemedSegmentedCell, TakesOnlyTheRoundedAndSmallSquareStyles)
{
    struct Case {
        NSInteger style, kept;
        bool warned;
    } cases[] = {{6, 6, false}, {1, 1, false}, {2, 1, true}, {0, 1, true}, {4, 1, true}};
    auto cell = segmentedCell(nullptr, 1);
    for (const auto& c : cases) {
        // A fresh capture in each case, so a case sees only the lines its own setSegmentStyle
        // wrote.
        LogCapture log;
        cell->setSegmentStyle(c.style);
        EXPECT_EQ(cell->segmentStyle(), c.kept) << c.style;
        EXPECT_EQ(log.lines(),
                  c.warned ? std::vector<std::string>{"Warning: unsupported segment style for:ZAKTSegmentedCell"}
                           : std::vector<std::string>{})
            << c.style;
    }
    // The cell also answers false when asked whether it can animate or is slider styled.
    EXPECT_FALSE(cell->_canAnimate());
    EXPECT_FALSE(cell->_isSliderStyle());
}

TEST(ThemedSegmentedCell, DrawsASeparatorAfterEverySegmentButTheLast)
{
    struct Case {
        NSInteger count;
        std::vector<CGFloat> separators;
    } cases[] = {{1, {}}, {3, {50, 100}}};
    for (const auto& c : cases) {
        auto cell = segmentedCell("ZAKFlatDarkTheme", c.count);
        auto ops = record([&] { cell->drawWithFrame(NSMakeRect(0, 0, 150, 24), nullptr); });
        EXPECT_EQ(separatorXs(ops), c.separators) << c.count;
        // The outline is stroked once and then clips the segments.
        EXPECT_EQ(ofKind(ops, Kind::Stroke).size(), c.separators.size() + 1) << c.count;
        // One linear gradient is drawn per segment.
        EXPECT_EQ(ofKind(ops, Kind::LinearGradient).size(), size_t(c.count)) << c.count;
    }
}

TEST(ThemedSegmentedCell, FillsSegmentsWithTheSelectedOrDisabledGradient)
{
    // The expected alphas are single-precision constants widened to double, matching the flat dark
    // theme's answers for masks 0 and 1.
    const double a6 = double(0.6f), a2 = double(0.2f);
    struct Case {
        bool enabled;
        std::vector<std::pair<double, double>> firstStop;  // red, alpha per segment
    } cases[] = {
        {true, {{double(0.251f), a6}, {double(0.451f), a6}, {double(0.251f), a6}}},
        // Disabled: every segment in the mask-1 gradient, the selected one too.
        {false, {{double(0.251f), a2}, {double(0.251f), a2}, {double(0.251f), a2}}},
    };
    for (const auto& c : cases) {
        auto cell = segmentedCell("ZAKFlatDarkTheme", 3);
        cell->setSelectedSegment(1);
        cell->setEnabled(c.enabled);
        auto gradients =
            ofKind(record([&] { cell->drawWithFrame(NSMakeRect(0, 0, 150, 24), nullptr); }), Kind::LinearGradient);
        ASSERT_EQ(gradients.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(gradients[i].stops[0].color.r, c.firstStop[i].first, 1e-6) << c.enabled << " " << i;
            EXPECT_NEAR(gradients[i].stops[0].color.a, c.firstStop[i].second, 1e-6) << c.enabled << " " << i;
        }
    }
}

TEST(ThemedSegmentedCell, TheSelectedSegmentLooksSelectedInEveryTheme)
{
    // The first of two segments, drawn selected and not: most of its pixels
    // must change.
    for (const char* theme : {"ZAKGlassTheme", "ZAKGrayTheme", "ZAKFlatDarkTheme", "ZAKHUDTheme"}) {
        // The cell is drawn 120 wide on a 60-wide canvas, so only the first segment is pictured.
        // Its labels are cleared so only the fill can differ.
        auto picture = [&](NSInteger selected) {
            return themed_pixels::draw(NSMakeSize(60, 24), NSColor::colorWithCalibratedWhite(0.93, 1), [&](NSRect) {
                auto cell = segmentedCell(theme, 2);
                cell->setLabel(""_ns, 0);
                cell->setLabel(""_ns, 1);
                cell->setSelectedSegment(selected);
                cell->drawWithFrame(NSMakeRect(0, 0, 120, 24), nullptr);
            });
        };
        const auto on = picture(0), off = picture(1);
        EXPECT_GE(themed_pixels::differingPixels(on, off), on.pixels.size() / 2) << theme;
    }
}

TEST(ThemedSegmentedCell, PlacesImageAndLabelTogetherInTheSegment)
{
    // The segment spans x 20 to 80, so a 10-wide image centred alone starts at 20 + (60 - 10) / 2
    // = 45.
    const NSRect frame = NSMakeRect(20, 0, 60, 24);
    auto image = solidImage(10, 10);
    struct Case {
        const char* label;
        bool withImage;
        NSRect segment;
    } cases[] = {{"", true, frame}, {"Label", true, frame}, {"A rather long label", false, NSMakeRect(0, 0, 20, 24)}};
    for (const auto& c : cases) {
        auto cell = segmentedCell("ZAKGrayTheme", 1);
        cell->setLabel(NSString::stringWithUTF8String(c.label), 0);
        if (c.withImage) {
            cell->setImage(image, 0);
            cell->setImageScaling(NSImageScaleNone, 0);
        }
        auto ops = record([&] { cell->drawInteriorForSegment(0, c.segment); });
        auto images = ofKind(ops, Kind::Image);
        auto glyphs = ofKind(ops, Kind::Glyphs);
        const std::string what = c.label;
        if (!c.withImage) {
            ASSERT_EQ(glyphs.size(), 1u);
            EXPECT_EQ(glyphs[0].positions[0].x, 3) << "a label never starts left of x 3";
            continue;
        }
        ASSERT_EQ(images.size(), 1u) << what;
        // The image is composited source-atop at fraction 0.6, the same single-precision 0.6 as
        // the themes' resting alpha.
        EXPECT_EQ(images[0].operation, NSCompositingOperationSourceAtop);
        EXPECT_EQ(images[0].fraction, double(0.6f));
        const NSRect at = drawnRect(images[0]);
        // Vertically centred in the 24-high segment: (24 - 10) / 2 = 7.
        EXPECT_EQ(at.origin.y, 7) << what;
        if (*c.label == 0) {
            EXPECT_TRUE(glyphs.empty());
            EXPECT_EQ(at.origin.x, 45) << "centred";
            continue;
        }
        ASSERT_EQ(glyphs.size(), 1u);
        // With a label, image and label are placed as one group, so the image moves left of its
        // lone centred x of 45 and the label starts 5 points after it.
        EXPECT_EQ(glyphs[0].positions[0].x - NSMaxX(at), 5) << "image and label 5 points apart";
        EXPECT_LT(at.origin.x, 45);
    }
}

TEST(ThemedSegmentedCell, DrawsAResizedCopyOfAnImageThatScalesDown)
{
    // A 20 by 40 image is drawn 10 by 20, the same 1:2 ratio, in a 24-high segment.
    auto image = solidImage(20, 40);
    image->setScalesWhenResized(false);
    auto cell = segmentedCell("ZAKGrayTheme", 1);
    cell->setLabel(""_ns, 0);
    cell->setImage(image, 0);  // scales proportionally down by default
    auto images = ofKind(record([&] { cell->drawInteriorForSegment(0, NSMakeRect(0, 0, 60, 24)); }), Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    const NSRect at = drawnRect(images[0]);
    EXPECT_EQ(at.size.height, 20);
    EXPECT_EQ(at.size.width, 10);
    // The image the caller passed keeps its size and its scalesWhenResized flag, and the cell
    // still holds it. The resized drawing is made from a copy.
    EXPECT_TRUE(NSEqualSizes(image->size(), NSMakeSize(20, 40)));  // the shared image keeps its size
    EXPECT_FALSE(image->scalesWhenResized());
    EXPECT_EQ(cell->imageForSegment(0).get(), image.get());
}

TEST(ThemedSegmentedCell, AShadowedThemeInsetsTheDrawingRectangle)
{
    // Registers the shadowed theme on the shared manager under a key only this test uses.
    ZAKThemeManager::sharedThemeManager()->setTheme(NSObject::make<ShadowedTheme>(), "SegmentedCellTests.Shadowed"_ns);
    const NSRect bounds = NSMakeRect(0, 0, 100, 20);
    auto plain = NSObject::make<NSSegmentedCell>()->drawingRectForBounds(bounds);
    struct Case {
        const char* key;
        NSRect rect;
    } cases[] = {{nullptr, plain},
                 {"ZAKFlatDarkTheme", plain},
                 {"SegmentedCellTests.Shadowed",
                  NSMakeRect(plain.origin.x + 1.5, plain.origin.y + 0.5, plain.size.width - 3, plain.size.height - 3)}};
    for (const auto& c : cases)
        EXPECT_TRUE(NSEqualRects(segmentedCell(c.key, 1)->drawingRectForBounds(bounds), c.rect))
            << (c.key ? c.key : "none");
}

TEST(ThemedSegmentedCell, WithoutAThemeDrawsExactlyAsThePlatformCell)
{
    // The key names no registered theme, and the manager tests clear the default key after each
    // test, so the cell has no theme to draw with.
    auto themed = segmentedCell("SegmentedCellTests.NoSuchTheme", 3);
    auto plain = NSObject::make<NSSegmentedCell>();
    plain->setSegmentCount(3);
    for (NSInteger i = 0; i < 3; ++i) plain->setLabel(themed->labelForSegment(i), i);
    // Segment 2 is selected through the base-class reference on both cells, so both draw the same
    // selection.
    for (const Ref<NSSegmentedCell>& c : {Ref<NSSegmentedCell>(themed), plain}) c->setSelectedSegment(2);
    const NSRect frame = NSMakeRect(2, 4, 110, 24);
    EXPECT_EQ(pixels([&] { themed->drawWithFrame(frame, nullptr); }),
              pixels([&] { plain->drawWithFrame(frame, nullptr); }));
    // Without a theme, drawInteriorForSegment records no drawing operation at all.
    EXPECT_TRUE(record([&] { themed->drawInteriorForSegment(0, frame); }).empty());
}

TEST(ThemedSegmentedCell, KeepsItsThemeKeyInArchivesAndCopies)
{
    auto cell = segmentedCell("ZAKHUDTheme", 2);
    cell->setSegmentStyle(NSSegmentStyleSmallSquare);
    // ownKeys must report themeKey as the only archive key this class adds to its superclass's.
    EXPECT_EQ(ownKeys(cell, "ZAKTSegmentedCell"), std::vector<std::string>{"themeKey"});
    auto back = dynamic_ref_cast<ZAKTSegmentedCell>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(cell)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->themeKey()->UTF8String(), std::string("ZAKHUDTheme"));
    EXPECT_EQ(back->segmentStyle(), NSSegmentStyleSmallSquare);
    EXPECT_EQ(back->segmentCount(), 2);
    auto copy = dynamic_ref_cast<ZAKTSegmentedCell>(cell->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->themeKey()->UTF8String(), std::string("ZAKHUDTheme"));
    // Decoding an empty object gives a cell with no theme key rather than a failed decode.
    auto keyless = dynamic_ref_cast<ZAKTSegmentedCell>(decode("ZAKTSegmentedCell", nlohmann::ordered_json::object()));
    ASSERT_TRUE(keyless);
    EXPECT_FALSE(keyless->themeKey());
    // hasText is true while the cell has labelled segments and false with no segments.
    EXPECT_TRUE(cell->hasText());
    EXPECT_FALSE(segmentedCell(nullptr, 0)->hasText());
}
