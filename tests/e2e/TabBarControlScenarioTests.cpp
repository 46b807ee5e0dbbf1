// The gallery's tab bar control under a real X server: xdotool drags a tab
// to the front of its bar, one into the bar of the page's second window and
// one off every bar into a window of its own; after each drop the page's
// report of where the tabs are shows the tab views' new order. A tab chosen
// from the overflow pull-down comes to the front of its bar, drawn selected.
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "E2EFixture.h"

namespace e2e {

namespace {

struct Tab {
    std::string label;
    bool shown = false;  // false while it waits in the overflow menu
    int x = 0, y = 0;    // its middle, in X pixels
};

// One report of the page: each window's tabs in order, by window name.
using Report = std::map<std::string, std::vector<Tab>>;

// The complete report of that kind ("tabs" after drags, "chosen" after
// changes of selection) numbered n in the log, or an empty one. The
// window's selected tab and the middle of its overflow pull-down, which the
// report also tells, go to `selected` and `overflow` when asked for.
Report reportNumber(const std::string& log, int n, const std::string& kind = "tabs",
                    std::map<std::string, std::string>* selected = nullptr,
                    std::map<std::string, std::pair<int, int>>* overflow = nullptr)
{
    Report report;
    const std::string prefix = kind + " " + std::to_string(n) + " ";
    if (log.find(prefix + "end\n") == std::string::npos) return report;
    static const std::regex tab("([^ @]+)@(-|(-?[0-9]+),(-?[0-9]+))");
    static const std::regex selectedLine("selected (.+): (.+)");
    static const std::regex overflowLine("overflow (.+): (-?[0-9]+),(-?[0-9]+)");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0 || line == prefix + "end") continue;
        const std::string body = line.substr(prefix.size());
        std::smatch m;
        if (std::regex_match(body, m, selectedLine)) {
            if (selected) (*selected)[m[1]] = m[2];
            continue;
        }
        if (std::regex_match(body, m, overflowLine)) {
            if (overflow) (*overflow)[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto& tabs = report[line.substr(prefix.size(), colon - prefix.size())];
        const std::string rest = line.substr(colon + 1);
        for (std::sregex_iterator it(rest.begin(), rest.end(), tab), end; it != end; ++it) {
            Tab t{(*it)[1], (*it)[2] != "-"};
            if (t.shown) t.x = std::stoi((*it)[3]), t.y = std::stoi((*it)[4]);
            tabs.push_back(t);
        }
    }
    return report;
}

std::vector<std::string> labels(const std::vector<Tab>& tabs)
{
    std::vector<std::string> out;
    for (const auto& t : tabs) out.push_back(t.label);
    return out;
}

const Tab* find(const Report& report, const std::string& window, const std::string& label)
{
    auto w = report.find(window);
    if (w == report.end()) return nullptr;
    for (const auto& t : w->second)
        if (t.label == label && t.shown) return &t;
    return nullptr;
}

// Colours within a few levels of each other in every channel.
bool sameColour(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 6) return false;
    return true;
}

// A point of a tab's face right of its title, away from the close button.
uint32_t faceOf(const Shot& shot, const Tab& tab) { return shot.pixel(tab.x + 40, tab.y); }

}  // namespace

class TabBarControlEndToEnd : public ProgramTest {
protected:
    std::string log() { return session().readFile(session().folder() + "/gallery.log"); }

    // Waits for the page's report numbered n.
    Report waitForReport(int n)
    {
        Report report;
        waitFor([&] { return !(report = reportNumber(log(), n)).empty(); }, test_support::kHangLimit);
        return report;
    }

