// The program's own windows as a new user meets them under a window manager
// (openbox): at first launch New Set opens where the corner ruler does not
// cover it, as a dialog of the Guideline Sets window; a screen frame larger
// than the screen shows the edges that fit.
#include <cstdio>
#include <sstream>

#include "E2EFixture.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

using Box = WindowBox;

bool meet(const Box& a, const Box& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string describe(const Box& b)
{
    return std::to_string(b.width) + "x" + std::to_string(b.height) + "+" + std::to_string(b.x) + "+" +
           std::to_string(b.y);
}

class ProgramWindowsScenario : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        if (session().run({"sh", "-c", "command -v openbox"}).status != 0)
            GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
        session().spawn({"openbox"}, "openbox.log");
        ASSERT_TRUE(waitFor(
            [&] {
                return session().run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5s).output.find("window id #") !=
                       std::string::npos;
            },
            20s))
            << session().readFile(session().folder() + "/openbox.log");
    }

    // The value part of an xprop line ("_NET_WM_WINDOW_TYPE(ATOM) = X"), or "".
    std::string property(const std::string& window, const std::string& name)
    {
        const std::string out = session().run({"xprop", "-id", window, name}, 5s).output;
        for (const char* mark : {" = ", " # "}) {
            const auto at = out.find(mark);
            if (at != std::string::npos) return out.substr(at + 3, out.find('\n', at) - at - 3);
        }
        return "";
    }

    Box clientBox(const std::string& window) { return session().clientBox(window); }

    // The client with the manager's frame around it.
    Box framedBox(const std::string& window)
    {
        Box box = clientBox(window);
        int left = 0, right = 0, top = 0, bottom = 0;
        if (std::sscanf(property(window, "_NET_FRAME_EXTENTS").c_str(), "%d , %d , %d , %d", &left, &right, &top,
                        &bottom) == 4)
            box = {box.x - left, box.y - top, box.width + left + right, box.height + top + bottom};
        return box;
    }

    // A visible window of the program whose name is the title, or "".
    std::string findNamed(const std::string& title)
    {
        std::vector<std::string> found;
        waitFor([&] { return !(found = session().findWindows({"--name", "^" + title + "$"})).empty(); }, 30s);
        return found.empty() ? "" : found.front();
    }

    // Opens the menu of the bar's title (0 the application's, 1 "Rulers",
    // ...) with a click and answers where the menu is.
    Box openMenu(size_t title) { return session().openMenuBarMenu(title); }

    // Chooses an item of a menu of the bar: menus have a 4-pixel margin,
    // 20-pixel items and 9-pixel separators.
    void choose(size_t title, int item, int separatorsAbove)
    {
        const Box menu = openMenu(title);
        ASSERT_GT(menu.height, 0) << programOutput();
        click(menu.x + 40, menu.y + 4 + separatorsAbove * 9 + item * 20 + 10);
    }
};

TEST_F(ProgramWindowsScenario, NewSetOpensAtFirstLaunchWhereNoRulerCoversIt)
{
    const std::string ruler = launch();
    ASSERT_FALSE(ruler.empty());
    // Guidelines > New Set…, below two separators.
    choose(3, 6, 2);
    const std::string dialog = findNamed("New Guideline Set");
    ASSERT_FALSE(dialog.empty()) << programOutput();
    ASSERT_TRUE(waitFor([&] { return !property(dialog, "_NET_FRAME_EXTENTS").empty(); }, 15s));

    const Box framed = framedBox(dialog);
    for (const char* role : {"^Corner Ruler$", "^Ruler$"})
        for (const auto& window : session().findWindows({"--classname", role}))
            EXPECT_FALSE(meet(clientBox(window), framed))
                << "a ruler at " << describe(clientBox(window)) << " over the dialog at " << describe(framed);
    // The dialog's own pixels show: its window background all along a row
    // through the middle of its content, left of its buttons.
    const Box client = clientBox(dialog);
    const Shot shot = session().pollShot("new-set", [&](const Shot& s) {
        const uint32_t background = s.pixel(client.x + 4, client.y + 4);
        return background != kBackground && s.count(client.x, client.y + 4, client.width, 1,
                                                    [&](uint32_t p) { return p == background; }) == client.width;
    });
    EXPECT_EQ(shot.count(client.x, client.y + 4, client.width, 1,
                         [&](uint32_t p) { return p == shot.pixel(client.x + 4, client.y + 4); }),
              client.width);

    // A dialog of the Guideline Sets window. It asks for neither minimising
    // nor maximising; the manager, which keeps minimising for every window
    // it frames, offers no maximising.
    EXPECT_EQ(property(dialog, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
    const std::string parent = property(dialog, "WM_TRANSIENT_FOR");
    ASSERT_FALSE(parent.empty());
    EXPECT_EQ(property(parent, "WM_NAME"), "\"Guideline Sets\"");
    unsigned flags = 0, functions = 0;
    ASSERT_EQ(std::sscanf(property(dialog, "_MOTIF_WM_HINTS").c_str(), "%x , %x", &flags, &functions), 2);
    constexpr unsigned kMotifMinimize = 8, kMotifMaximize = 16;
    EXPECT_EQ(functions & (kMotifMinimize | kMotifMaximize), 0u);
    const std::string actions = property(dialog, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
}

// On the 1280 x 800 screen the 1280 x 1024 frame fits across but not down.
// It stays anchored at the screen's top-left corner, where a window manager
// leaves it (one reaching past the screen it moves until its corner shows,
// below the menu bar), and its right edge shows from top to bottom.
TEST_F(ProgramWindowsScenario, AFrameLargerThanTheScreenShowsTheEdgesThatFit)
{
    ASSERT_FALSE(launch().empty());
    // Screen Frame > 1280 x 1024.
    choose(2, 6, 0);
    const std::string frame = findNamed("Screen Frame");
    ASSERT_FALSE(frame.empty()) << programOutput();
    auto rightEdge = [](const Shot& s) { return s.count(kScreenWidth - 2, 30, 2, kScreenHeight - 60, isDark); };
    const Shot shot =
        session().pollShot("frame-right-edge", [&](const Shot& s) { return rightEdge(s) >= kScreenHeight - 60; });
    EXPECT_GE(rightEdge(shot), kScreenHeight - 60) << "the right edge is not shown along the screen";
    const Box box = clientBox(frame);
    EXPECT_EQ(box.x, 0) << describe(box);
    EXPECT_EQ(box.y, 0) << describe(box);
    EXPECT_LE(box.height, kScreenHeight) << describe(box);
}

}  // namespace
