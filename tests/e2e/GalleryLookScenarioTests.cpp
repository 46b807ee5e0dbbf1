// Gallery pages under a real X server, looked at as a user would: the
// progress sheet dims the window it hangs from, as the alert sheet does.
#include "E2EFixture.h"

namespace e2e {

class GalleryLookEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }
};

TEST_F(GalleryLookEndToEnd, TheProgressSheetDimsItsWindow)
{
    const pid_t gallery = session().spawn({E2E_GALLERY, "progress"}, "gallery.log");
    const std::string window = session().waitForWindowNamed("Gallery: Progress", std::chrono::seconds(60));
    ASSERT_FALSE(window.empty()) << galleryLog();
    const Geometry g = geometry(window);
    // The window's light grey, below the sheet near its bottom-left corner,
    // turns darker once the dimming has faded in.
    const int x = g.x + 12, y = g.y + g.height - 12;
    const Shot dimmed = session().pollShot(
        "dimmed", [&](const Shot& shot) { return (shot.pixel(x, y) >> 16) < 0xb0; }, std::chrono::seconds(20));
    ASSERT_TRUE(dimmed.valid()) << galleryLog();
    EXPECT_LT(dimmed.pixel(x, y) >> 16, 0xb0u) << std::hex << dimmed.pixel(x, y);
    EXPECT_EQ(session().terminate(gallery, std::chrono::seconds(20)), 0) << galleryLog();
}

}  // namespace e2e