    size_t dragsBegun()
    {
        size_t count = 0;
        const std::string text = log();
        for (size_t at = text.find("tab drag began"); at != std::string::npos; at = text.find("tab drag began", at + 1))
            ++count;
        return count;
    }

    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        session().run(args);
    }

    // Presses on the tab, moves 15 pixels along the bar, which starts a tab
    // drag; once the page tells the drag began, goes on to the point in
    // steps and lets go there.
    void drag(const Tab& tab, int toX, int toY)
    {
        const size_t before = dragsBegun();
        xdo({"mousemove", std::to_string(tab.x), std::to_string(tab.y), "mousedown", "1"});
        xdo({"mousemove", std::to_string(tab.x + 5), std::to_string(tab.y)});
        xdo({"mousemove", std::to_string(tab.x + 15), std::to_string(tab.y)});
        ASSERT_TRUE(waitFor([&] { return dragsBegun() > before; }, test_support::kHangLimit)) << log();
        const int fromX = tab.x + 15, fromY = tab.y;
        for (int step = 1; step <= 6; ++step)
            xdo({"mousemove", std::to_string(fromX + (toX - fromX) * step / 6),
                 std::to_string(fromY + (toY - fromY) * step / 6)});
        // The last place again, so the bar under it hears it once more.
        xdo({"mousemove", std::to_string(toX + 1), std::to_string(toY)});
        xdo({"mousemove", std::to_string(toX), std::to_string(toY)});
        xdo({"mouseup", "1"});
    }
};

TEST_F(TabBarControlEndToEnd, TabsMoveAlongABarIntoTheOtherWindowAndOffIntoANewOne)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "tab-bar-control"}, "gallery.log");
    ASSERT_FALSE(session().waitForWindowNamed("Gallery: Tab bar control \\(second window\\)", kLaunchLimit).empty())
        << log();
    Report report = waitForReport(1);
    ASSERT_EQ(labels(report["first"]),
              (std::vector<std::string>{"Inbox", "Drafts", "Sent", "Archive", "Notes", "Projects", "Receipts"}))
        << log();
    ASSERT_EQ(labels(report["second"]), (std::vector<std::string>{"Music", "Photos", "Videos"})) << log();
    EXPECT_EQ(report.count("torn1"), 0u);
    const Tab* inbox = find(report, "first", "Inbox");
    const Tab* music = find(report, "second", "Music");
    ASSERT_TRUE(inbox && music && find(report, "first", "Drafts") && find(report, "second", "Photos")) << log();
    // 3 pixels into a bar, within its left margin of 10 (tabs are as wide as
    // the step from one to the next): a drop there goes before every tab,
    // whatever the gaps are doing.
    const int firstBarLeft = inbox->x - (find(report, "first", "Drafts")->x - inbox->x) / 2 - 7;
    const int secondBarLeft = music->x - (find(report, "second", "Photos")->x - music->x) / 2 - 7;
    const int firstBarY = inbox->y, secondBarY = music->y;
    ASSERT_TRUE(find(report, "first", "Notes")) << log();
    EXPECT_FALSE(find(report, "first", "Projects")) << "in the overflow menu";

    // Sent to the front of its own bar.
    drag(*find(report, "first", "Sent"), firstBarLeft, firstBarY);
    report = waitForReport(2);
    EXPECT_EQ(labels(report["first"]),
              (std::vector<std::string>{"Sent", "Inbox", "Drafts", "Archive", "Notes", "Projects", "Receipts"}))
        << log();
    EXPECT_EQ(labels(report["second"]), (std::vector<std::string>{"Music", "Photos", "Videos"})) << log();

    // Drafts into the second window's bar, at its front.
    const Tab* drafts = find(report, "first", "Drafts");
    ASSERT_TRUE(drafts) << log();
    drag(*drafts, secondBarLeft, secondBarY);
    report = waitForReport(3);
    EXPECT_EQ(labels(report["first"]),
              (std::vector<std::string>{"Sent", "Inbox", "Archive", "Notes", "Projects", "Receipts"}))
        << log();
    EXPECT_EQ(labels(report["second"]), (std::vector<std::string>{"Drafts", "Music", "Photos", "Videos"})) << log();

    // Archive off every bar, into the screen's empty top left corner: a
    // window of its own holds it.
    const Tab* archive = find(report, "first", "Archive");
    ASSERT_TRUE(archive) << log();
    drag(*archive, 120, 80);
    report = waitForReport(4);
    EXPECT_EQ(labels(report["first"]), (std::vector<std::string>{"Sent", "Inbox", "Notes", "Projects", "Receipts"}))
        << log();
    EXPECT_EQ(labels(report["second"]), (std::vector<std::string>{"Drafts", "Music", "Photos", "Videos"})) << log();
    EXPECT_EQ(labels(report["torn1"]), (std::vector<std::string>{"Archive"})) << log();
    EXPECT_FALSE(
        session().waitForWindowNamed("Gallery: Tab bar control \\(torn1\\)", test_support::kHangLimit).empty());

    // Inbox torn off at the screen's right edge: the new window stays on
    // the screen, its right edge at the screen's.
    const Tab* inboxNow = find(report, "first", "Inbox");
    ASSERT_TRUE(inboxNow) << log();
    drag(*inboxNow, kScreenWidth - 3, 400);
    report = waitForReport(5);
    EXPECT_EQ(labels(report["torn2"]), (std::vector<std::string>{"Inbox"})) << log();
    const std::string edgeWindow =
        session().waitForWindowNamed("Gallery: Tab bar control \\(torn2\\)", test_support::kHangLimit);
    ASSERT_FALSE(edgeWindow.empty());
    const Geometry edge = geometry(edgeWindow);
    EXPECT_EQ(edge.x + edge.width, kScreenWidth) << edge.x << " " << edge.width;
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << log();
}

