// Smooth scrolling from XInput 2 scroll valuators: each change of an axis
// counts once, in notches, and the server's emulated wheel buttons count
// only for the motion that could not.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/x11/X11ScrollValuators.h"

namespace {

constexpr uint16_t kTouchpad = 11;
constexpr uint16_t kVertical = 3, kHorizontal = 2;

X11ScrollValuators touchpad()
{
    X11ScrollValuators v;
    v.setAxes(kTouchpad, {{kVertical, false, 15}, {kHorizontal, true, -10}});
    return v;
}

}

TEST(X11ScrollValuatorsTest, ChangesOfTheAxesAreNotchesFromTheValueBefore)
{
    X11ScrollValuators v = touchpad();
    // The first value of an axis only says where it starts.
    auto first = v.motion(kTouchpad, {{kVertical, 1000}, {kHorizontal, 50}});
    EXPECT_FALSE(first.scrolled);
    EXPECT_TRUE(first.onlyScroll);

    struct Case {
        std::vector<std::pair<uint16_t, double>> changed;
        double right, down;
        bool onlyScroll;
    };
    const Case cases[] = {
        {{{kVertical, 1015}}, 0, 1, true},
        {{{kVertical, 1007.5}}, 0, -0.5, true},
        // An inverted axis: its increment is negative.
        {{{kHorizontal, 30}}, 2, 0, true},
        // Pointer motion with the scroll: both.
        {{{0, 400}, {1, 300}, {kVertical, 1037.5}}, 0, 2, false},
    };
    for (const Case& c : cases) {
        const auto s = v.motion(kTouchpad, c.changed);
        EXPECT_TRUE(s.scrolled);
        EXPECT_DOUBLE_EQ(s.right, c.right);
        EXPECT_DOUBLE_EQ(s.down, c.down);
        EXPECT_EQ(s.onlyScroll, c.onlyScroll);
    }
    // Plain pointer motion scrolls nothing and is no scroll-only event.
    const auto moved = v.motion(kTouchpad, {{0, 410}, {1, 310}});
    EXPECT_FALSE(moved.scrolled);
    EXPECT_FALSE(moved.onlyScroll);
}

TEST(X11ScrollValuatorsTest, AnEmulatedWheelButtonCountsOnlyWhenItsMotionCouldNot)
{
    X11ScrollValuators v = touchpad();
    v.motion(kTouchpad, {{kVertical, 0}});
    EXPECT_TRUE(v.countsEmulatedPress(kTouchpad)) << "the first notch set the start: its button counts";
    EXPECT_FALSE(v.countsEmulatedPress(kTouchpad)) << "and only once";
    v.motion(kTouchpad, {{kVertical, 15}});
    EXPECT_FALSE(v.countsEmulatedPress(kTouchpad)) << "the motion counted this notch";

    // The pointer was elsewhere: the axes start again.
    v.resetValues();
    EXPECT_FALSE(v.motion(kTouchpad, {{kVertical, 90}}).scrolled);
    EXPECT_TRUE(v.countsEmulatedPress(kTouchpad));
    EXPECT_DOUBLE_EQ(v.motion(kTouchpad, {{kVertical, 105}}).down, 1);

    // A wheel without scroll axes (or one never described) scrolls by
    // buttons alone, each counted.
    v.setAxes(4, {});
    EXPECT_TRUE(v.knows(4));
    EXPECT_FALSE(v.scrollsSmoothly(4));
    EXPECT_FALSE(v.motion(4, {{kVertical, 30}}).scrolled);
    EXPECT_TRUE(v.countsEmulatedPress(4));
    EXPECT_TRUE(v.countsEmulatedPress(4));
    EXPECT_TRUE(v.countsEmulatedPress(99));
}

TEST(X11ScrollValuatorsTest, AxesWithoutAnIncrementAreNoScrollAxesAndForgottenDevicesAreAskedAgain)
{
    X11ScrollValuators v;
    v.setAxes(kTouchpad, {{kVertical, false, 0}, {kHorizontal, true, std::nan("")}});
    EXPECT_FALSE(v.scrollsSmoothly(kTouchpad));
    EXPECT_FALSE(v.motion(kTouchpad, {{kVertical, 10}, {kVertical, 20}}).scrolled);
    v.forget(kTouchpad);
    EXPECT_FALSE(v.knows(kTouchpad));
    v.setAxes(kTouchpad, {{kVertical, false, 1}});
    v.motion(kTouchpad, {{kVertical, 0}});
    // A value that is not a number leaves the axis where it was.
    EXPECT_FALSE(v.motion(kTouchpad, {{kVertical, std::nan("")}}).scrolled);
    EXPECT_DOUBLE_EQ(v.motion(kTouchpad, {{kVertical, 3}}).down, 3);
    v.forgetAll();
    EXPECT_FALSE(v.knows(kTouchpad));
}
