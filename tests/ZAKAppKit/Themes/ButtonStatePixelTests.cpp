// Themed buttons as a user sees them: in every theme the normal, pressed, on
// and disabled states look different, and the pressed title stays readable.
#include <gtest/gtest.h>

#include "ThemedPixels.h"
#include "ZAKAppKit/ZAKTButton/ZAKTButtonCell.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemeManager.h"

using namespace themed_pixels;

namespace {

const char* const kThemes[] = {"ZAKWhiteTheme", "ZAKLightGrayTheme", "ZAKGrayTheme",
                               "ZAKGlassTheme", "ZAKFlatDarkTheme",  "ZAKHUDTheme"};
enum State { Normal, Pressed, On, Disabled };
const char* const kStateNames[] = {"Normal", "Pressed", "On", "Disabled"};

// The backdrop the theme is made for: a window's light grey or a dark panel.
Ref<NSColor> backdrop(const char* theme)
{
    auto t = ZAKThemeManager::sharedThemeManager()->themeForKey(NSString::stringWithUTF8String(theme));
    // The backdrop follows the theme's backgroundStyle: style 1 gives a dark grey of white 0.18,
    // and every other style gives a light grey of 0.93.
    return NSColor::colorWithCalibratedWhite(t->backgroundStyle() == 1 ? 0.18 : 0.93, 1);
}

// Draws one 84 by 24 textured rounded button over its theme's backdrop. An empty title gives the
// same button with no text, which the contrast test uses as its reference.
Picture button(const char* theme, State state, const char* title = "Button")
{
    return draw(NSMakeSize(84, 24), backdrop(theme), [&](NSRect frame) {
        auto cell = NSObject::make<ZAKTButtonCell>();
        cell->setThemeKey(NSString::stringWithUTF8String(theme));
        cell->setTitle(NSString::stringWithUTF8String(title));
        if (state == Pressed) cell->setHighlighted(true);
        if (state == Disabled) cell->setEnabled(false);
        if (state == On) {
            // The show-by masks ask the on state to change the gray and the background of the
            // drawing, not only the stored state value.
            cell->setShowsStateBy(NSChangeGrayCellMask | NSChangeBackgroundCellMask);
            cell->setState(NSOnState);
        }
        cell->drawTexturedRoundedButtonInFrame(frame);
    });
}

}

TEST(ThemedButtonLook, EveryThemeShowsTheFourStatesApart)
{
    for (const char* theme : kThemes) {
        std::vector<Picture> states;
        for (State s : {Normal, Pressed, On, Disabled}) states.push_back(button(theme, s));
        // The threshold is two hundredths of the picture's pixel count, rounded down by integer
        // division.
        const size_t atLeast = states[0].pixels.size() * 2 / 100;
        // With b starting after a, each of the six unordered pairs of the four states is compared
        // once.
        for (size_t a = 0; a < states.size(); ++a)
            for (size_t b = a + 1; b < states.size(); ++b)
                EXPECT_GE(differingPixels(states[a], states[b]), atLeast)
                    << theme << ": " << kStateNames[a] << " and " << kStateNames[b];
    }
}

TEST(ThemedButtonLook, ThePressedTitleIsReadableInEveryTheme)
{
    // Compares the pressed button without a title against the same button with one; the title must
    // reach a contrast of at least 4.5 against its button.
    for (const char* theme : kThemes)
        EXPECT_GE(textContrast(button(theme, Pressed, ""), button(theme, Pressed)), 4.5) << theme;
}
