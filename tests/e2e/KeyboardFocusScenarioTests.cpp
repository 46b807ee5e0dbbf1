// Dialogs driven by the keyboard alone: the new-set dialog opens with its
// name field focused and the proposed name selected, Return makes the set;
// the new-series dialog's fields are reached with Tab and Shift+Tab, Escape
// cancels it;
// Preferences shows a focus ring round each control Tab reaches and closes
// with Escape and with Return.
#include "E2EFixture.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

class KeyboardFocusScenario : public ProgramTest {
protected:
    // The one open menu right of the given edge, or an empty id.
    std::pair<std::string, Geometry> menuRightOf(int edge)
    {
        std::pair<std::string, Geometry> found;
        waitFor(
            [&] {
                const auto menus = session().findWindows({"--classname", "^menu$"});
                if (menus.size() != 1) return false;
                const Geometry g = geometry(menus[0]);
                if (g.x <= edge) return false;
                found = {menus[0], g};
                return true;
            },
            test_support::kHangLimit);
        return found;
    }

    // Chooses the row of the Guidelines menu (the fourth title) that lies
    // the given pixels below the menu's top, and waits for the dialog.
    std::string openGuidelinesDialog(int rowCentre, const std::string& title)
    {
        const std::string ruler = launch();
        if (ruler.empty()) return {};
        session().run({"xdotool", "windowfocus", "--sync", ruler});
        key("F10");
        auto menu = menuRightOf(-1);
        for (int next = 2; next <= 4 && !menu.first.empty(); ++next) {
            key("Right");
            menu = menuRightOf(menu.second.x);
        }
        if (menu.first.empty()) return {};
        const Geometry m = menu.second;
        movePointer(m.x + 40, m.y + rowCentre);
        auto lit = [](uint32_t rgb) { return (rgb & 0xff) > 180 && (rgb >> 16) < 120; };
        auto litRow = [&](const Shot& s) {
            return s.count(m.x + 4, m.y + rowCentre - 8, m.width - 8, 16, lit) > m.width * 8;
        };
        session().pollShot("menu-row-lit", litRow);
        click(m.x + 40, m.y + rowCentre);
        return session().waitForWindowNamed(title, test_support::kHangLimit);
    }

    bool closed(const std::string& title)
    {
        return waitFor(
            [&] {
                return session().findWindows({"--name", "^" + title + "$"}).empty();
            },
            test_support::kHangLimit);
    }

    // Bluish pixels (the focus ring's accent) in the band three pixels wide
    // round a control, given in the content's points from its bottom left.
    static int ringPixels(const Shot& s, const Geometry& window, int x, int y, int w, int h)
    {
        const int left = window.x + x - 3, top = window.y + window.height - (y + h) - 3;
        auto bluish = [](uint32_t rgb) { return int(rgb & 0xff) > int((rgb >> 16) & 0xff) + 40; };
        return s.count(left, top, w + 6, h + 6, bluish) - s.count(left + 3, top + 3, w, h, bluish);
    }
};

}

// Typed at once, the name replaces the proposed one: Return makes a set of
// exactly that name.
TEST_F(KeyboardFocusScenario, TheNewSetDialogTakesTheTypedNameAndReturnMakesTheSet)
{
    // "New Set…" lies 142 to 162 pixels below the menu's top.
    const std::string dialog = openGuidelinesDialog(152, "New Guideline Set");
    ASSERT_FALSE(dialog.empty()) << programOutput();
    ASSERT_EQ(session().run({"xdotool", "windowfocus", "--sync", dialog}).status, 0);
    session().run({"xdotool", "type", "--delay", "30", "Layout A"});
    key("Return");
    EXPECT_TRUE(closed("New Guideline Set")) << programOutput();
    quit();
    const std::string stored = storedDefaults();
    EXPECT_NE(stored.find("\"Layout A\""), std::string::npos) << stored;
    EXPECT_EQ(stored.find("New SetLayout A"), std::string::npos) << stored;
}

