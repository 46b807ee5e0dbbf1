// The gallery's flow view under a real X server, showing PNG and JPEG files
// the test writes: the Right key three times, a click on an item to the
// left, the wheel, End and Home and clicks on the bar move the selection,
// and the title follows each time. The pictures stand upright.
#include <cairo.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <filesystem>
#include <regex>
#include <vector>

#include "E2EFixture.h"

namespace e2e {

namespace {

// The colour over a white bottom half, so that it shows which way is up.
void writePNG(const std::string& path, double r, double g, double b)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, 0, 0, 200, 100);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

void writeJPEG(const std::string& path, unsigned char r, unsigned char g, unsigned char b)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = 240;
    info.image_height = 160;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(240 * 3);
    for (size_t x = 0; x < 240; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

// The last "selected <index> <title>" line of the log.
std::pair<int, std::string> lastSelection(const std::string& log)
{
    static const std::regex line("selected ([0-9]+) ([^\n]*)");
    std::pair<int, std::string> last{-1, ""};
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        last = {std::stoi((*it)[1]), (*it)[2]};
    return last;
}

}

class FlowViewEndToEnd : public ProgramTest { };

TEST_F(FlowViewEndToEnd, KeysClicksAndTheWheelMoveTheSelection)
{
    const std::string images = session().folder() + "/home/flow-view-images";
    std::filesystem::create_directories(images);
    for (int i = 0; i < 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/card %02d.%s", images.c_str(), i, i % 2 ? "jpg" : "png");
        if (i % 2) writeJPEG(name, (unsigned char)(40 + i * 20), 90, 200);
        else writePNG(name, 0.9, 0.2 + i * 0.07, 0.2);
    }
    const pid_t gallery = session().spawn({E2E_GALLERY, "flow-view"}, "gallery.log");
    const std::string window = session().waitForWindowNamed("Gallery: Flow View", kLaunchLimit);
    ASSERT_FALSE(window.empty()) << session().readFile(session().folder() + "/gallery.log");
    const auto log = [&] { return session().readFile(session().folder() + "/gallery.log"); };
    auto selectedBecomes = [&](const std::function<bool(int)>& ok) {
        return waitFor([&] { return ok(lastSelection(log()).first); }, test_support::kHangLimit);
    };
    ASSERT_TRUE(selectedBecomes([](int i) { return i == 3; })) << log();
    EXPECT_EQ(lastSelection(log()).second, "card 03");

    const Geometry g = geometry(window);
    // The page (720 x 360) fills the window below any title bar; the
    // selected item faces the viewer in the middle, about 145 below the top.
    const int top = g.y + g.height - 360, left = g.x + g.width - 720;
    const int centreX = left + 360, itemY = top + 145;
    // The selection slides into place after "selected 3" is told: a click
    // during the slide would land on whichever item passes the middle.
    // Card 03 is the colour (100, 90, 200).
    const auto near = [](uint32_t rgb, int r, int gr, int b) {
        return std::abs(int(rgb >> 16 & 0xff) - r) < 20 && std::abs(int(rgb >> 8 & 0xff) - gr) < 20 &&
               std::abs(int(rgb & 0xff) - b) < 20;
    };
    const auto settled = [&](const Shot& s) { return near(s.pixel(centreX, itemY), 100, 90, 200); };
    ASSERT_TRUE(settled(session().pollShot("settled", settled))) << log();
    auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        session().run(args);
    };
    // A click on the selected item keeps it and makes the view take keys.
    xdo({"mousemove", std::to_string(centreX), std::to_string(itemY), "click", "1"});
    xdo({"key", "Right", "Right", "Right"});
    ASSERT_TRUE(selectedBecomes([](int i) { return i == 6; })) << log();
    EXPECT_EQ(lastSelection(log()).second, "card 06");
    // Card 06, orange over white, stands upright in the middle.
    const auto upright = [&](const Shot& s) {
        return near(s.pixel(centreX, itemY - 60), 230, 158, 51) && near(s.pixel(centreX, itemY + 60), 255, 255, 255);
    };
    EXPECT_TRUE(upright(session().pollShot("upright", upright)));

    // An item stacked on the left.
    xdo({"mousemove", std::to_string(centreX - 230), std::to_string(itemY), "click", "1"});
    ASSERT_TRUE(selectedBecomes([](int i) { return i >= 0 && i < 6; })) << log();
    const int clicked = lastSelection(log()).first;
    char title[16];
    std::snprintf(title, sizeof title, "card %02d", clicked);
    EXPECT_EQ(lastSelection(log()).second, title);

    // One wheel notch moves by one item.
    xdo({"mousemove", std::to_string(centreX), std::to_string(itemY), "click", "5"});
    ASSERT_TRUE(selectedBecomes([&](int i) { return i == clicked + 1 || i == clicked - 1; })) << log();

    // End and Home go to the last and the first card.
    xdo({"key", "End"});
    ASSERT_TRUE(selectedBecomes([](int i) { return i == 9; })) << log();
    xdo({"key", "Home"});
    ASSERT_TRUE(selectedBecomes([](int i) { return i == 0; })) << log();
    EXPECT_EQ(lastSelection(log()).second, "card 00");
    // The bar (three quarters of the width, 10 points above the bottom, 20
    // high): a click near its right end pages toward it by more than one
    // card, one near its left end pages back.
    const int barY = top + 360 - 20;
    xdo({"mousemove", std::to_string(left + 360 + 260), std::to_string(barY), "click", "1"});
    ASSERT_TRUE(selectedBecomes([](int i) { return i > 1; })) << log();
    const int paged = lastSelection(log()).first;
    xdo({"mousemove", std::to_string(left + 360 - 260), std::to_string(barY), "click", "1"});
    ASSERT_TRUE(selectedBecomes([&](int i) { return i < paged; })) << log();
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << log();
}

}  // namespace e2e
