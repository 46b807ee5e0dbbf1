// The gallery's tab bar view under a real X server: two windows, each with
// tab bars, and xdotool dragging tabs with the button held. A tab dragged
// along its bar moves to the front, a tab dragged into the other window's
// bar joins that tab view, and a tab dropped on the bare screen gets a
// window of its own, which closes when its last tab is dragged back. The
// gallery tells after every drag where each bar's buttons are and in which
// order its tab view holds its items.
#include <map>
#include <regex>
#include <sstream>

#include "E2EFixture.h"

namespace e2e {

namespace {

// A rectangle as the gallery tells it (global, y up), turned into X pixels
// from the top left.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int midX() const { return x + width / 2; }
    int midY() const { return y + height / 2; }
};

Box fromGlobal(double x, double y, double w, double h) { return {int(x), kScreenHeight - int(y + h), int(w), int(h)}; }

struct Bar {
    Box frame;
    std::vector<std::pair<std::string, Box>> buttons;  // as shown, in order
    std::string tabs;                                  // the tab view's labels, "A|B|C"

    Box button(const std::string& label) const
    {
        for (const auto& [title, box] : buttons)
            if (title == label) return box;
        return {};
    }
    std::string shown() const
    {
        std::string out;
        for (const auto& [title, box] : buttons) out += (out.empty() ? "" : "|") + title;
        return out;
    }
};

// The lines between "state <n>" and "end state <n>" of the log, by bar name.
std::map<std::string, Bar> parseState(const std::string& log, int n)
{
    std::map<std::string, Bar> bars;
    const std::string begin = "state " + std::to_string(n) + "\n", end = "end state " + std::to_string(n) + "\n";
    const size_t from = log.find(begin), to = log.find(end);
    if (from == std::string::npos || to == std::string::npos) return bars;
    static const std::regex barLine("bar (.+): (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)");
    static const std::regex buttonsLine("buttons (.+?):(.*)");
    static const std::regex tabsLine("tabs (.+?): ?(.*)");
    static const std::regex button(" ?(.+) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)");
    std::istringstream lines(log.substr(from + begin.size(), to - from - begin.size()));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, barLine)) {
            bars[m[1]].frame = fromGlobal(std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]));
        } else if (std::regex_match(line, m, buttonsLine)) {
            auto& bar = bars[m[1]];
            std::istringstream entries(m[2].str());
            for (std::string entry; std::getline(entries, entry, '|');) {
                std::smatch b;
                if (!std::regex_match(entry, b, button)) continue;
                bar.buttons.emplace_back(
                    b[1], fromGlobal(std::stod(b[2]), std::stod(b[3]), std::stod(b[4]), std::stod(b[5])));
            }
        } else if (std::regex_match(line, m, tabsLine)) {
            bars[m[1]].tabs = m[2];
        }
    }
    return bars;
}

}  // namespace

class TabBarViewEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }

    // Waits for the gallery to tell its n-th state.
    std::map<std::string, Bar> state(int n)
    {
        const std::string end = "end state " + std::to_string(n) + "\n";
        if (!waitFor([&] { return galleryLog().find(end) != std::string::npos; }, kLaunchLimit)) return {};
        return parseState(galleryLog(), n);
    }

    // Presses at the start, moves there in steps of about 20 pixels with
    // the button held, and releases at the end: one xdotool run, so the
    // gallery reads the whole gesture in order however slowly it goes.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        std::vector<std::string> args{"xdotool",   "mousemove", std::to_string(fromX), std::to_string(fromY),
                                      "mousedown", "1"};
        const int steps = std::max(3, std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 20);
        for (int i = 1; i <= steps; ++i) {
            args.insert(args.end(), {"mousemove", std::to_string(fromX + (toX - fromX) * i / steps),
                                     std::to_string(fromY + (toY - fromY) * i / steps)});
        }
        args.insert(args.end(), {"mouseup", "1"});
        const Result r = session().run(args);
        ASSERT_EQ(r.status, 0) << r.output;
    }
};

