/*
 * Rating-style level indicators are checked for clamping their value to the range, taking a value
 * from clicks, drags and arrow keys, drawing filled and free stars, honouring the highlight hook,
 * and surviving keyed archiving. The fixture's rating() adds a 100 x 13 indicator with range 0 to
 * 5, and star() turns a star index into the screen point at its centre. Both assume each star
 * takes a 13-point slot.
 */
#include <gtest/gtest.h>

#include "../ControlsFixture.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSLevelIndicator.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"

namespace {

class LevelIndicatorTest : public ControlsTest {
protected:
    Ref<NSLevelIndicator> rating(bool editable)
    {
        auto indicator = add<NSLevelIndicator>(NSMakeRect(20, 20, 100, 13));
        indicator->setLevelIndicatorStyle(NSRatingLevelIndicatorStyle);
        indicator->setMinValue(0);
        indicator->setMaxValue(5);
        // Only an editable rating takes clicks, drags and keys, and the pump lets the indicator
        // lay out before the test clicks it.
        indicator->cell()->setEditable(editable);
        pump();
        return indicator;
    }
    // Slot i spans x from 13i to 13i + 13, so its centre is 13i + 6.5; star 2, for example, sits
    // at x 32.5.
    NSPoint star(const Ref<NSView>& view, int index) { return onScreen(view, NSMakePoint(13 * index + 6.5, 6.5)); }
};

}

TEST_F(LevelIndicatorTest, TheValueStaysBetweenMinimumAndMaximum)
{
    auto indicator = rating(false);
    const struct {
        double given, expected;
    } cases[] = {{3, 3}, {7, 5}, {-2, 0}, {2.4, 2.4}};
    for (const auto& c : cases) {
        indicator->setDoubleValue(c.given);
        EXPECT_EQ(indicator->doubleValue(), c.expected) << c.given;
    }
    indicator->setDoubleValue(4);
    // Lowering the maximum below the current value 4 pulls the value down to 3.
    indicator->setMaxValue(3);
    EXPECT_EQ(indicator->integerValue(), 3);
}

TEST_F(LevelIndicatorTest, AnEditableRatingTakesTheStarUnderTheMouseAndSendsItsAction)
{
    auto indicator = rating(true);
    // The star at index 2 gives the value 3, one more than its index, and the click sends the
    // action once.
    click(star(indicator, 2));
    EXPECT_EQ(indicator->integerValue(), 3);
    EXPECT_EQ(recorder->count, 1);

    // The value follows the mouse during the drag, so the release over star 4 leaves 5.
    server().injectMouse(NSEventTypeLeftMouseDown, star(indicator, 0));
    server().injectMouse(NSEventTypeLeftMouseDragged, star(indicator, 4));
    server().injectMouse(NSEventTypeLeftMouseUp, star(indicator, 4));
    pump();
    EXPECT_EQ(indicator->integerValue(), 5);

    auto fixed = rating(false);
    fixed->setIntegerValue(1);
    click(star(fixed, 3));
    EXPECT_EQ(fixed->integerValue(), 1);
}

