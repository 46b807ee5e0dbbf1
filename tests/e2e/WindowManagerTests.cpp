// Plumbline under a window manager (openbox): overlays stay above later
// windows, dialogs take the focus, carry the manager's title bar and no second
// one of their own, and close through the manager.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "E2ESession.h"
#include "WaitUntil.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {
constexpr uint32_t kHelperColour = 0x2040c0;
// The corner ruler's arms are this thick.
constexpr int kRulerArm = 40;

bool isBright(uint32_t rgb) { return (rgb >> 16) >= 200 && ((rgb >> 8) & 0xff) >= 200 && (rgb & 0xff) >= 200; }

using Box = WindowBox;

class UnderWindowManager : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_session = std::make_unique<Session>(std::string("wm-") + info->name());
        ASSERT_TRUE(m_session->ready()) << m_session->problem();
        if (session().run({"sh", "-c", "command -v openbox"}).status != 0)
            GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
        session().spawn({"openbox"}, "openbox.log");
        ASSERT_TRUE(waitForWindowManager()) << session().readFile(session().folder() + "/openbox.log");
    }

    void TearDown() override
    {
        if (m_program > 0 && session().alive(m_program)) {
            const int status = session().terminate(m_program, kQuitLimit);
            EXPECT_EQ(status, 0) << "program output:\n" << programOutput();
        }
    }

    Session& session() { return *m_session; }

    std::string programOutput() { return session().readFile(session().folder() + "/plumbline.log"); }

    // The manager names its check window on the root once it runs.
    bool waitForWindowManager()
    {
        return waitForOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, "window id #", test_support::kHangLimit);
    }

    // Starts the program and answers its first-launch corner ruler.
    std::string launch()
    {
        m_program = session().launchProgram();
        std::vector<std::string> found;
        if (test_support::waitUntil(
                [&] {
                    return !(found = session().findWindows({"--classname", "^Corner Ruler$"})).empty();
                },
                kLaunchLimit, 100ms))
            return found.front();
        ADD_FAILURE() << "no corner ruler mapped; program output:\n" << programOutput();
        return "";
    }

    Box geometry(const std::string& window) { return session().clientBox(window); }

    // Polls a command until its output holds the text or the time is up.
    bool waitForOutput(const std::vector<std::string>& command, const std::string& text,
                       std::chrono::milliseconds limit = test_support::kHangLimit)
    {
        return test_support::waitUntil([&] { return session().run(command).output.find(text) != std::string::npos; },
                                       limit, 100ms);
    }

    // A visible window of the program whose name is the title, or "".
    std::string findNamed(const std::string& title, std::chrono::milliseconds limit = test_support::kHangLimit)
    {
        std::vector<std::string> found;
        test_support::waitUntil(
            [&] {
                return !(found = session().findWindows({"--name", "^" + title + "$"})).empty();
            },
            limit, 100ms);
        return found.empty() ? "" : found.front();
    }

    // The id the helper program reports in its log once its window is up.
    std::string helperWindow(const std::string& log)
    {
        std::string id;
        test_support::waitUntil(
            [&] {
                const std::string text = session().readFile(log);
                const auto at = text.find("ready ");
                if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
                id = text.substr(at + 6, text.find('\n', at) - at - 6);
                return true;
            },
            test_support::kHangLimit, 50ms);
        return id;
    }

    // Waits until the file in the session's folder holds the text.
    bool waitForText(const std::string& file, const std::string& text)
    {
        const std::string path = session().folder() + "/" + file;
        return test_support::waitUntil([&] { return session().readFile(path).find(text) != std::string::npos; },
                                       test_support::kHangLimit, 50ms);
    }

    // The value part of an xprop line ("_NET_WM_WINDOW_TYPE(ATOM) = X"), or "".
    std::string property(const std::string& window, const std::string& name)
    {
        const std::string out = session().run({"xprop", "-id", window, name}).output;
        const auto eq = out.find(" = ");
        const auto hash = out.find(" # ");
        if (eq != std::string::npos) return out.substr(eq + 3, out.find('\n', eq) - eq - 3);
        if (hash != std::string::npos) return out.substr(hash + 3, out.find('\n', hash) - hash - 3);
        return "";
    }
    // Opens the menu of the bar's title (0 the application's, 1 "Rulers",
    // ...) with a click and answers where the menu is.
    Box openMenu(size_t title) { return session().openMenuBarMenu(title); }

    // Maps a foreign window over the corner ruler (as the manager places
    // one that names no place) and expects the ruler's arms above it and
    // the window through its transparent body.
    void expectRulerAboveAWindowMappedLater(const Box& r, const std::string& label)
    {
        const std::string log = session().folder() + "/" + label + "-helper.log";
        session().spawn({E2E_HELPER, "window", std::to_string(r.x - 60), std::to_string(r.y - 60),
                         std::to_string(r.width + 120), std::to_string(r.height + 120), "2040c0", log},
                        label + "-helper-output.log");
        const std::string id = helperWindow(log);
        ASSERT_FALSE(id.empty()) << session().readFile(log);
        session().run({"xdotool", "windowmove", id, std::to_string(r.x - 60), std::to_string(r.y - 60)});
        auto armsOnTop = [&](const Shot& s) {
            return s.count(r.x + 2, r.y + 2, r.width - 4, 10, isBright) > (r.width - 4) * 5 &&
                   s.count(r.x + 2, r.y + 2, r.width - 4, 10, [](uint32_t p) { return p == kHelperColour; }) == 0;
        };
        auto helperShows = [&](const Shot& s) { return s.pixel(r.x - 20, r.y + r.height + 20) == kHelperColour; };
        const Shot shot = session().pollShot(label, [&](const Shot& s) { return helperShows(s) && armsOnTop(s); });
        ASSERT_TRUE(helperShows(shot)) << "the helper window never showed";
        EXPECT_TRUE(armsOnTop(shot));
        EXPECT_EQ(shot.pixel(r.x + kRulerArm + 30, r.y + r.height - 30), kHelperColour);
    }

    // The window-manager functions of _MOTIF_WM_HINTS (the second field).
    unsigned motifFunctions(const std::string& window)
    {
        const std::string hints = property(window, "_MOTIF_WM_HINTS");
        unsigned flags = 0, functions = 0;
        if (std::sscanf(hints.c_str(), "%x , %x", &flags, &functions) != 2) return ~0u;
        return functions;
    }
    static constexpr unsigned kMotifMinimize = 8, kMotifMaximize = 16;

    // A decimal window id as xprop writes it ("0x400005").
    static std::string hex(const std::string& decimal)
    {
        std::ostringstream out;
        out << "0x" << std::hex << std::stoul(decimal);
        return out.str();
    }

    std::unique_ptr<Session> m_session;
    pid_t m_program = -1;
};

