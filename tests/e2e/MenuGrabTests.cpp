// Open menus own the mouse and the keyboard, as on a desktop: a press over
// another program's window closes them and never reaches that program, and
// their keys work while another program's window has the focus.
#include "E2EFixture.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

class MenuGrab : public ProgramTest {
protected:
    size_t openMenus() { return session().findWindows({"--classname", "^menu$"}).size(); }
    size_t helperClicks()
    {
        const std::string log = helperLog();
        size_t count = 0;
        for (size_t at = log.find("click "); at != std::string::npos; at = log.find("click ", at + 1)) ++count;
        return count;
    }
    size_t helperKeys()
    {
        const std::string log = helperLog();
        size_t count = 0;
        for (size_t at = log.find("key "); at != std::string::npos; at = log.find("key ", at + 1)) ++count;
        return count;
    }
};

TEST_F(MenuGrab, APressOverAnotherProgramClosesTheMenusAndStaysWithThem)
{
    launch();
    ASSERT_FALSE(session().waitForWindowNamed("menubar", test_support::kHangLimit).empty()) << programOutput();
    ASSERT_NO_FATAL_FAILURE(startHelper(600, 400, 300, 200));

    // The bar's first title starts at its left end.
    click(20, 12);
    ASSERT_TRUE(waitFor([&] { return openMenus() == 1; }, test_support::kHangLimit)) << programOutput();
    click(750, 500);
    EXPECT_TRUE(waitFor([&] { return openMenus() == 0; }, test_support::kHangLimit)) << programOutput();
    EXPECT_EQ(helperClicks(), 0u) << helperLog();

    // With the menus closed the pointer is the helper's again.
    click(760, 510);
    EXPECT_TRUE(waitFor([&] { return helperClicks() == 1; }, test_support::kHangLimit)) << helperLog();
}

// Only the overlay is Plumbline's; the focus is the helper's. A menu opened
// by a click still answers Escape, Down and Return, and the keys never reach
// the helper.
TEST_F(MenuGrab, AnOpenMenuAnswersKeysWhileAnotherProgramHasTheFocus)
{
    launch();
    ASSERT_FALSE(session().waitForWindowNamed("menubar", test_support::kHangLimit).empty()) << programOutput();
    ASSERT_NO_FATAL_FAILURE(startHelper(600, 400, 300, 200));

    click(20, 12);
    ASSERT_TRUE(waitFor([&] { return openMenus() == 1; }, test_support::kHangLimit)) << programOutput();
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return openMenus() == 0; }, test_support::kHangLimit)) << "Escape left the menu open";

    // The application menu: About, then Preferences.
    click(20, 12);
    ASSERT_TRUE(waitFor([&] { return openMenus() == 1; }, test_support::kHangLimit)) << programOutput();
    key("Down");
    key("Down");
    key("Return");
    EXPECT_FALSE(session().waitForWindowNamed("Preferences", test_support::kHangLimit).empty()) << programOutput();
    EXPECT_TRUE(waitFor([&] { return openMenus() == 0; }, test_support::kHangLimit));
    EXPECT_EQ(helperKeys(), 0u) << helperLog();
}

}  // namespace
