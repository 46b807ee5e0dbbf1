// Gallery pages under a real X server, looked at as a user would: the
// progress sheet dims the window it hangs from, as the alert sheet does; the
// date control's labels share the fields' baseline; the themed check boxes
// share the buttons' centre line; the corner between two scrollers wears
// their track's grey.
#include "E2EFixture.h"

namespace e2e {

class GalleryLookEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }

    // Shows a page and answers where its content's top left is on the
    // screen; m_shot is the first shot the drawn test passes on.
    std::pair<int, int> showPage(const std::string& page, const std::string& title, int contentHeight,
                                 const std::function<bool(const Shot&, int left, int top)>& drawn)
    {
        m_gallery = session().spawn({E2E_GALLERY, page}, "gallery.log");
        const std::string window = session().waitForWindowNamed(title, kLaunchLimit);
        EXPECT_FALSE(window.empty()) << galleryLog();
        const Geometry g = geometry(window);
        const int left = g.x, top = g.y + g.height - contentHeight;
        // The page's own light grey shows at its top left corner first.
        m_shot = session().pollShot(
            "drawn",
            [&](const Shot& shot) { return (shot.pixel(left + 4, top + 4) >> 16) >= 0xd0 && drawn(shot, left, top); },
            test_support::kHangLimit);
        return {left, top};
    }
    // The first and last rows, from y0 to y1, with a pixel in the columns
    // x0 to x1 that passes the test.
    static std::pair<int, int> rowsWith(const Shot& shot, int x0, int x1, int y0, int y1,
                                        const std::function<bool(uint32_t)>& test)
    {
        int first = -1, last = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(shot.pixel(x, y))) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    void TearDown() override
    {
        if (m_gallery > 0) {
            EXPECT_EQ(session().terminate(m_gallery, kQuitLimit), 0) << galleryLog();
        }
        ProgramTest::TearDown();
    }

    pid_t m_gallery = 0;
    Shot m_shot;
};

namespace {
bool isText(uint32_t rgb) { return (rgb >> 16) < 0x60 && ((rgb >> 8) & 0xff) < 0x60 && (rgb & 0xff) < 0x60; }
bool isInk(uint32_t rgb) { return (rgb >> 16) < 0xc8; }
}  // namespace

TEST_F(GalleryLookEndToEnd, DateLabelsShareTheFieldsBaseline)
{
    // Content 260 x 130; the flat control's fields span content rows 26 to
    // 41 (its origin is 80 up, its fields 9 up in it).
    auto labelRows = [](const Shot& shot, int left, int top) {
        return rowsWith(shot, left + 16, left + 90, top + 18, top + 50, isText);
    };
    auto digitRows = [](const Shot& shot, int left, int top) {
        return rowsWith(shot, left + 102, left + 120, top + 18, top + 50, isText);
    };
    const auto [left, top] =
        showPage("date-control", "Gallery: Small date control", 130, [&](const Shot& shot, int l, int t) {
            return labelRows(shot, l, t).second >= 0 && digitRows(shot, l, t).second >= 0;
        });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    const auto label = labelRows(m_shot, left, top);
    const auto digits = digitRows(m_shot, left, top);
    ASSERT_GE(label.second, 0);
    ASSERT_GE(digits.second, 0);
    EXPECT_NEAR(label.second, digits.second, 1);
}

TEST_F(GalleryLookEndToEnd, CheckBoxesShareTheButtonsCentreLine)
{
    // Content 700 x 300; the first theme's row starts 28 down; its buttons
    // from 130 across, its check box at 522.
    auto buttonRows = [](const Shot& shot, int left, int top) {
        return rowsWith(shot, left + 135, left + 200, top + 30, top + 66, isInk);
    };
    auto boxRows = [](const Shot& shot, int left, int top) {
        return rowsWith(shot, left + 524, left + 540, top + 30, top + 66, isInk);
    };
    const auto [left, top] = showPage("themes", "Gallery: Themes", 300, [&](const Shot& shot, int l, int t) {
        return buttonRows(shot, l, t).first >= 0 && boxRows(shot, l, t).first >= 0;
    });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    const auto button = buttonRows(m_shot, left, top);
    const auto box = boxRows(m_shot, left, top);
    ASSERT_GE(button.first, 0);
    ASSERT_GE(box.first, 0);
    EXPECT_NEAR((button.first + button.second) / 2.0, (box.first + box.second) / 2.0, 1.5);
}

TEST_F(GalleryLookEndToEnd, TheProgressSheetDimsItsWindow)
{
    m_gallery = session().spawn({E2E_GALLERY, "progress"}, "gallery.log");
    const std::string window = session().waitForWindowNamed("Gallery: Progress", kLaunchLimit);
    ASSERT_FALSE(window.empty()) << galleryLog();
    const Geometry g = geometry(window);
    // The window's light grey, below the sheet near its bottom-left corner,
    // turns darker once the dimming has faded in.
    const int x = g.x + 12, y = g.y + g.height - 12;
    const Shot dimmed = session().pollShot(
        "dimmed", [&](const Shot& shot) { return (shot.pixel(x, y) >> 16) < 0xb0; }, test_support::kHangLimit);
    ASSERT_TRUE(dimmed.valid()) << galleryLog();
    EXPECT_LT(dimmed.pixel(x, y) >> 16, 0xb0u) << std::hex << dimmed.pixel(x, y);
}

TEST_F(GalleryLookEndToEnd, TheCornerBetweenScrollersIsNotWhite)
{
    // Content 560 x 280 under the toolbar; the scroll view's bottom right
    // corner is 15 points square at (305, 20) up from the bottom left.
    const auto [left, top] =
        showPage("framework-controls", "Gallery: Framework controls", 280,
                 [](const Shot& shot, int l, int t) { return !isBackground(shot.pixel(l + 312, t + 252)); });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    const uint32_t corner = m_shot.pixel(left + 312, top + 252);
    EXPECT_LT(corner >> 16, 0xfau) << std::hex << corner;
    EXPECT_GT(corner >> 16, 0xe0u) << std::hex << corner;
}

}  // namespace e2e
