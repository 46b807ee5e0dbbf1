// Gallery pages under a real X server, looked at as a user would: the
// progress sheet dims the window it hangs from, as the alert sheet does; the
// date control's labels share the fields' baseline; the themed check boxes
// share the buttons' centre line; the corner between two scrollers wears
// their track's grey; focus rings show whole, a check box's round its mark;
// the inspector's labels all end in a colon; the anchored bar shows its
// chosen button pressed; the attached window's text keeps off its edge.
#include "E2EFixture.h"

namespace e2e {

class GalleryLookEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }

    // Shows a page and answers where its content's top left is on the
    // screen; m_shot is the first shot the drawn test passes on. The window
    // is measured again with every shot: a page may change its window once
    // shown (the framework controls' toolbar comes a moment later and moves
    // the content down).
    std::pair<int, int> showPage(const std::string& page, const std::string& title, int contentHeight,
                                 const std::function<bool(const Shot&, int left, int top)>& drawn)
    {
        m_gallery = session().spawn({E2E_GALLERY, page}, "gallery.log");
        const std::string window = session().waitForWindowNamed(title, kLaunchLimit);
        EXPECT_FALSE(window.empty()) << galleryLog();
        int left = 0, top = 0;
        // The page's own light grey shows at its top left corner first.
        m_shot = session().pollShot(
            std::string("drawn-") + page,
            [&](const Shot& shot) {
                const Geometry g = geometry(window);
                left = g.x;
                top = g.y + g.height - contentHeight;
                return (shot.pixel(left + 4, top + 4) >> 16) >= 0xd0 && drawn(shot, left, top);
            },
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
    // Ends the page's gallery, as a test that shows several pages does.
    void endPage()
    {
        if (m_gallery > 0) {
            EXPECT_EQ(session().terminate(m_gallery, kQuitLimit), 0) << galleryLog();
        }
        m_gallery = 0;
    }
    void TearDown() override
    {
        endPage();
        ProgramTest::TearDown();
    }

    pid_t m_gallery = 0;
    Shot m_shot;
};

namespace {
bool isText(uint32_t rgb) { return (rgb >> 16) < 0x60 && ((rgb >> 8) & 0xff) < 0x60 && (rgb & 0xff) < 0x60; }
bool isInk(uint32_t rgb) { return (rgb >> 16) < 0xc8; }
// The focus ring's accent (90, 141, 211), not the selection's light blue nor
// the default button's and the progress bars' blue.
bool isAccent(uint32_t rgb)
{
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xff), b = int(rgb & 0xff);
    return std::abs(r - 90) < 20 && std::abs(g - 141) < 20 && std::abs(b - 211) < 20;
}
bool isBlack(uint32_t rgb) { return (rgb >> 16) < 0x60 && ((rgb >> 8) & 0xff) < 0x60 && (rgb & 0xff) < 0x60; }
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

// A focused control's ring shows on all four sides, outside the control
// or, where the window's edge would cut it, just inside: the accent fills
// at least two of the six pixels across each edge along the middle half of
// the side. The framework controls' "−" sits at the scroll view's edge,
// the pane toolbar's "+" in the window's corner, the top bar's "Newest" at
// the window's top; each has the keyboard when its page opens.
TEST_F(GalleryLookEndToEnd, FocusRingsShowWhole)
{
    struct Case {
        const char* page;
        const char* title;
        int contentHeight;
        int x, y, w, h;  // the control in the content, y down
    };
    const Case cases[] = {
        {"framework-controls", "Gallery: Framework controls", 280, 304, 212, 15, 16},
        {"split-pane-toolbar", "Gallery: Split view pane toolbar", 320, 0, 297, 30, 23},
        {"button-bar", "Gallery: Anchored button bar", 260, 221, 0, 70, 24},
    };
    for (const Case& c : cases) {
        struct Strip {
            const char* side;
            int x, y, w, h, length;
        };
        const Strip strips[] = {
            {"left", c.x - 3, c.y + c.h / 4, 6, c.h / 2, c.h / 2},
            {"right", c.x + c.w - 3, c.y + c.h / 4, 6, c.h / 2, c.h / 2},
            {"top", c.x + c.w / 4, c.y - 3, c.w / 2, 6, c.w / 2},
            {"bottom", c.x + c.w / 4, c.y + c.h - 3, c.w / 2, 6, c.w / 2},
        };
        auto whole = [&](const Shot& shot, int left, int top) {
            for (const Strip& s : strips)
                if (shot.count(left + s.x, top + s.y, s.w, s.h, isAccent) < 2 * s.length) return false;
            return true;
        };
        const auto [left, top] = showPage(c.page, c.title, c.contentHeight, whole);
        ASSERT_TRUE(m_shot.valid()) << galleryLog();
        for (const Strip& s : strips)
            EXPECT_GE(m_shot.count(left + s.x, top + s.y, s.w, s.h, isAccent), 2 * s.length)
                << c.page << ", " << s.side << "\n"
                << galleryLog();
        endPage();
    }
}

// The inspector's check box, reached with Tab from the name and the notes,
// shows its ring round its mark, not along the row it was given.
TEST_F(GalleryLookEndToEnd, TheInspectorsCheckBoxRingGoesRoundItsMark)
{
    // Content 440 x 360; the name is being edited when the page opens, the
    // check box's mark is 14 points square at (95, 66), y down.
    const auto [left, top] = showPage("inspector", "Gallery: Inspector", 360, [](const Shot& shot, int l, int t) {
        return shot.count(l + 94, t + 20, 80, 16, isBlack) > 0;
    });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    key("Tab");
    key("Tab");
    const Shot ringed = session().pollShot(
        "check-box", [&](const Shot& shot) { return shot.count(left + 88, top + 59, 26, 26, isAccent) > 100; });
    EXPECT_GT(ringed.count(left + 88, top + 59, 26, 26, isAccent), 100) << "round the mark";
    EXPECT_EQ(ringed.count(left + 120, top + 59, 310, 26, isAccent), 0) << "along the row";
}

// Every label of the inspector ends in a colon, the text fields' as the
// controls': the last piece of ink of each label, right-aligned at the
// label column's edge, is a colon's two dots, at most two pixels wide, not
// the end of a letter.
TEST_F(GalleryLookEndToEnd, TheInspectorsLabelsEndInAColon)
{
    // Content 440 x 360; the label column ends left of x 86, where the
    // raised editor and the values begin.
    constexpr int kColumn = 86;
    const auto [left, top] = showPage("inspector", "Gallery: Inspector", 360, [](const Shot& shot, int l, int t) {
        return shot.count(l, t + 280, kColumn, 30, isBlack) > 0;
    });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    auto inkAt = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            if (isBlack(m_shot.pixel(left + x, top + y))) return true;
        return false;
    };
    int labels = 0;
    for (int y = 0; y < 330;) {
        int y1 = y;
        if (!m_shot.count(left, top + y, kColumn, 1, isBlack)) {
            ++y;
            continue;
        }
        while (y1 + 1 < 330 && m_shot.count(left, top + y1 + 1, kColumn, 1, isBlack)) ++y1;
        int right = kColumn - 1;
        while (right >= 0 && !inkAt(right, y, y1)) --right;
        int piece = 0;
        while (right - piece >= 0 && inkAt(right - piece, y, y1)) ++piece;
        // A row of list buttons alone has no label.
        if (right >= 50) {
            ++labels;
            EXPECT_LE(piece, 2) << "the label on rows " << y << " to " << y1 << " ends in a letter";
        }
        y = y1 + 1;
    }
    EXPECT_EQ(labels, 9);
}