TEST_F(UnderWindowManager, TheCornerRulerStaysAboveAWindowMappedLater)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    const Box r = geometry(ruler);
    ASSERT_GT(r.width, 2 * kRulerArm);
    // The overlay is managed, kept above by the manager, and never decorated.
    EXPECT_TRUE(waitForOutput({"xprop", "-id", ruler, "_NET_WM_STATE"}, "_NET_WM_STATE_ABOVE"));

    expectRulerAboveAWindowMappedLater(r, "ruler-above-helper");
}

// Hidden and shown again, the corner ruler still floats above the other
// windows: the manager forgets a window's states when it is withdrawn.
TEST_F(UnderWindowManager, TheCornerRulerShownAgainStaysAboveAWindowMappedLater)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    const Box r = geometry(ruler);
    // Rulers > Hide All Rulers, then Show All Rulers: the fourth and fifth
    // items, below a separator (menus have a 4-pixel margin, 20-pixel items
    // and 9-pixel separators).
    for (const int item : {3, 4}) {
        const Box menu = openMenu(1);
        ASSERT_GT(menu.height, 0) << programOutput();
        const int y = menu.y + 4 + 9 + item * 20 + 10;
        session().run({"xdotool", "mousemove", std::to_string(menu.x + 40), std::to_string(y), "click", "1"});
        const bool hidden = item == 3;
        ASSERT_TRUE(test_support::waitUntil(
            [&] {
                return session().findWindows({"--classname", "^Corner Ruler$"}).empty() == hidden;
            },
            test_support::kHangLimit, 100ms))
            << (hidden ? "the ruler never hid" : "the ruler never came back");
    }
    EXPECT_TRUE(waitForOutput({"xprop", "-id", ruler, "_NET_WM_STATE"}, "_NET_WM_STATE_ABOVE"));
    expectRulerAboveAWindowMappedLater(r, "shown-ruler-above-helper");
}