// Seven tabs, five shown: the pull-down lists Projects and Receipts.
// Receipts, chosen there, moves to the front of the bar and is drawn as the
// selected tab was; the tab that was selected looks like the others.
TEST_F(TabBarControlEndToEnd, ATabChosenFromTheOverflowMenuComesIntoTheBarDrawnSelected)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "tab-bar-control"}, "gallery.log");
    std::map<std::string, std::string> selected;
    std::map<std::string, std::pair<int, int>> overflow;
    Report report;
    waitFor([&] { return !(report = reportNumber(log(), 1, "tabs", &selected, &overflow)).empty(); }, kLaunchLimit);
    std::vector<std::string> listed;
    for (const auto& t : report["first"])
        if (!t.shown) listed.push_back(t.label);
    ASSERT_EQ(listed, (std::vector<std::string>{"Projects", "Receipts"})) << log();
    ASSERT_EQ(selected["first"], "Drafts");
    ASSERT_EQ(overflow.count("first"), 1u) << log();
    const Tab drafts = *find(report, "first", "Drafts"), sent = *find(report, "first", "Sent");
    uint32_t selectedFace = 0, otherFace = 0;
    session().pollShot("before-choice", [&](const Shot& shot) {
        selectedFace = faceOf(shot, drafts);
        otherFace = faceOf(shot, sent);
        return !sameColour(selectedFace, otherFace);
    });
    ASSERT_FALSE(sameColour(selectedFace, otherFace)) << "the selected tab looks like the others";

    click(overflow["first"].first, overflow["first"].second);
    std::vector<std::string> menus;
    ASSERT_TRUE(waitFor(
        [&] {
            return !(menus = session().findWindows({"--classname", "^menu$"})).empty();
        },
        test_support::kHangLimit))
        << log();
    const Geometry menu = geometry(menus.front());
    // Rows of 20 pixels below a margin of 4: Receipts is the second.
    click(menu.x + menu.width / 2, menu.y + 4 + 10 + 20 * 1);
    selected.clear();
    waitFor([&] { return !(report = reportNumber(log(), 1, "chosen", &selected)).empty(); }, test_support::kHangLimit);
    EXPECT_EQ(selected["first"], "Receipts") << log();
    EXPECT_EQ(labels(report["first"]),
              (std::vector<std::string>{"Receipts", "Inbox", "Drafts", "Sent", "Archive", "Notes", "Projects"}))
        << log();
    const Tab* receipts = find(report, "first", "Receipts");
    const Tab* draftsAfter = find(report, "first", "Drafts");
    ASSERT_TRUE(receipts && draftsAfter) << log();
    const Shot shot = session().pollShot("after-choice", [&](const Shot& s) {
        return sameColour(faceOf(s, *receipts), selectedFace) && sameColour(faceOf(s, *draftsAfter), otherFace);
    });
    EXPECT_TRUE(sameColour(faceOf(shot, *receipts), selectedFace)) << std::hex << faceOf(shot, *receipts);
    EXPECT_TRUE(sameColour(faceOf(shot, *draftsAfter), otherFace));
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << log();
}

}  // namespace e2e