// The top bar's chosen button, "Starred", is pressed: darker than its
// neighbour, above their titles.
TEST_F(GalleryLookEndToEnd, TheAnchoredBarShowsItsChosenButtonPressed)
{
    // Content 520 x 260; the top bar's buttons are 69 points apart from
    // x 221, 24 high at the top.
    auto brightness = [](const Shot& shot, int x, int y) {
        int sum = 0;
        for (int dx = 0; dx < 40; ++dx) sum += int(shot.pixel(x + dx, y) >> 16);
        return sum / 40;
    };
    const auto [left, top] =
        showPage("button-bar", "Gallery: Anchored button bar", 260,
                 [&](const Shot& shot, int l, int t) { return brightness(shot, l + 221 + 69 + 15, t + 4) < 250; });
    ASSERT_TRUE(m_shot.valid()) << galleryLog();
    const int oldest = brightness(m_shot, left + 221 + 69 + 15, top + 4);
    const int starred = brightness(m_shot, left + 221 + 138 + 15, top + 4);
    EXPECT_LT(starred, oldest * 4 / 5) << "Oldest " << oldest << ", Starred " << starred;
}

// The attached window's text begins well inside its bubble: more than
// eight pixels from the window's left edge, where its border runs.
TEST_F(GalleryLookEndToEnd, TheAttachedWindowsTextKeepsOffItsEdge)
{
    m_gallery = session().spawn({E2E_GALLERY, "attached-window"}, "gallery.log");
    ASSERT_FALSE(session().waitForWindowNamed("Gallery: Attached window", kLaunchLimit).empty()) << galleryLog();
    std::string bubble;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& w : session().findWindows({"--pid", std::to_string(m_gallery)}))
                if (session().run({"xdotool", "getwindowname", w}).output.find("Gallery:") == std::string::npos)
                    bubble = w;
            return !bubble.empty();
        },
        test_support::kHangLimit))
        << galleryLog();
    const Geometry g = geometry(bubble);
    // The text is black, the border a dark grey (89).
    auto isText = [](uint32_t rgb) { return (rgb >> 16) < 0x30 && ((rgb >> 8) & 0xff) < 0x30 && (rgb & 0xff) < 0x30; };
    auto firstText = [&](const Shot& shot) {
        for (int x = g.x; x < g.x + g.width; ++x)
            if (shot.count(x, g.y, 1, g.height, isText)) return x - g.x;
        return -1;
    };
    const Shot shot = session().pollShot("bubble", [&](const Shot& s) { return firstText(s) >= 0; });
    EXPECT_GT(firstText(shot), 8);
}

}  // namespace e2e