TEST_F(UnderWindowManager, PreferencesTakeTheFocusWearOneTitleBarAndCloseThroughTheManager)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    const Box r = geometry(ruler);
    // A click on the ruler's arm gives the program the focus; Command-comma
    // (Super here) then opens the preferences.
    session().run({"xdotool", "mousemove", std::to_string(r.x + 150), std::to_string(r.y + 8), "click", "1"});
    ASSERT_TRUE(waitForOutput({"xdotool", "getactivewindow"}, ruler.substr(0, ruler.find('\n'))))
        << "the ruler never took the focus";
    session().run({"xdotool", "key", "super+comma"});
    const std::string preferences = findNamed("Preferences");
    ASSERT_FALSE(preferences.empty()) << programOutput();
    EXPECT_TRUE(waitForOutput({"xdotool", "getactivewindow", "getwindowname"}, "Preferences"));

    // The manager's frame surrounds it, with its title bar above the content.
    ASSERT_TRUE(waitForOutput({"xprop", "-id", preferences, "_NET_FRAME_EXTENTS"}, "="));
    const std::string extents = session().run({"xprop", "-id", preferences, "_NET_FRAME_EXTENTS"}).output;
    int left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_EQ(
        std::sscanf(extents.substr(extents.find('=') + 1).c_str(), "%d , %d , %d , %d", &left, &right, &top, &bottom),
        4)
        << extents;
    EXPECT_GT(top, 0) << extents;

    // Its own top rows are content: the window background, not a second,
    // layer-drawn title bar (light grey with a darker line under it and a
    // red close box at the left).
    const Box p = geometry(preferences);
    auto isCloseBoxRed = [](uint32_t rgb) {
        const int red = int(rgb >> 16), green = int(rgb >> 8) & 0xff, blue = int(rgb) & 0xff;
        return red > 200 && green < 140 && blue < 140;
    };
    // Drawn once its top row and its bottom row show the window background.
    const Shot shot = session().pollShot("preferences", [&](const Shot& s) {
        const uint32_t top = s.pixel(p.x + p.width / 2, p.y + 1);
        return top != kBackground && s.pixel(p.x + 5, p.y + p.height - 3) == top;
    });
    EXPECT_EQ(shot.count(p.x, p.y, 30, 22, isCloseBoxRed), 0) << "a close box of the layer's own";
    // The layer's bar ends in a one-pixel line darker than the bar; the
    // content's first rows are the window background all along.
    const uint32_t firstRow = shot.pixel(p.x + p.width / 2, p.y + 1);
    EXPECT_NE(firstRow, 0xd9d9d9u) << "the layer's title-bar grey";
    EXPECT_EQ(shot.count(p.x + 40, p.y, p.width - 80, 10, [&](uint32_t px) { return px == firstRow; }),
              (p.width - 80) * 10);

    // Closing through the manager (Alt-F4 in its default bindings) closes it.
    session().run({"xdotool", "key", "alt+F4"});
    EXPECT_TRUE(test_support::waitUntil(
        [&] {
            return session().findWindows({"--name", "^Preferences$"}).empty();
        },
        test_support::kHangLimit, 100ms))
        << "the preferences window is still shown";
    EXPECT_TRUE(session().alive(m_program)) << programOutput();
}

}  // namespace

