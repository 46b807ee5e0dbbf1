/*
 * Checks the Metal tab style: that new bars use it along with its margins and cell drawing
 * rectangles, that it has a close image for each of six types, and that it survives keyed
 * archiving. It also covers the card, rounded-rectangle and vertical-flip path helpers that
 * drawing relies on, and reads real screen pixels to show that tab, hover, close-button and
 * toolbar states paint differently. The TabBarTest fixture supplies bars bound to a tab view,
 * windows on the headless server and pixel reads.
 */
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSToolbar.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "KQTabBarView/KQMetalTabStyle.h"
#include "KQTabBarView/NSAffineTransform+KQTabBarViewExtensions.h"
#include "KQTabBarView/NSBezierPath+KQTabBarViewExtensions.h"
#include "TabBarFixture.h"

namespace {

using MetalStyleTest = TabBarTest;

// Takes the low 8 bits of a 0xAARRGGBB pixel, its blue channel, as one brightness figure for the
// light-versus-dark comparisons below; for example, 0xFF808080 gives 128.
uint8_t grey(uint32_t argb) { return uint8_t(argb & 0xff); }

TEST_F(MetalStyleTest, NewBarsUseItAndItsGeometry)
{
    auto bar = barWithTabs(2);
    ASSERT_TRUE(bar->styleName());
    EXPECT_EQ(std::string(bar->styleName()->UTF8String()), "Metal");
    EXPECT_EQ(bar->leftMargin(), 10);
    EXPECT_EQ(bar->rightMargin(), 10);
    EXPECT_EQ(bar->topMargin(), 0);

    auto buttons = bar->orderedAttachedButtons();
    auto selected = buttons[0], other = buttons[1];
    // Adding items selects the first, and this assertion pins that down so that the two rectangle
    // checks below really compare a selected cell with an unselected one.
    ASSERT_EQ(selected->state(), NSOnState);
    const NSRect b = NSMakeRect(0, 0, 100, 22);
    // Both cells are inset 6 points on each side of the 100-point width, leaving 88. The selected
    // cell starts at y 1 with height 17 and the unselected one at y 3 with height 15, so both end
    // at y 18.
    EXPECT_EQ(selected->tabCell()->drawingRectForBounds(b), NSMakeRect(6, 1, 88, 17));
    EXPECT_EQ(other->tabCell()->drawingRectForBounds(b), NSMakeRect(6, 3, 88, 15));

    auto style = dynamic_ref_cast<KQMetalTabStyle>(bar->style());
    ASSERT_TRUE(style);
    // The optional is dereferenced, so the style must answer for every type, even type 6, where
    // the answer is an empty image rather than no answer at all.
    for (NSUInteger type = 0; type < 6; ++type) EXPECT_TRUE(*style->closeButtonImageOfTypeForTabCell(type, nullptr));
    EXPECT_FALSE(*style->closeButtonImageOfTypeForTabCell(6, nullptr));
    EXPECT_TRUE(bar->addTabButton()->image());

    // Counts read signed, never wrapped round.
    other->setObjectCount(-1);
    // Setting -1 must format as "-1", not as the huge unsigned value that the same bits would
    // give.
    EXPECT_EQ(std::string(other->tabCell()->attributedObjectCountStringValue()->string()->UTF8String()), "-1");
}

TEST_F(MetalStyleTest, ADecodedStyleKeepsItsImagesAndDrawsCountersAsANewOne)
{
    auto style = NSObject::make<KQMetalTabStyle>();
    // The style is archived on its own as the root object, then cast back; a failed cast gives a
    // null ref and stops the test at the next assertion.
    auto data = NSKeyedArchiver::archivedDataWithRootObject(style);
    auto back = dynamic_ref_cast<KQMetalTabStyle>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    for (NSUInteger type = 0; type < 6; ++type) {
        auto image = *back->closeButtonImageOfTypeForTabCell(type, nullptr);
        ASSERT_TRUE(image) << type;
        // Only sizes are compared, with a freshly made style's images as the reference.
        EXPECT_EQ(image->size(), (*style->closeButtonImageOfTypeForTabCell(type, nullptr))->size());
    }
    // The counter string is asked for with no tab cell, and its first character must still carry
    // both a font and a colour.
    auto counter = *back->attributedObjectCountStringValueForTabCell(nullptr);
    EXPECT_TRUE(counter->attributeAtIndex(NSFontAttributeName, 0, nullptr));
    EXPECT_TRUE(counter->attributeAtIndex(NSForegroundColorAttributeName, 0, nullptr));
}

TEST(TabPaths, CardsByCapMask)
{
    // Here minX is 10, maxX is 110, minY is 20 and maxY is 42, which are the coordinates that the
    // expected first and last points below use.
    const NSRect r = NSMakeRect(10, 20, 100, 22);
    struct Case {
        NSUInteger mask;
        NSPoint first, last;
        int lines, curves;
    };
    // With mask 0 the path runs along the bottom edge (y 20) with one line. With 0x2000 it runs
    // from top-left to top-right (y 42) through three lines. With 0x3 it has two curves, and its
    // line count (-1) is left unchecked.
    for (const Case& c : {Case{0x0, {10, 20}, {110, 20}, 1, 0}, Case{0x2000, {10, 42}, {110, 42}, 3, 0},
                          Case{0x3, {10, 42}, {110, 42}, -1, 2}}) {
        SCOPED_TRACE(c.mask);
        auto path = NSBezierPathKQTabBarViewExt::bezierPathWithCardInRect(r, 3, c.mask);
        NSPoint p[3];
        ASSERT_EQ(path->elementAtIndex(0, p), NSMoveToBezierPathElement);
        EXPECT_EQ(p[0], c.first);
        int lines = 0, curves = 0;
        NSPoint last{};
        // Element 0 must be the only move, so the card is one open stroke. For a curve, p[2] holds
        // the end point and p[0] and p[1] the control points, which is why the last point is taken
        // from p[2].
        for (NSInteger i = 1; i < path->elementCount(); ++i) {
            const auto kind = path->elementAtIndex(i, p);
            EXPECT_NE(kind, NSMoveToBezierPathElement);
            if (kind == NSLineToBezierPathElement) ++lines, last = p[0];
            if (kind == NSCurveToBezierPathElement) ++curves, last = p[2];
        }
        EXPECT_EQ(last, c.last);
        if (c.lines >= 0) {
            EXPECT_EQ(lines, c.lines);
        }
        EXPECT_EQ(curves, c.curves);
    }
    // Flipped within its bounds, the rounded edge goes to the bottom.
    auto flipped = NSBezierPathKQTabBarViewExt::bezierPathWithCardInRect(r, 3, 0x1000);
    NSPoint p[3];
    flipped->elementAtIndex(0, p);
    EXPECT_EQ(p[0], NSMakePoint(10, 20));  // a single line is its own bounds
    auto rounded = NSBezierPathKQTabBarViewExt::bezierPathWithRoundedRect(r, 5, 0x2003);
    // The bounds must equal the rectangle exactly, so no step of the rounded path may reach
    // outside it.
    EXPECT_EQ(rounded->bounds(), r);
}

TEST(TabPaths, FlipVerticalMirrorsAboutTheCentreLine)
{
    // The flip mirrors about the rectangle's middle line: y runs from 10 to 30, so the mid is 20
    // and y becomes 40 - y, taking 10 to 30, 30 to 10 and 20 to 20, while x stays unchanged.
    auto t =
        NSAffineTransformKQTabBarViewExt::kq_flipVertical(NSAffineTransform::transform(), NSMakeRect(0, 10, 5, 20));
    EXPECT_EQ(t->transformPoint(NSMakePoint(0, 10)), NSMakePoint(0, 30));
    EXPECT_EQ(t->transformPoint(NSMakePoint(0, 30)), NSMakePoint(0, 10));
    EXPECT_EQ(t->transformPoint(NSMakePoint(3, 20)), NSMakePoint(3, 20));
}

TEST_F(MetalStyleTest, TabStatesLookDifferentOnScreen)
{
    auto bar = barWithTabs(3);
    show(bar, NSMakeSize(520, 40));
    auto buttons = bar->orderedAttachedButtons();
    const NSPoint inside = NSMakePoint(90, 12);  // right of the title, left of the next divider
    const uint32_t selected = pixelOf(buttons[0], inside);
    const uint32_t normal = pixelOf(buttons[1], inside);
    moveTo(buttons[1], inside);
    // This confirms that the injected pointer really set the hover state before the window is
    // repainted, so that a failure below points at drawing rather than at tracking.
    ASSERT_TRUE(buttons[1]->mouseHovered());
    m_window->display();
    const uint32_t hovered = pixelOf(buttons[1], inside);
    EXPECT_NE(selected, normal);
    EXPECT_NE(hovered, normal);
    EXPECT_NE(hovered, selected);
    EXPECT_LT(grey(hovered), grey(normal));  // a dark wash

    // The close button: plain, hovered and pressed are three images.
    auto close = buttons[1]->closeButton();
    const NSRect f = close->frame();
    const NSPoint centre = NSMakePoint(NSMidX(f), NSMidY(f));
    // Sampling 2.5 points right of the centre lands on background inside the close button, which
    // differs between its plain, rollover and pressed images.
    const NSPoint off = NSMakePoint(NSMidX(f) + 2.5, NSMidY(f));  // between the bars of the cross
    const uint32_t plain = pixelOf(buttons[1], off);
    moveTo(buttons[1], centre);
    m_window->display();
    const uint32_t over = pixelOf(buttons[1], off);
    // Highlighting the rollover cell directly stands in for the pressed state without sending a
    // mouse click, which would close the tab.
    close->rolloverCell()->setHighlighted(true);
    m_window->display();
    const uint32_t pressed = pixelOf(buttons[1], off);
    EXPECT_NE(plain, over);
    EXPECT_NE(over, pressed);
    EXPECT_NE(plain, pressed);
}

TEST_F(MetalStyleTest, TheTopLineFollowsAToolbarWithoutItsSeparator)
{
    auto bar = barWithTabs(2);
    show(bar, NSMakeSize(520, 40));
    auto unselected = bar->orderedAttachedButtons().at(1);
    // Each call repaints the window and then samples the top pixel row in two places: x 5 in the
    // bar's 10-point left margin, and x 40 inside the unselected tab.
    auto topRow = [&] {
        m_window->display();
        return std::pair{grey(pixelOf(bar, NSMakePoint(5, 0.5))), grey(pixelOf(unselected, NSMakePoint(40, 0.5)))};
    };
    const auto none = topRow();
    auto toolbar = NSObject::alloc<NSToolbar>()->initWithIdentifier("bar"_ns);
    m_window->setToolbar(toolbar);
    const auto withSeparator = topRow();
    // A toolbar that keeps its separator leaves the row unchanged. Only once the separator is
    // hidden does the bar draw its own darker line, and hiding the whole toolbar brings back the
    // first look.
    EXPECT_EQ(withSeparator, none);
    toolbar->setShowsBaselineSeparator(false);
    const auto line = topRow();
    EXPECT_LT(line.first, none.first);
    EXPECT_LT(line.second, none.second);
    toolbar->setVisible(false);
    EXPECT_EQ(topRow(), none);
}

}  // namespace
