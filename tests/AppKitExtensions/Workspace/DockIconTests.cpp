// Showing and hiding the Dock icon on the headless window server, and the
// relaunch that hiding takes, in a program of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "AppKit/AlertLog.h"
#include "AppKit/NSAlert.h"
#include "AppKit/NSMenu.h"
#include "AppKitExtensions/NSWorkspace+ZAKNSWorkspaceExtension.h"
#include "Carbon/SystemUIMode.h"
#include "TemporaryFolder.h"
#include "WaitUntil.h"
#include "WindowingFixture.h"

namespace {

// Fixture for the Dock icon tests: each test starts with the menu bar and the Dock icon host
// switched on in the headless server, and with a main menu holding one "Probe" item.
class DockIcon : public WindowingTest {
protected:
    // Runs the base setup before touching server() or NSApp, then empties AlertLog so that each
    // test's size checks count only the alerts that test raised.
    void SetUp() override
    {
        WindowingTest::SetUp();
        AlertLog::clear();
        server().setShowsMenuBar(true);
        server().setHasDockIconHost(true);
        auto menu = NSObject::alloc<NSMenu>()->initWithTitle("Main"_ns);
        menu->addItemWithTitle("Probe"_ns, {}, ""_ns);
        NSApp->setMainMenu(menu);
    }
    // Puts the activation policy back to regular and drops the main menu before the base teardown,
    // so a test that switched to accessory does not carry that into the next test.
    void TearDown() override
    {
        NSApp->setActivationPolicy(NSApplicationActivationPolicyRegular);
        NSApp->setMainMenu(nullptr);
        WindowingTest::TearDown();
    }
    // Presses the alert's button with that title once the modal loop runs.
    static void whenModalPress(const std::string& title)
    {
        // The block is queued for NSModalPanelRunLoopMode only, so it runs once the alert's modal
        // loop spins, not at once. It scans visible windows for a direct content subview that is a
        // button titled exactly as given, clicks its centre with a down then an up event, and
        // stops at the first match; if no button matches, nothing is pressed and the alert stays
        // open.
        NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, [title] {
            for (const auto& window : NSWindow::allWindows()) {
                if (!window->isVisible()) continue;
                for (const auto& view : window->contentView()->subviews()) {
                    auto button = dynamic_ref_cast<NSButton>(view);
                    if (!button || button->title()->UTF8String() != title) continue;
                    // The bounds centre is converted to window coordinates (a null view means the
                    // window) and then to the screen, because injectMouse takes screen points.
                    const NSPoint p = window->convertBaseToScreen(button->convertPointToView(
                        NSMakePoint(NSMidX(button->bounds()), NSMidY(button->bounds())), nullptr));
                    server().injectMouse(NSEventTypeLeftMouseDown, p);
                    server().injectMouse(NSEventTypeLeftMouseUp, p);
                    return;
                }
            }
        });
    }
    // Shared workspace passed to every NSWorkspaceAppKitExt call in these tests.
    Ref<NSWorkspace> workspace = NSWorkspace::sharedWorkspace();
};

}

// Starting as an accessory with all system UI hidden, showing the icon must make both NSApp and
// the server regular, show the icon, bring the UI mode back to normal, and raise no alert.
TEST_F(DockIcon, ShowingMakesTheApplicationRegularAndDocksTheIcon)
{
    NSApp->setActivationPolicy(NSApplicationActivationPolicyAccessory);
    EXPECT_EQ(server().activationPolicy(), WSActivationPolicy::accessory);
    EXPECT_FALSE(server().dockIconShown());
    // Hides the system UI first, so the later kUIModeNormal check shows that setShowsDockIcon
    // restored it.
    SetSystemUIMode(kUIModeAllHidden, 0);

    NSWorkspaceAppKitExt::setShowsDockIcon(workspace, true);
    EXPECT_EQ(NSApp->activationPolicy(), NSApplicationActivationPolicyRegular);
    EXPECT_EQ(server().activationPolicy(), WSActivationPolicy::regular);
    EXPECT_TRUE(server().dockIconShown());
    SystemUIMode mode = 99;
    GetSystemUIMode(&mode, nullptr);
    EXPECT_EQ(mode, kUIModeNormal);
    EXPECT_TRUE(AlertLog::all().empty());
}