namespace {

// Control-comma opens the preferences, a dialog that offers neither
// minimising nor maximising, and the application menu shows the key as
// "Ctrl+,": the rows with a key equivalent end in a text as wide as that,
// right-aligned in the menu.
TEST_F(UnderWindowManager, ControlCommaOpensThePreferencesAndTheMenuShowsIt)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    const Box r = geometry(ruler);
    session().run({"xdotool", "mousemove", std::to_string(r.x + 150), std::to_string(r.y + 8), "click", "1"});
    ASSERT_TRUE(waitForOutput({"xdotool", "getactivewindow"}, ruler.substr(0, ruler.find('\n'))))
        << "the ruler never took the focus";
    session().run({"xdotool", "key", "ctrl+comma"});
    const std::string preferences = findNamed("Preferences");
    ASSERT_FALSE(preferences.empty()) << programOutput();
    EXPECT_EQ(property(preferences, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(property(preferences, "WM_NAME"), "\"Preferences\"");
    EXPECT_EQ(property(preferences, "WM_CLASS"), "\"Preferences\", \"Plumbline\"");
    EXPECT_EQ(motifFunctions(preferences) & (kMotifMinimize | kMotifMaximize), 0u);

    // The bar's first title opens the application menu.
    session().run({"xdotool", "mousemove", "20", "12", "click", "1"});
    std::vector<std::string> menus;
    ASSERT_TRUE(test_support::waitUntil(
        [&] {
            return (menus = session().findWindows({"--classname", "^menu$"})).size() == 1;
        },
        test_support::kHangLimit, 100ms))
        << programOutput();
    const Box m = geometry(menus.front());
    constexpr int kRightMargin = 14;
    auto isText = [](uint32_t rgb) { return (rgb & 0xff) < 0x80; };
    // For each line of text: its rightmost column and the width of the run
    // of text that ends there (letters at most a few pixels apart).
    auto keyTexts = [&](const Shot& s) {
        std::vector<int> widths;
        int y = m.y + 2;
        while (y < m.y + m.height - 2) {
            if (s.count(m.x + 2, y, m.width - 4, 1, isText) == 0) {
                ++y;
                continue;
            }
            int bottom = y;
            while (bottom < m.y + m.height - 2 && s.count(m.x + 2, bottom, m.width - 4, 1, isText) > 0) ++bottom;
            int right = m.x + m.width - 3;
            while (right > m.x && s.count(right, y, 1, bottom - y, isText) == 0) --right;
            if (right >= m.x + m.width - kRightMargin - 3) {
                int left = right, gap = 0;
                for (int x = right; x > m.x && gap < 8; --x) {
                    if (s.count(x, y, 1, bottom - y, isText) > 0) left = x, gap = 0;
                    else ++gap;
                }
                widths.push_back(right - left + 1);
            }
            y = bottom;
        }
        return widths;
    };
    const Shot shot = session().pollShot("application-menu", [&](const Shot& s) { return keyTexts(s).size() == 2; });
    const std::vector<int> widths = keyTexts(shot);
    ASSERT_EQ(widths.size(), 2u) << "Preferences and Quit show their keys";
    for (int width : widths) EXPECT_GE(width, 28) << "\"Ctrl+,\" and \"Ctrl+Q\" are wider than a glyph and a key";
    session().run({"xdotool", "key", "Escape"});
}

// The gallery's document window and the alert it shows over it: names,
// types, the alert's parent, and no minimise or maximise on the alert.
TEST_F(UnderWindowManager, WindowsTellTheManagerWhatTheyAre)
{
    m_program = session().spawn({E2E_GALLERY, "relaunch-alert"}, "plumbline.log");
    const std::string document = findNamed("Gallery: Dock icon", kLaunchLimit);
    ASSERT_FALSE(document.empty()) << programOutput();
    std::string alert;
    ASSERT_TRUE(test_support::waitUntil(
        [&] {
            const auto found = session().findWindows({"--name", "^Plumbline$"});
            if (!found.empty()) alert = found.front();
            return !alert.empty();
        },
        test_support::kHangLimit, 100ms))
        << programOutput();

    EXPECT_EQ(property(document, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_EQ(property(document, "_NET_WM_NAME"), "\"Gallery: Dock icon\"");
    EXPECT_NE(motifFunctions(document) & kMotifMinimize, 0u) << "the gallery's windows minimise";
    EXPECT_EQ(property(document, "WM_TRANSIENT_FOR"), "");

    // An alert without a title goes by the program's name.
    EXPECT_EQ(property(alert, "WM_NAME"), "\"Plumbline\"");
    EXPECT_EQ(property(alert, "_NET_WM_NAME"), "\"Plumbline\"");
    EXPECT_NE(property(alert, "WM_CLASS").find("\"Plumbline\""), std::string::npos);
    EXPECT_EQ(property(alert, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(property(alert, "WM_TRANSIENT_FOR"), hex(document));
    EXPECT_EQ(motifFunctions(alert) & (kMotifMinimize | kMotifMaximize), 0u);
}

// The guideline window covers the screen but never takes the focus: the
// manager keeps it above and gives clicks' focus elsewhere.
TEST_F(UnderWindowManager, TheGuidelineWindowNeverTakesTheFocus)
{
    const Result written = session().run({E2E_WRITE_DEFAULTS, session().configFolder(), "GuidelinesVisible=YES",
                                          "RUVFirstStart=NO", "GuidelineSets=1:300,0:200"});
    ASSERT_EQ(written.status, 0) << written.output;
    m_program = session().launchProgram();
    std::vector<std::string> found;
    test_support::waitUntil(
        [&] {
            return !(found = session().findWindows({"--classname", "^Guidelines$"})).empty();
        },
        kLaunchLimit, 100ms);
    ASSERT_FALSE(found.empty()) << programOutput();
    const std::string guidelines = found.front();
    const std::string hints = session().run({"xprop", "-id", guidelines, "WM_HINTS", "_NET_WM_STATE"}).output;
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos) << hints;
    // Not even a click on a line gives it the focus. Every change of the
    // active window is recorded; a click on a helper window afterwards must
    // take the focus, which proves the manager has handled the first click.
    const std::string log = session().folder() + "/helper.log";
    session().spawn({E2E_HELPER, "window", "900", "600", "200", "100", "2040c0", log}, "helper-output.log");
    const std::string helper = helperWindow(log);
    ASSERT_FALSE(helper.empty()) << session().readFile(log);
    session().run({"xdotool", "windowmove", helper, "900", "600"});
    const pid_t spy = session().spawn({"stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"}, "active.log");
    ASSERT_GT(spy, 0);
    ASSERT_TRUE(waitForText("active.log", "_NET_ACTIVE_WINDOW"));
    session().run({"xdotool", "mousemove", "300", "400", "click", "1"});
    session().run({"xdotool", "mousemove", "1000", "650", "click", "1"});
    ASSERT_TRUE(waitForText("active.log", hex(helper))) << session().readFile(session().folder() + "/active.log");
    EXPECT_EQ(session().readFile(session().folder() + "/active.log").find(hex(guidelines)), std::string::npos)
        << "the guideline window took the focus";
}

}  // namespace

// The gallery's attached window is a child of the page's window: dragged by
// the manager's title bar, the page takes the bubble along by the same offset.
TEST_F(UnderWindowManager, AnAttachedWindowFollowsItsParentDraggedByTheManager)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "attached-window"}, "gallery.log");
    const std::string page = findNamed("Gallery: Attached window", kLaunchLimit);
    ASSERT_FALSE(page.empty()) << session().readFile(session().folder() + "/gallery.log");
    // The bubble's fill (1, 0.98, 0.86): its top-left pixel on the screen.
    auto isBubble = [](uint32_t p) {
        return (p >> 16) >= 250 && ((p >> 8) & 0xff) >= 245 && ((p >> 8) & 0xff) <= 253 && (p & 0xff) >= 212 &&
               (p & 0xff) <= 226;
    };
    auto bubbleAt = [&](const Shot& s, int& x, int& y) {
        for (int row = 0; row < s.height(); ++row)
            for (int col = 0; col < s.width(); ++col)
                if (isBubble(s.pixel(col, row)) && s.count(col, row, 20, 10, isBubble) == 200) {
                    x = col, y = row;
                    return true;
                }
        return false;
    };
    int bx = 0, by = 0;
    const Shot first = session().pollShot(
        "before", [&](const Shot& s) { return bubbleAt(s, bx, by); }, test_support::kHangLimit);
    ASSERT_TRUE(bubbleAt(first, bx, by));
    const Box before = geometry(page);
    // The manager's title bar lies just above the client.
    const int grabX = before.x + 60, grabY = before.y - 8;
    session().run({"xdotool", "mousemove", std::to_string(grabX), std::to_string(grabY), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        session().run({"xdotool", "mousemove", std::to_string(grabX + 25 * step), std::to_string(grabY + 15 * step)});
    session().run({"xdotool", "mouseup", "1"});
    Box after;
    ASSERT_TRUE(test_support::waitUntil(
        [&] {
            after = geometry(page);
            return after.x == before.x + 150 && after.y == before.y + 90;
        },
        test_support::kHangLimit, 100ms))
        << "the page's window did not move: " << after.x << ", " << after.y;
    int ax = 0, ay = 0;
    session().pollShot("after", [&](const Shot& s) { return bubbleAt(s, ax, ay) && ax == bx + 150 && ay == by + 90; });
    EXPECT_EQ(ax - bx, 150);
    EXPECT_EQ(ay - by, 90);
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << session().readFile(session().folder() + "/gallery.log");
}
