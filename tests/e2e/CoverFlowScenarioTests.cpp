// The gallery's cover-flow view under a real X server, showing thirty PNG
// files the test writes: two Right keys, a click on the scroller's increment
// arrow, the wheel, End and Home move the selection, the accessory label
// follows, and Return sends the action.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "E2EFixture.h"

namespace e2e {

namespace {

void writePNG(const std::string& path, double r, double g, double b)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// The text after the last "<word> " line of the log.
std::string last(const std::string& log, const std::string& word)
{
    const std::regex line(word + " ([^\n]*)");
    std::string found;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) found = (*it)[1];
    return found;
}

}

class CoverFlowEndToEnd : public ProgramTest { };

TEST_F(CoverFlowEndToEnd, KeysTheArrowAndTheWheelMoveTheSelectionAndTheLabelFollows)
{
    const std::string images = session().folder() + "/home/cover-flow-images";
    std::filesystem::create_directories(images);
    for (int i = 0; i < 30; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/cover %02d.png", images.c_str(), i);
        writePNG(name, 0.2 + (i % 5) * 0.15, 0.3, 0.9 - (i % 3) * 0.2);
    }
    const pid_t gallery = session().spawn({E2E_GALLERY, "cover-flow"}, "gallery.log");
    const std::string window = session().waitForWindowNamed("Gallery: Cover Flow", kLaunchLimit);
    ASSERT_FALSE(window.empty()) << session().readFile(session().folder() + "/gallery.log");
    const auto log = [&] { return session().readFile(session().folder() + "/gallery.log"); };
    auto shows = [&](const std::string& selected, const std::string& label) {
        return waitFor([&] { return last(log(), "selected") == selected && last(log(), "label") == label; },
                       test_support::kHangLimit);
    };
    ASSERT_TRUE(shows("3 cover 03", "cover 03")) << log();

    const Geometry g = geometry(window);
    // The page (760 x 400) fills the window below any title bar. The
    // selected item faces the viewer about 180 below the top; the scroller
    // runs 80 points in from either side, 28 above the bottom edge.
    const int top = g.y + g.height - 400, left = g.x + g.width - 760;
    const int centreX = left + 380, itemY = top + 180, scrollerY = top + 400 - 28;
    auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        session().run(args);
    };
    // A click on the selected item keeps it and makes the view take keys.
    xdo({"mousemove", std::to_string(centreX), std::to_string(itemY), "click", "1"});
    xdo({"key", "Right", "Right"});
    ASSERT_TRUE(shows("5 cover 05", "cover 05")) << log();

    // The increment arrow at the scroller's right end.
    xdo({"mousemove", std::to_string(left + 760 - 80 - 15), std::to_string(scrollerY), "click", "1"});
    ASSERT_TRUE(shows("6 cover 06", "cover 06")) << log();

    // A wheel notch down selects the next item, up the previous one.
    xdo({"mousemove", std::to_string(centreX), std::to_string(itemY), "click", "5"});
    ASSERT_TRUE(shows("7 cover 07", "cover 07")) << log();
    xdo({"click", "4"});
    ASSERT_TRUE(shows("6 cover 06", "cover 06")) << log();

    xdo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return last(log(), "action") == "6"; }, test_support::kHangLimit)) << log();

    // End and Home: the last and the first object.
    xdo({"key", "End"});
    ASSERT_TRUE(shows("29 cover 29", "cover 29")) << log();
    xdo({"key", "Home"});
    ASSERT_TRUE(shows("0 cover 00", "cover 00")) << log();
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << log();
}

}  // namespace e2e