// New Series: each field is reached with Tab (and Shift+Tab back) with its
// value selected, so typing replaces it; what each field holds is read back
// through the clipboard. Escape presses Cancel.
TEST_F(KeyboardFocusScenario, TheNewSeriesFieldsAreReachedWithTabAndShiftTab)
{
    // "New Series of Guidelines…" is the third row: 44 to 64 pixels below
    // the menu's top.
    const std::string dialog = openGuidelinesDialog(54, "New Series of Guidelines");
    ASSERT_FALSE(dialog.empty()) << programOutput();
    ASSERT_EQ(session().run({"xdotool", "windowfocus", "--sync", dialog}).status, 0);
    auto clipboard = [&] { return session().run({"xclip", "-o", "-selection", "clipboard"}).output; };
    auto typeAndRead = [&](const std::string& text) {
        session().run({"xdotool", "type", "--delay", "30", text});
        key("ctrl+a");
        key("ctrl+c");
        return waitFor([&] { return clipboard() == text; }, test_support::kHangLimit);
    };
    EXPECT_TRUE(typeAndRead("120")) << clipboard();
    key("Tab");
    EXPECT_TRUE(typeAndRead("3")) << clipboard();
    key("Tab");
    EXPECT_TRUE(typeAndRead("40")) << clipboard();
    key("shift+Tab");
    EXPECT_TRUE(typeAndRead("2")) << clipboard();
    key("shift+Tab");
    EXPECT_TRUE(typeAndRead("100")) << clipboard();
    key("Escape");
    EXPECT_TRUE(closed("New Series of Guidelines")) << programOutput();
}

// Preferences: the ring goes from control to control in reading order, each
// showing it only while focused; Escape closes the window, and so does
// Return (its Close button is the default button).
TEST_F(KeyboardFocusScenario, PreferencesShowsTheRingOnEachControlInTurnAndClosesFromTheKeyboard)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    auto openPreferences = [&] {
        std::string window;
        waitFor(
            [&] {
                session().run({"xdotool", "windowfocus", "--sync", ruler});
                key("super+comma");
                window = session().waitForWindowNamed("Preferences", 2s);
                return !window.empty();
            },
            test_support::kHangLimit);
        if (!window.empty()) session().run({"xdotool", "windowfocus", "--sync", window});
        return window;
    };
    const std::string window = openPreferences();
    ASSERT_FALSE(window.empty()) << programOutput();
    const Geometry g = geometry(window);
    struct Control {
        const char* name;
        int x, y, w, h;
    };
    // Where the rings go in the 440 x 284 content, in the order Tab visits
    // them: each control's frame, the check box's mark and title; the slider
    // has the keyboard when the window opens.
    const Control controls[] = {
        {"slider", 180, 242, 190, 22},
        {"left-right matrix", 20, 166, 200, 40},
        {"top-bottom matrix", 230, 166, 200, 40},
        {"hot key check box", 20, 131, 394, 16},
        {"recorder", 20, 94, 190, 24},
        {"guideline colour", 150, 56, 44, 28},
        {"frame colour", 350, 56, 44, 28},
        {"Close", 330, 12, 90, 28},
    };
    const size_t n = std::size(controls);
    auto ringOn = [&](const Shot& s, size_t i) {
        const Control& c = controls[i];
        return ringPixels(s, g, c.x, c.y, c.w, c.h) > c.w;
    };
    Shot before = session().pollShot("preferences-open", [&](const Shot& s) { return ringOn(s, 0); });
    EXPECT_TRUE(ringOn(before, 0)) << programOutput();
    for (size_t i = 1; i <= n; ++i) {
        key("Tab");
        const size_t now = i % n, was = i - 1;
        const Shot shot = session().pollShot("preferences-tab-" + std::to_string(i),
                                             [&](const Shot& s) { return ringOn(s, now) && !ringOn(s, was); });
        EXPECT_TRUE(ringOn(shot, now)) << controls[now].name;
        EXPECT_FALSE(ringOn(shot, was)) << controls[was].name;
        EXPECT_FALSE(ringOn(before, now)) << controls[now].name << " showed a ring unfocused";
        before = shot;
    }
    key("shift+Tab");
    const Shot back = session().pollShot("preferences-back", [&](const Shot& s) { return ringOn(s, n - 1); });
    EXPECT_TRUE(ringOn(back, n - 1));

    key("Escape");
    EXPECT_TRUE(closed("Preferences")) << programOutput();
    ASSERT_FALSE(openPreferences().empty()) << programOutput();
    key("Return");
    EXPECT_TRUE(closed("Preferences")) << programOutput();
}
