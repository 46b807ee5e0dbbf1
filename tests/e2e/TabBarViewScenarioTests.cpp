// The gallery's tab bar view under a real X server: two windows, each with
// tab bars, and xdotool dragging tabs with the button held. A tab dragged
// along its bar moves to the front, a tab dragged into the other window's
// bar joins that tab view, and a tab dropped on the bare screen gets a
// window of its own, which closes when its last tab is dragged back. A tab
// chosen from the overflow pull-down comes into the bar, drawn selected.
// The gallery tells after every drag and every change of selection where
// each bar's buttons are and in which order its tab view holds its items.
#include <algorithm>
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
    std::string selected;
    Box overflow;  // the overflow pull-down, while it shows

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

// The lines between "<kind> <n>" and "end <kind> <n>" of the log (kind
// "state" after drags, "selection" after changes of selection), by bar name.
std::map<std::string, Bar> parseState(const std::string& log, const std::string& kind, int n)
{
    std::map<std::string, Bar> bars;
    const std::string begin = "\n" + kind + " " + std::to_string(n) + "\n",
                      end = "end " + kind + " " + std::to_string(n) + "\n";
    const size_t from = ("\n" + log).find(begin), to = log.find(end);
    if (from == std::string::npos || to == std::string::npos) return bars;
    static const std::regex barLine("bar (.+): (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)");
    static const std::regex overflowLine("overflow (.+): (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)");
    static const std::regex buttonsLine("buttons (.+?):(.*)");
    static const std::regex tabsLine("tabs (.+?): ?(.*)");
    static const std::regex selectedLine("selected (.+?): (.*)");
    static const std::regex button(" ?(.+) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)");
    const size_t start = from + begin.size() - 1;
    std::istringstream lines(log.substr(start, to - start));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, barLine)) {
            bars[m[1]].frame = fromGlobal(std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]));
        } else if (std::regex_match(line, m, overflowLine)) {
            bars[m[1]].overflow = fromGlobal(std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]));
        } else if (std::regex_match(line, m, selectedLine)) {
            bars[m[1]].selected = m[2];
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

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '|');) out.push_back(part);
    return out;
}

// Colours within a few levels of each other in every channel.
bool sameColour(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 6) return false;
    return true;
}

// A point of a tab's face that no title, icon or close button covers.
uint32_t faceOf(const Shot& shot, const Box& button) { return shot.pixel(button.x + button.width - 8, button.midY()); }

}  // namespace

class TabBarViewEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }

    // Waits for the gallery to tell its n-th state (or selection).
    std::map<std::string, Bar> state(int n, const std::string& kind = "state")
    {
        const std::string end = "end " + kind + " " + std::to_string(n) + "\n";
        if (!waitFor([&] { return galleryLog().find(end) != std::string::npos; }, kLaunchLimit)) return {};
        return parseState(galleryLog(), kind, n);
    }

    // Presses the button and waits for the list its menu opens; answers the
    // list's window on the screen.
    Geometry openMenu(const Box& button)
    {
        click(button.midX(), button.midY());
        std::vector<std::string> menus;
        waitFor(
            [&] {
                return !(menus = session().findWindows({"--classname", "^menu$"})).empty();
            },
            test_support::kHangLimit);
        return menus.empty() ? Geometry{} : geometry(menus.front());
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

    // Torn off at the screen's right edge: the new window stays on the
    // screen, its right edge at the screen's.
    const Box tasks = bars["second"].button("Tasks");
    ASSERT_GT(tasks.width, 0) << galleryLog();
    drag(tasks.midX(), tasks.midY(), kScreenWidth - 3, 400);
    bars = state(6);
    EXPECT_EQ(bars["torn off 2"].tabs, "Tasks") << galleryLog();
    const std::string edgeWindow =
        session().waitForWindowNamed("Gallery: Tab bar view \\(torn off\\)", test_support::kHangLimit);
    ASSERT_FALSE(edgeWindow.empty());
    const Geometry edge = geometry(edgeWindow);
    EXPECT_EQ(edge.x + edge.width, kScreenWidth) << edge.x << " " << edge.width;

    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << galleryLog();
}

// The wide bar shows five of its eight tabs; its pull-down lists the last
// shown tab, which stands in for it, and the three that do not fit. Units,
// chosen there, takes the last shown tab's place and is drawn as the
// selected tab was; the tab that was selected looks like the others.
TEST_F(TabBarViewEndToEnd, ATabChosenFromTheOverflowMenuComesIntoTheBarDrawnSelected)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "tab-bar-view"}, "gallery.log");
    const Bar before = state(1)["wide"];
    ASSERT_EQ(before.shown(), "Overview|Rulers|Guides|Frames|Hot Keys") << galleryLog();
    ASSERT_EQ(before.selected, "Guides");
    ASSERT_GT(before.overflow.width, 0) << galleryLog();
    std::vector<std::string> listed{before.buttons.back().first};
    for (const auto& label : split(before.tabs))
        if (before.button(label).width == 0) listed.push_back(label);
    EXPECT_EQ(listed, (std::vector<std::string>{"Hot Keys", "Colours", "Units", "Updates"}));
    const int entry = int(std::find(listed.begin(), listed.end(), "Units") - listed.begin());
    uint32_t selectedFace = 0, otherFace = 0;
    session().pollShot("before-choice", [&](const Shot& shot) {
        selectedFace = faceOf(shot, before.button("Guides"));
        otherFace = faceOf(shot, before.button("Rulers"));
        return !sameColour(selectedFace, otherFace);
    });
    ASSERT_FALSE(sameColour(selectedFace, otherFace)) << "the selected tab looks like the others";

    const Geometry menu = openMenu(before.overflow);
    ASSERT_GT(menu.height, 0) << galleryLog();
    // Rows of 20 pixels below a margin of 4.
    click(menu.x + menu.width / 2, menu.y + 4 + 10 + 20 * entry);
    const Bar after = state(1, "selection")["wide"];
    EXPECT_EQ(after.selected, "Units") << galleryLog();
    EXPECT_EQ(after.shown(), "Overview|Rulers|Guides|Frames|Units") << galleryLog();
    const Box units = after.button("Units");
    ASSERT_GT(units.width, 0) << galleryLog();
    const Shot shot = session().pollShot("after-choice", [&](const Shot& s) {
        return sameColour(faceOf(s, units), selectedFace) && sameColour(faceOf(s, after.button("Guides")), otherFace);
    });
    EXPECT_TRUE(sameColour(faceOf(shot, units), selectedFace)) << std::hex << faceOf(shot, units);
    EXPECT_TRUE(sameColour(faceOf(shot, after.button("Guides")), otherFace));

    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << galleryLog();
}

}  // namespace e2e
