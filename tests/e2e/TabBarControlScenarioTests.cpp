// The gallery's tab bar control under a real X server: xdotool drags a tab
// to the front of its bar, one into the bar of the page's second window and
// one off every bar into a window of its own; after each drop the page's
// report of where the tabs are shows the tab views' new order.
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

// The complete report numbered n in the log, or an empty one.
Report reportNumber(const std::string& log, int n)
{
    Report report;
    const std::string prefix = "tabs " + std::to_string(n) + " ";
    if (log.find(prefix + "end\n") == std::string::npos) return report;
    static const std::regex tab("([^ @]+)@(-|(-?[0-9]+),(-?[0-9]+))");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0 || line == prefix + "end") continue;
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
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << log();
}

}  // namespace e2e