TEST_F(DockIcon, HidingAsksToRelaunchAndLaterChangesNothing)
{
    // Must be queued before the call, because setShowsDockIcon blocks in the alert's modal loop
    // until a button is pressed.
    whenModalPress("Later");
    NSWorkspaceAppKitExt::setShowsDockIcon(workspace, false);
    auto log = AlertLog::all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].style, NSUInteger(NSWarningAlertStyle));
    EXPECT_EQ(log[0].buttons, (std::vector<std::string>{"Relaunch Now", "Later"}));
    EXPECT_EQ(log[0].messageText, "Plumbline must be relaunched for this change to take effect.");
    EXPECT_EQ(log[0].informativeText, "The icon is removed from the task bar and the system tray the next time the "
                                      "application starts. Relaunch it now?");
    // "Later" is the second button, so the result is NSAlertSecondButtonReturn; the app keeps
    // running and the server still reports the regular policy.
    EXPECT_EQ(log[0].result, NSAlertSecondButtonReturn);
    EXPECT_FALSE(NSApp->hasTerminated());
    EXPECT_EQ(server().activationPolicy(), WSActivationPolicy::regular);
}

// Escape leaves the alert as "Later" does: nothing relaunches.
TEST_F(DockIcon, EscapeAnswersLater)
{
    // Presses and releases Escape from inside the modal loop, where the alert has key focus.
    NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, [] {
        server().injectKey(kVK_Escape, 0, true);
        server().injectKey(kVK_Escape, 0, false);
    });
    NSWorkspaceAppKitExt::setShowsDockIcon(workspace, false);
    auto log = AlertLog::all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].result, NSAlertSecondButtonReturn);
    EXPECT_FALSE(NSApp->hasTerminated());
}

// Looking up or launching the Dock's bundle identifier gives nothing, because no such application
// exists in this environment.
TEST_F(DockIcon, TheDockIsNoApplicationHere)
{
    EXPECT_FALSE(workspace->absolutePathForAppBundleWithIdentifier("com.apple.dock"_ns));
    EXPECT_FALSE(
        workspace->launchAppWithBundleIdentifier("com.apple.dock"_ns, NSWorkspaceLaunchAsync, nullptr, nullptr));
}

// Runs the probe in a child process so that its termination and relaunch do not end the test run.
// The extra arguments contain a space and quotes, to check that they survive the relaunch
// unchanged.
TEST(DockIconRelaunch, RelaunchNowEndsTheProgramAndStartsItAgainWithItsArgumentsAfterItEnded)
{
    TemporaryFolder folder;
    const std::string record = folder / "record";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child picks the headless backend through the environment before exec, and the
        // relaunched program inherits it.
        setenv("PLUMBLINE_BACKEND", "headless", 1);
        execl(WORKSPACE_PROBE, WORKSPACE_PROBE, "relaunch", record.c_str(), "two words", "it's \"quoted\"",
              static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the child from going on with the test's own
        // code.
        _exit(127);
    }
    int status = 0;
    // Exit status 0 is taken as the first program ending through the alert's relaunch path.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first program did not terminate through the alert";
    std::optional<std::string> seen;
    // Polls until the record file can be read, storing its contents in seen; if the limit passes,
    // the relaunch never happened.
    ASSERT_TRUE(test_support::waitUntil([&] { return bool(seen = readFile(record)); }, test_support::kHangLimit))
        << "the program was not started again";
    // Each argument must appear on its own line exactly as passed, followed by "ended".
    EXPECT_EQ(*seen, "relaunch\n" + record + "\ntwo words\nit's \"quoted\"\nended\n");
}
