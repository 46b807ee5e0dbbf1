// The gallery's window flip under a real X server with a compositor: slowly
// the page's window turns into its back. Early in the turn only
// the front's picture shows, late in it only the back's; the turn
// is drawn frame after frame on borderless translucent windows that keep out
// of the task bar, and at the end only the back window is left.
#include <cstdio>

#include "E2EFixture.h"

namespace e2e {

namespace {

// The page's two faces: light blue (0.85, 0.9, 1) and light orange (1, 0.92, 0.8).
bool near(uint32_t rgb, uint32_t expected)
{
    auto channel = [](uint32_t v, int shift) { return int((v >> shift) & 0xff); };
    for (int shift : {0, 8, 16})
        if (std::abs(channel(rgb, shift) - channel(expected, shift)) > 6) return false;
    return true;
}
bool isFront(uint32_t rgb) { return near(rgb, 0xd9e6ff); }
bool isBack(uint32_t rgb) { return near(rgb, 0xffebcc); }

}  // namespace

class WindowFlipEndToEnd : public ProgramTest {
protected:
    std::string galleryLog() { return session().readFile(session().folder() + "/gallery.log"); }
    std::vector<std::string> flipWindows() { return session().findWindows({"--classname", "^flip$"}); }
    std::string property(const std::string& window, const std::string& name)
    {
        return session().run({"xprop", "-id", window, name}).output;
    }
};

TEST_F(WindowFlipEndToEnd, TheFrontTurnsIntoTheBackFrameByFrame)
{
    // A turn of half a minute (widened with the other limits) leaves the
    // checks below time for their tools on a crowded machine; a quiet one
    // takes four seconds.
    const double turn = 30 * test_support::timeoutScale();
    const pid_t gallery = session().spawn(
        {"env", "PLUMBLINE_GALLERY_FLIP_SECONDS=" + std::to_string(turn), E2E_GALLERY, "window-flip"}, "gallery.log");
    ASSERT_TRUE(waitFor([&] { return galleryLog().find("flip started:") != std::string::npos; }, kLaunchLimit))
        << galleryLog();
    // The window's frame, global and y up, as X pixels from the top left.
    double fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_EQ(std::sscanf(galleryLog().substr(galleryLog().find("flip started:")).c_str(),
                          "flip started: %lf %lf %lf %lf", &fx, &fy, &fw, &fh),
              4);
    const int x = int(fx), y = kScreenHeight - int(fy + fh), w = int(fw), h = int(fh);
    auto count = [&](const Shot& shot, bool (*test)(uint32_t)) { return shot.count(x, y, w, h, test); };

    // A loaded machine draws the turn at a few frames a second and late, so
    // the shots wait for what they check rather than for a moment of the
    // clock; a shot counts only if the flip was still running after it was
    // taken (the gallery logs the end), so the back window left at the end
    // cannot stand in for the turning picture.
    auto turning = [&] { return galleryLog().find("flip ended") == std::string::npos; };
    const Shot early = session().pollShot(
        "front", [&](const Shot& shot) { return count(shot, isFront) > w * h / 4 && count(shot, isBack) < 20; },
        test_support::kHangLimit);
    ASSERT_TRUE(early.valid());
    EXPECT_GT(count(early, isFront), w * h / 4) << "the front's picture";
    EXPECT_LT(count(early, isBack), 20) << "none of the back's";
    ASSERT_TRUE(turning()) << galleryLog();

    // Two flip windows carry the pictures: 32-bit, undecorated, out of the
    // task bar and pager; the front window itself is gone from the screen.
    const auto flips = flipWindows();
    ASSERT_EQ(flips.size(), 2u);
    for (const auto& flip : flips) {
        EXPECT_NE(session().run({"xwininfo", "-id", flip}).output.find("Depth: 32"), std::string::npos);
        const std::string states = property(flip, "_NET_WM_STATE");
        EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
        EXPECT_NE(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states;
        EXPECT_NE(property(flip, "_MOTIF_WM_HINTS").find("0x2, 0x0, 0x0"), std::string::npos);
    }
    EXPECT_TRUE(session().findWindows({"--name", "^Gallery: Window Flip$"}).empty());

    bool backWhileTurning = false;
    const Shot late = session().pollShot(
        "back",
        [&](const Shot& shot) {
            backWhileTurning = count(shot, isBack) > w * h / 4 && count(shot, isFront) < 20 && turning();
            return backWhileTurning;
        },
        test_support::kHangLimit);
    ASSERT_TRUE(late.valid());
    EXPECT_GT(count(late, isBack), w * h / 4) << "the back's picture";
    EXPECT_LT(count(late, isFront), 20) << "none of the front's";
    EXPECT_TRUE(backWhileTurning) << "the back shown while the flip still runs\n" << galleryLog();

    ASSERT_TRUE(waitFor([&] { return galleryLog().find("flip ended") != std::string::npos; }, test_support::kHangLimit))
        << galleryLog();
    unsigned long long frames = 0;
    double seconds = 0, rate = 0;
    ASSERT_EQ(std::sscanf(galleryLog().substr(galleryLog().find("flip ended")).c_str(),
                          "flip ended after %lf s: %llu frames, clock at %lf Hz", &seconds, &frames, &rate),
              3)
        << galleryLog();
    // Xvfb's modes know no timing: the clock runs at 60 Hz. Frames kept
    // coming through the turn, however slowly this build draws them: a
    // sanitizer build on a loaded machine draws under five a second, so
    // two a second is the floor.
    EXPECT_EQ(rate, 60);
    EXPECT_GE(frames, 8u) << galleryLog();
    std::printf("flip of %.2f s: %llu frames, %.1f per second\n", seconds, frames, double(frames) / seconds);

    // Only the back is left: no flip window, the back's picture where the
    // front was.
    EXPECT_TRUE(waitFor([&] { return flipWindows().empty(); }, test_support::kHangLimit));
    EXPECT_EQ(session().findWindows({"--name", "^Gallery: Window Flip \\(back\\)$"}).size(), 1u);
    const Shot end = session().pollShot(
        "end", [&](const Shot& shot) { return count(shot, isBack) > w * h / 2; }, test_support::kHangLimit);
    EXPECT_GT(count(end, isBack), w * h / 2);
    EXPECT_EQ(count(end, isFront), 0);
    EXPECT_EQ(session().terminate(gallery, kQuitLimit), 0) << galleryLog();
}

}  // namespace e2e
