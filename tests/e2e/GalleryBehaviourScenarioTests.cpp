// Gallery pages driven with the mouse and keyboard under a real X server:
// the left anchored button bar's grip moves its divider, and Backspace
// removes the source list's selected item.
#include "E2EFixture.h"

namespace e2e {

class GalleryBehaviourEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }
    // Starts the page and answers its window's geometry.
    Geometry show(const std::string& page, const std::string& title)
    {
        m_gallery = session().spawn({E2E_GALLERY, page}, "gallery.log");
        const std::string window = session().waitForWindowNamed("Gallery: " + title, kLaunchLimit);
        EXPECT_FALSE(window.empty()) << galleryLog();
        return window.empty() ? Geometry{} : geometry(window);
    }
    void end() { EXPECT_EQ(session().terminate(m_gallery, kQuitLimit), 0) << galleryLog(); }
    pid_t m_gallery = -1;
};

TEST_F(GalleryBehaviourEndToEnd, TheLeftBarsGripMovesTheDivider)
{
    // The page (520 x 260) fills the window below the title bar; the left
    // pane is 220 wide, its bar 23 high with the grip at its right end, the
    // one-point divider after it.
    const Geometry g = show("button-bar", "Anchored button bar");
    ASSERT_GT(g.width, 0);
    const int top = g.y + g.height - 260, left = g.x + g.width - 520;
    const int gripX = left + 213, gripY = top + 260 - 11;
    // The divider: the darkest pixel of the row above the bars, near x 220.
    auto dividerAt = [&](const Shot& s) {
        int darkest = -1;
        uint32_t value = 0xff;
        for (int x = left + 20; x < left + 500; ++x) {
            const uint32_t grey = s.pixel(x, top + 100) & 0xff;
            if (grey < value) value = grey, darkest = x - left;
        }
        return darkest;
    };
    int before = -1;
    session().pollShot("drawn", [&](const Shot& s) { return (before = dividerAt(s)) == 220; });
    ASSERT_EQ(before, 220);
    session().run({"xdotool", "mousemove", std::to_string(gripX), std::to_string(gripY), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        session().run({"xdotool", "mousemove", std::to_string(gripX - 10 * step), std::to_string(gripY)});
    session().run({"xdotool", "mouseup", "1"});
    int after = -1;
    session().pollShot("dragged", [&](const Shot& s) { return (after = dividerAt(s)) == 160; });
    EXPECT_EQ(after, 160);
    end();
}

TEST_F(GalleryBehaviourEndToEnd, BackspaceRemovesTheSelectedSourceListItem)
{
    const Geometry g = show("source-list", "Source list");
    ASSERT_GT(g.width, 0);
    // Once the sidebar has the keyboard, Movies, the selected item, goes on
    // Backspace (the list's delete key; forward delete is not one), and the
    // next item, now selected, on the next.
    ASSERT_TRUE(waitFor([&] { return galleryLog().find("The sidebar has the keyboard") != std::string::npos; },
                        test_support::kHangLimit))
        << galleryLog();
    for (const char* removed : {"Removed \"Movies\"", "Removed \"Podcasts\""}) {
        key("BackSpace");
        EXPECT_TRUE(waitFor([&] { return galleryLog().find(removed) != std::string::npos; }, test_support::kHangLimit))
            << galleryLog();
    }
    end();
}

}  // namespace e2e