TEST_F(LevelIndicatorTest, ARatingDrawsFilledStarsUpToItsValueAndTheHookChangesTheLook)
{
    auto indicator = rating(true);
    indicator->setIntegerValue(2);
    // Renders the indicator into a bitmap and reads column x on row 6, the middle row of the
    // 13-point slot.
    auto drawn = [&](int x) {
        auto rep = indicator->bitmapImageRepForCachingDisplayInRect(indicator->bounds());
        indicator->cacheDisplayInRect(indicator->bounds(), rep);
        return rep->CGImage()->pixel(size_t(x), 6);
    };
    // With the value 2, x 19 is the centre of the second (filled) star and x 32 the centre of the
    // third (free) place.
    const uint32_t filled = drawn(13 + 6), free = drawn(2 * 13 + 6);
    EXPECT_EQ(filled >> 24, 0xffu);
    EXPECT_LT(filled & 0xff, 0x80u);  // dark star
    EXPECT_EQ(free >> 24, 0xffu);     // the dot of a free place
    // Column 27, near the left edge of the third slot, stays transparent because a free place
    // draws only a dot at its centre.
    EXPECT_EQ(drawn(2 * 13 + 1) >> 24, 0u);

    // Highlighted, a fixed rating shows its free places too; its stars stay
    // dark: white is for a dark background, a selected row.
    indicator->cell()->setEditable(false);
    // Once the rating is not editable and not highlighted, free places draw nothing at all.
    EXPECT_EQ(drawn(2 * 13 + 6) >> 24, 0u);
    // The hook makes every cell report itself highlighted; it is reset to nullptr below so that
    // the default answer returns.
    NSLevelIndicatorCell::setIsHighlightedHook([](const NSLevelIndicatorCell&, bool) { return true; });
    EXPECT_TRUE(indicator->levelIndicatorCell()->isHighlighted());
    EXPECT_EQ(drawn(2 * 13 + 6) >> 24, 0xffu);
    EXPECT_LT(drawn(13 + 6) & 0xff, 0x80u);
    // Only the dark background style turns the filled stars white.
    indicator->cell()->setBackgroundStyle(NSBackgroundStyleDark);
    EXPECT_GT(drawn(13 + 6) & 0xff, 0xe0u);  // white star
    NSLevelIndicatorCell::setIsHighlightedHook(nullptr);
    EXPECT_FALSE(indicator->levelIndicatorCell()->isHighlighted());
}

TEST_F(LevelIndicatorTest, StarsPointUp)
{
    auto indicator = rating(false);
    indicator->setIntegerValue(1);
    auto rep = indicator->bitmapImageRepForCachingDisplayInRect(indicator->bounds());
    indicator->cacheDisplayInRect(indicator->bounds(), rep);
    // Rows from the top of the 13-point slot: the tip is inked at the centre
    // column near the top, the notch between the legs is empty near the
    // bottom.
    auto alpha = [&](size_t row) { return rep->CGImage()->pixel(6, row) >> 24; };
    EXPECT_GT(alpha(1), 0x40u);
    EXPECT_LT(alpha(11), 0x40u);
}

TEST(LevelIndicatorCell, StyleAndRangeSurviveKeyedArchiving)
{
    auto cell = NSObject::alloc<NSLevelIndicatorCell>()->initWithLevelIndicatorStyle(NSRatingLevelIndicatorStyle);
    cell->setMaxValue(5);
    cell->setIntegerValue(4);
    auto copy = dynamic_ref_cast<NSLevelIndicatorCell>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(cell)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->levelIndicatorStyle(), NSRatingLevelIndicatorStyle);
    EXPECT_EQ(copy->maxValue(), 5);
    EXPECT_EQ(copy->integerValue(), 4);
}

TEST_F(LevelIndicatorTest, AnEditableRatingTakesArrowKeysWithinItsRange)
{
    auto indicator = rating(true);
    indicator->setIntegerValue(2);
    ASSERT_TRUE(window->makeFirstResponder(indicator));
    const struct {
        uint16_t key;
        NSInteger expected;
    } strokes[] = {{kVK_RightArrow, 3}, {kVK_UpArrow, 4},   {kVK_UpArrow, 5},
                   {kVK_RightArrow, 5}, {kVK_LeftArrow, 4}, {kVK_DownArrow, 3}};
    for (const auto& s : strokes) {
        key(s.key);
        EXPECT_EQ(indicator->integerValue(), s.expected) << s.key;
    }
    // Six strokes send five actions because the stroke that changed nothing sends none; likewise a
    // Left at 0 stays at the minimum.
    EXPECT_EQ(recorder->count, 5);  // not for the step past 5
    indicator->setIntegerValue(0);
    key(kVK_LeftArrow);
    EXPECT_EQ(indicator->integerValue(), 0);

    // A rating that is not editable does not take the keyboard.
    auto fixed = rating(false);
    EXPECT_FALSE(fixed->acceptsFirstResponder());
}