TEST_F(TabBarViewEndToEnd, TabsMoveAlongABarIntoTheOtherWindowAndOutIntoAWindowOfTheirOwn)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "tab-bar-view"}, "gallery.log");
    auto bars = state(1);
    ASSERT_EQ(bars.size(), 3u) << galleryLog();
    EXPECT_EQ(bars["wide"].tabs, "Overview|Rulers|Guides|Frames|Hot Keys|Colours|Units|Updates");
    EXPECT_EQ(bars["side"].shown(), "Inbox|Drafts|Sent|Archive");
    EXPECT_EQ(bars["second"].tabs, "Notes|Tasks");
    EXPECT_FALSE(session().waitForWindowNamed("Gallery: Tab bar view \\(second\\)", test_support::kHangLimit).empty());

    // Along the bar: the second tab dropped left of the first.
    const Box rulers = bars["wide"].button("Rulers");
    ASSERT_GT(rulers.width, 0) << galleryLog();
    drag(rulers.midX(), rulers.midY(), bars["wide"].frame.x + 2, rulers.midY());
    bars = state(2);
    EXPECT_EQ(bars["wide"].tabs, "Rulers|Overview|Guides|Frames|Hot Keys|Colours|Units|Updates") << galleryLog();
    ASSERT_FALSE(bars["wide"].buttons.empty());
    EXPECT_EQ(bars["wide"].buttons.front().first, "Rulers");
    EXPECT_EQ(bars["second"].tabs, "Notes|Tasks");

    // Into the other window's bar, after its last tab.
    const Box inbox = bars["side"].button("Inbox");
    const Box second = bars["second"].frame;
    ASSERT_GT(inbox.width, 0) << galleryLog();
    drag(inbox.midX(), inbox.midY(), second.x + second.width - 60, second.midY());
    bars = state(3);
    EXPECT_EQ(bars["side"].tabs, "Drafts|Sent|Archive") << galleryLog();
    EXPECT_EQ(bars["side"].shown(), "Drafts|Sent|Archive");
    EXPECT_EQ(bars["second"].tabs, "Notes|Tasks|Inbox");
    EXPECT_EQ(bars["second"].shown(), "Notes|Tasks|Inbox");
    // The new button stands in the second window's bar, after the others.
    const Box moved = bars["second"].button("Inbox");
    EXPECT_EQ(moved.y, second.y);
    EXPECT_GT(moved.x, bars["second"].button("Tasks").x);

    // Onto the bare screen, far from both windows: a window of its own.
    const Box archive = bars["side"].button("Archive");
    ASSERT_GT(archive.width, 0) << galleryLog();
    drag(archive.midX(), archive.midY(), 120, 80);
    bars = state(4);
    EXPECT_EQ(bars["side"].tabs, "Drafts|Sent") << galleryLog();
    EXPECT_EQ(bars["torn off 1"].tabs, "Archive");
    EXPECT_EQ(bars["torn off 1"].shown(), "Archive");
    EXPECT_EQ(bars["second"].tabs, "Notes|Tasks|Inbox");
    EXPECT_EQ(bars["wide"].tabs, "Rulers|Overview|Guides|Frames|Hot Keys|Colours|Units|Updates");
    const std::string tornWindow =
        session().waitForWindowNamed("Gallery: Tab bar view \\(torn off\\)", test_support::kHangLimit);
    EXPECT_FALSE(tornWindow.empty());
    // The new window's bar lies under the point of the drop.
    const Box torn = bars["torn off 1"].frame;
    EXPECT_TRUE(torn.x <= 120 && 120 < torn.x + torn.width && torn.y <= 80 && 80 < torn.y + torn.height)
        << torn.x << " " << torn.y << " " << torn.width << " " << torn.height;

    // Its only tab dragged back into the second window: the emptied window
    // goes.
    const Box alone = bars["torn off 1"].button("Archive");
    ASSERT_GT(alone.width, 0) << galleryLog();
    drag(alone.midX(), alone.midY(), second.x + second.width - 30, second.midY());
    bars = state(5);
    EXPECT_EQ(bars["second"].tabs, "Notes|Tasks|Inbox|Archive") << galleryLog();
    EXPECT_EQ(bars["second"].shown(), "Notes|Tasks|Inbox|Archive");
    EXPECT_EQ(bars.count("torn off 1"), 0u);
    EXPECT_TRUE(waitFor(
        [&] {
            return session().findWindows({"--name", "^Gallery: Tab bar view \\(torn off\\)$"}).empty();
        },
        test_support::kHangLimit));

    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << galleryLog();
}

}  // namespace e2e
