// Gallery pages driven with the mouse and keyboard under a real X server:
// the left anchored button bar's grip moves its divider, and Backspace
// removes the source list's selected item; pages whose labels are read-only
// text fields open with the keyboard on a control; Escape answers the
// relaunch alert; under a window manager the window flip's back takes the
// keyboard only when the turn is over, and a click mid-turn does not end the
// turn's log early.
#include <cstdio>

#include "E2EFixture.h"

namespace e2e {

namespace {
// The focus ring's accent (90, 141, 211), not the default button's and the
// progress bars' blue.
bool isAccent(uint32_t rgb)
{
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xff), b = int(rgb & 0xff);
    return std::abs(r - 90) < 20 && std::abs(g - 141) < 20 && std::abs(b - 211) < 20;
}
// The accent or the selected text's light blue, dimmed or not.
bool isBluish(uint32_t rgb) { return int(rgb & 0xff) > int(rgb >> 16) + 30; }
}  // namespace

class GalleryBehaviourEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }
    // Starts the page and answers its window's geometry.
    Geometry show(const std::string& page, const std::string& title)
    {
        m_gallery = session().spawn({E2E_GALLERY, page}, "gallery.log");
        const std::string window = session().waitForWindowNamed("Gallery: " + title, kLaunchLimit);
        EXPECT_FALSE(window.empty()) << galleryLog();
        return window.empty() ? Geometry{} : geometry(window);
    }
    void end() { EXPECT_EQ(session().terminate(m_gallery, kQuitLimit), 0) << galleryLog(); }
    bool hasOpenbox() { return session().run({"sh", "-c", "command -v openbox"}).status == 0; }
    // Starts openbox and answers whether it came to manage the screen.
    bool startOpenbox()
    {
        session().spawn({"openbox"}, "openbox.log");
        return waitFor(
            [&] {
                return session().run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id #") !=
                       std::string::npos;
            },
            std::chrono::seconds(20));
    }
    // The seconds the gallery's log gives after the first line that starts
    // with the words, or a negative number while there is none.
    double loggedSeconds(const std::string& words)
    {
        const std::string log = galleryLog();
        const size_t at = log.find(words + " after ");
        double seconds = -1;
        if (at == std::string::npos || std::sscanf(log.c_str() + at + words.size(), " after %lf s", &seconds) != 1)
            return -1;
        return seconds;
    }
    pid_t m_gallery = -1;
};

