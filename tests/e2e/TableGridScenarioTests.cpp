// The gallery's table grid under a real X server: column B dragged by its
// header behind column D; the data source hears the move and the tinted
// column shows in its new place.
#include "E2EFixture.h"

namespace e2e {

class TableGridEndToEnd : public ProgramTest { };

TEST_F(TableGridEndToEnd, ADraggedColumnHeaderMovesTheColumn)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "table-grid"}, "gallery.log");
    const std::string window = session().waitForWindowNamed("Gallery: Table grid", kLaunchLimit);
    ASSERT_FALSE(window.empty()) << session().readFile(session().folder() + "/gallery.log");
    const Geometry g = geometry(window);
    // The page (560 x 300) fills the window below the title bar the
    // program draws itself when no window manager does. The grid sits 10
    // points inside it: its row header is 40 wide, its column header 19
    // high; A is 60 wide, B 60 and tinted, C 90, D 60.
    const int top = g.y + g.height - 300;
    const int left = g.x + g.width - 560;
    const int headerY = top + 10 + 9;
    const int firstColumn = left + 10 + 40;
    const int bX = firstColumn + 60 + 30;
    const int behindD = firstColumn + 60 + 60 + 90 + 45;
    const int rowY = top + 10 + 19 + 20 * 10 + 10;
    auto red = [](uint32_t p) { return int((p >> 16) & 0xff); };
    bool tinted = false;
    session().pollShot("drawn", [&](const Shot& shot) { return tinted = red(shot.pixel(bX, rowY)) < 225; });
    ASSERT_TRUE(tinted);

    auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        session().run(args);
    };
    // Selects column B; pressed again 10 points away, so the press is no
    // double click, it starts the move.
    xdo({"mousemove", std::to_string(bX - 10), std::to_string(headerY), "click", "1"});
    xdo({"mousemove", std::to_string(bX), std::to_string(headerY), "mousedown", "1"});
    for (int step = 1; step <= 8; ++step)
        xdo({"mousemove", std::to_string(bX + (behindD - bX) * step / 8), std::to_string(headerY)});
    xdo({"mouseup", "1"});

    // The data source hears column 1 (B) moved to drop index 4, behind D.
    EXPECT_TRUE(waitFor(
        [&] {
            return session().readFile(session().folder() + "/gallery.log").find("moved columns") != std::string::npos;
        },
        test_support::kHangLimit))
        << session().readFile(session().folder() + "/gallery.log");
    EXPECT_NE(session().readFile(session().folder() + "/gallery.log").find("indexes: (1)] to 4"), std::string::npos)
        << session().readFile(session().folder() + "/gallery.log");
    // B's old place now shows C (white); B is tinted where D was.
    bool moved = false;
    session().pollShot("moved", [&](const Shot& shot) {
        return moved = red(shot.pixel(bX, rowY)) > 240 && red(shot.pixel(firstColumn + 60 + 90 + 60 + 30, rowY)) < 225;
    });
    EXPECT_TRUE(moved);
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << session().readFile(session().folder() + "/gallery.log");
}

}  // namespace e2e