TEST_F(GalleryBehaviourEndToEnd, TheLeftBarsGripMovesTheDivider)
{
    // The page (520 x 260) fills the window below the title bar; the left
    // pane is 220 wide, its bar 23 high with the grip at its right end, the
    // one-point divider after it.
    const Geometry g = show("button-bar", "Anchored button bar");
    ASSERT_GT(g.width, 0);
    const int top = g.y + g.height - 260, left = g.x + g.width - 520;
    const int gripX = left + 213, gripY = top + 260 - 11;
    // The divider: the darkest pixel of the row above the bars, near x 220.
    auto dividerAt = [&](const Shot& s) {
        int darkest = -1;
        uint32_t value = 0xff;
        for (int x = left + 20; x < left + 500; ++x) {
            const uint32_t grey = s.pixel(x, top + 100) & 0xff;
            if (grey < value) value = grey, darkest = x - left;
        }
        return darkest;
    };
    int before = -1;
    session().pollShot("drawn", [&](const Shot& s) { return (before = dividerAt(s)) == 220; });
    ASSERT_EQ(before, 220);
    session().run({"xdotool", "mousemove", std::to_string(gripX), std::to_string(gripY), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        session().run({"xdotool", "mousemove", std::to_string(gripX - 10 * step), std::to_string(gripY)});
    session().run({"xdotool", "mouseup", "1"});
    int after = -1;
    session().pollShot("dragged", [&](const Shot& s) { return (after = dividerAt(s)) == 160; });
    EXPECT_EQ(after, 160);
    end();
}

TEST_F(GalleryBehaviourEndToEnd, BackspaceRemovesTheSelectedSourceListItem)
{
    const Geometry g = show("source-list", "Source list");
    ASSERT_GT(g.width, 0);
    // Once the sidebar has the keyboard, Movies, the selected item, goes on
    // Backspace (the list's delete key; forward delete is not one), and the
    // next item, now selected, on the next.
    ASSERT_TRUE(waitFor([&] { return galleryLog().find("The sidebar has the keyboard") != std::string::npos; },
                        test_support::kHangLimit))
        << galleryLog();
    for (const char* removed : {"Removed \"Movies\"", "Removed \"Podcasts\""}) {
        key("BackSpace");
        EXPECT_TRUE(waitFor([&] { return galleryLog().find(removed) != std::string::npos; }, test_support::kHangLimit))
            << galleryLog();
    }
    end();
}

// Each page that makes a label of a read-only text field opens with the
// keyboard on a control: the control's focus ring shows, and the label is
// neither selected nor ringed. The alert and the progress sheet hang over
// the label "Empty" and hold the ring; the encoding page's list is closed
// with Escape first.
TEST_F(GalleryBehaviourEndToEnd, PagesOpenWithTheKeyboardOnAControlNotOnALabel)
{
    struct Rect {
        int x, y, w, h;  // in the content, y down
    };
    struct Case {
        const char* page;
        const char* window;  // the preferences page shows a window of its own
        int contentWidth, contentHeight;
        Rect label;    // what shows of the label
        Rect control;  // where the ring shows
        bool closeList;
    };
    const Case cases[] = {
        {"alerts", "Gallery: Alerts", 520, 260, {20, 22, 26, 18}, {60, 0, 400, 160}, false},
        {"progress", "Gallery: Progress", 520, 260, {20, 22, 6, 18}, {40, 0, 440, 120}, false},
        {"encoding-popup", "Gallery: Encoding Pop-up", 380, 340, {20, 20, 80, 20}, {106, 14, 258, 34}, true},
        {"preferences-window", "Gallery: Preferences", 540, 170, {20, 23, 380, 22}, {16, 58, 160, 24}, false},
    };
    for (const Case& c : cases) {
        m_gallery = session().spawn({E2E_GALLERY, c.page}, "gallery.log");
        Geometry g;
        ASSERT_TRUE(waitFor(
            [&] {
                for (const auto& w : session().findWindows({"--name", std::string("^") + c.window + "$"}))
                    if ((g = geometry(w)).width == c.contentWidth) return true;
                return false;
            },
            std::chrono::seconds(60)))
            << c.page << "\n"
            << galleryLog();
        const int left = g.x, top = g.y + g.height - c.contentHeight;
        if (c.closeList) {
            ASSERT_TRUE(waitFor(
                [&] {
                    return session().findWindows({"--classname", "^menu$"}).size() == 1;
                },
                std::chrono::seconds(30)))
                << galleryLog();
            key("Escape");
            ASSERT_TRUE(waitFor(
                [&] {
                    return session().findWindows({"--classname", "^menu$"}).empty();
                },
                std::chrono::seconds(20)));
        }
        auto ringed = [&](const Shot& shot) {
            return shot.count(left + c.control.x, top + c.control.y, c.control.w, c.control.h, isAccent) > 100;
        };
        const Shot shot = session().pollShot(c.page, ringed, std::chrono::seconds(30));
        EXPECT_TRUE(ringed(shot)) << c.page << ": no control shows the ring";
        EXPECT_EQ(shot.count(left + c.label.x - 3, top + c.label.y - 3, c.label.w + 6, c.label.h + 6, isBluish), 0)
            << c.page << ": the label is selected or ringed";
        end();
    }
}

// The relaunch alert has no Cancel button; Escape answers it with "Later".
TEST_F(GalleryBehaviourEndToEnd, EscapeAnswersTheRelaunchAlert)
{
    ASSERT_GT(show("relaunch-alert", "Dock icon").width, 0);
    auto shown = [&] { return session().findWindows({"--pid", std::to_string(m_gallery)}).size(); };
    ASSERT_TRUE(waitFor([&] { return shown() == 2; }, std::chrono::seconds(30))) << galleryLog();
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return shown() == 1; }, std::chrono::seconds(20))) << "the alert is still up";
    end();
}

// Under a window manager the flip's back window is ordered in, transparent,
// when the turn starts; the manager must not give it the keyboard then, or
// it would be key four seconds early.
TEST_F(GalleryBehaviourEndToEnd, UnderAWindowManagerTheFlipsBackTakesTheKeyboardWhenTheTurnIsOver)
{
    if (!hasOpenbox()) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    ASSERT_TRUE(startOpenbox());
    m_gallery = session().spawn({E2E_GALLERY, "window-flip"}, "gallery.log");
    ASSERT_TRUE(waitFor([&] { return loggedSeconds("back key") >= 0; }, std::chrono::seconds(90))) << galleryLog();
    // The turn takes four seconds of the clock however slowly it is drawn.
    EXPECT_GT(loggedSeconds("back key"), 3.5) << galleryLog();
    EXPECT_GT(loggedSeconds("flip ended"), 3.5) << galleryLog();
    end();
}

// The log tells the turn's end when the turn is over, however the keyboard
// moves: a click on the card mid-turn, which the manager answers by focusing
// the transparent back window on top, leaves the turn running.
TEST_F(GalleryBehaviourEndToEnd, AClickMidTurnLeavesTheFlipsLogTellingTheWholeTurn)
{
    if (!hasOpenbox()) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    ASSERT_TRUE(startOpenbox());
    // Long enough for the click to land while the card turns on a crowded
    // machine.
    const double turn = 10 * test_support::timeoutScale();
    m_gallery = session().spawn(
        {"env", "PLUMBLINE_GALLERY_FLIP_SECONDS=" + std::to_string(turn), E2E_GALLERY, "window-flip"}, "gallery.log");
    ASSERT_TRUE(waitFor([&] { return galleryLog().find("flip started:") != std::string::npos; }, kLaunchLimit))
        << galleryLog();
    double fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_EQ(std::sscanf(galleryLog().substr(galleryLog().find("flip started:")).c_str(),
                          "flip started: %lf %lf %lf %lf", &fx, &fy, &fw, &fh),
              4);
    click(int(fx + fw / 2), kScreenHeight - int(fy + fh / 2));
    ASSERT_TRUE(waitFor([&] { return loggedSeconds("flip ended") >= 0; }, test_support::kHangLimit)) << galleryLog();
    EXPECT_GE(loggedSeconds("flip ended"), turn * 0.95) << galleryLog();
    end();
}

}  // namespace e2e
