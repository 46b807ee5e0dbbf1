// Programs run from NSApplicationMain and driven through the harness.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "AppHarness.h"
#include "WindowingFixture.h"

#include "AppKit/NSAlert.h"
#include "AppKit/NSBundleNibLoading.h"
#include "AppKit/NSPanel.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSTimer.h"
#include "WaitUntil.h"
#include "WindowServer/USKeyboardLayout.h"

// --- A program with a delegate, one window and one view ---

class LaunchLog {
public:
    // Appends under the mutex, so entries added on the program's thread and read from the test's
    // thread never overlap.
    void add(const std::string& entry)
    {
        std::lock_guard guard(m_lock);
        m_entries.push_back(entry);
    }
    // Returns a copy taken under the lock, so the caller can read it after the lock is released.
    std::vector<std::string> entries()
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Application delegate that logs launch and each terminate request into log, which must be set
// before launch because it is used without a null check.
class TestAppDelegate : public NSObject, public NSApplicationDelegate {
    NS_OBJECT(TestAppDelegate, NSObject)
protected:
    TestAppDelegate() = default;

public:
    LaunchLog* log = nullptr;
    int cancelTerminations = 0;
    Ref<NSWindow> window;
    Ref<RecordingView> view;

    // Builds a titled 200 x 150 window whose content view records clicks; the driver later finds
    // it by the title "Main".
    void applicationDidFinishLaunching(const Ref<NSNotification>&) override
    {
        log->add("launched");
        window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 100, 200, 150), NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
        window->setTitle("Main"_ns);
        view = NSObject::alloc<RecordingView>();
        view->initWithFrame(NSMakeRect(0, 0, 200, 150));
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
    }
    std::optional<NSApplicationTerminateReply> applicationShouldTerminate(const Ref<NSApplication>&) override
    {
        log->add("shouldTerminate");
        // Post-decrement: starting from 1, the first call sees 1, cancels and leaves 0, and the
        // next call sees 0 and terminates; starting from 0, it never cancels.
        if (cancelTerminations-- > 0) return NSTerminateCancel;
        return NSTerminateNow;
    }
};
NS_CLASS_DEFINE(TestAppDelegate)

TEST(AppHarness, ProgramRunsFromApplicationMainAndReturnsOnTerminate)
{
    LaunchLog log;
    auto delegate = NSObject::make<TestAppDelegate>();
    delegate->log = &log;
    // One refusal; the expected log then has a second shouldTerminate, which is accepted and is
    // followed by willTerminate.
    delegate->cancelTerminations = 1;
    Id observer;

    const int result = AppHarness::run(
        [&] {
            NSApplication::sharedApplication()->setDelegate(delegate);
            // The observer token is kept so it can be removed after the run, since the default
            // center outlives this test.
            observer = NSNotificationCenter::defaultCenter()->addObserverForName(
                NSString::stringWithUTF8String(NSApplicationWillTerminateNotification), nullptr, nullptr,
                [&](const Ref<NSNotification>&) { log.add("willTerminate"); });
            return NSApplicationMain(0, nullptr);
        },
        [&](AppDriver& d) {
            auto main = d.windowTitled("Main");
            ASSERT_TRUE(main);
            EXPECT_TRUE(main->key);
            // The 150-point content height plus 22 for the title bar gives 172.
            EXPECT_EQ(main->frame, NSMakeRect(100, 100, 200, 172));  // with its title bar
            // (150, 150) lies inside the window's content (x 100 to 300, y 100 to 250), so the
            // click reaches the recording view.
            d.click(NSMakePoint(150, 150));
            size_t downs = 0;
            // The view's state is read inside onMain, on the program's main thread, not from the
            // driver's thread.
            d.onMain([&] { downs = delegate->view->downs.size(); });
            EXPECT_EQ(downs, 1u);
            // The delegate refuses the first time: the program goes on.
            EXPECT_FALSE(d.terminate(0.2));
            EXPECT_FALSE(d.programEnded());
        });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.entries(),
              (std::vector<std::string>{"launched", "shouldTerminate", "shouldTerminate", "willTerminate"}));
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    NSApp->setDelegate(nullptr);
}

// --- A modal panel run from a delayed perform ---

class KeyView : public RecordingView {
    NS_OBJECT(KeyView, RecordingView)
protected:
    KeyView() = default;

public:
    std::u16string typed;
    bool acceptsFirstResponder() const override { return true; }
    // Appends each key event's characters as UTF-16 to typed.
    void keyDown(const Ref<NSEvent>& e) override { typed += e->characters()->utf16(); }
    void mouseDown(const Ref<NSEvent>& e) override
    {
        RecordingView::mouseDown(e);
        // A click ends the running modal session, which is how the test closes the panel.
        NSApp->stopModal();
    }
};
NS_CLASS_DEFINE(KeyView)

class ModalDelegate : public NSObject, public NSApplicationDelegate {
    NS_OBJECT(ModalDelegate, NSObject)
protected:
    ModalDelegate() = default;

public:
    // Registers runPanel: as an action so performSelectorAfterDelay can reach it by that name.
    static void describeClass(NSClassMembers<ModalDelegate>& m) { m.action("runPanel:", &ModalDelegate::runPanel); }

    Ref<NSPanel> panel;
    Ref<KeyView> view;
    Ref<NSTimer> timer;
    bool inModal = false;
    bool modalEnded = false;
    bool timerFired = false;
    bool timerFiredDuringModal = false;
    NSModalResponse result = 0;

    void applicationDidFinishLaunching(const Ref<NSNotification>&) override
    {
        panel = NSObject::alloc<NSPanel>();
        panel->initWithContentRect(NSMakeRect(300, 300, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
        panel->setTitle("Panel"_ns);
        view = NSObject::alloc<KeyView>();
        view->initWithFrame(NSMakeRect(0, 0, 200, 100));
        panel->setContentView(view);
        panel->makeFirstResponder(view);
        // A 1-second timer scheduled in the default mode; it records whether it fired while the
        // modal session was running.
        timer = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [this](const Ref<NSTimer>&) {
            timerFired = true;
            timerFiredDuringModal = inModal;
        });
        // With a delay of 0, runPanel runs later from the run loop instead of inside the launch
        // callback.
        performSelectorAfterDelay("runPanel:", nullptr, 0);
    }
    void runPanel(const Id&)
    {
        // Set before runModalForWindow blocks; the driver waits on this flag to know the panel is
        // up.
        inModal = true;
        result = NSApp->runModalForWindow(panel);
        inModal = false;
        modalEnded = true;
    }
};
NS_CLASS_DEFINE(ModalDelegate)

TEST(AppHarness, ModalWindowTakesInputAndEndsWithStopModalWhileDefaultTimerWaits)
{
    auto delegate = NSObject::make<ModalDelegate>();
    AppHarness::run(
        [&] {
            NSApplication::sharedApplication()->setDelegate(delegate);
            return NSApplicationMain(0, nullptr);
        },
        [&](AppDriver& d) {
            ASSERT_TRUE(d.waitUntil([&] { return delegate->inModal; }));
            auto panel = d.windowTitled("Panel");
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->key);

            // Two seconds passes the timer's 1-second interval, but the modal loop does not
            // service the default mode, so it must not fire yet.
            d.advance(2);  // the default-mode timer is due but must wait
            bool fired = true;
            d.onMain([&] { fired = delegate->timerFired; });
            EXPECT_FALSE(fired);

            d.typeText(u"ab");
            // (400, 350) lies inside the panel's frame at (300, 300) sized 200 x 100, so the
            // KeyView gets the click and stops the modal session.
            d.click(NSMakePoint(400, 350));

            bool ended = false, duringModal = true;
            std::u16string typed;
            NSModalResponse result = 0;
            d.onMain([&] {
                ended = delegate->modalEnded;
                fired = delegate->timerFired;
                duringModal = delegate->timerFiredDuringModal;
                typed = delegate->view->typed;
                result = delegate->result;
            });
            EXPECT_TRUE(ended);
            EXPECT_EQ(result, NSModalResponseStop);
            EXPECT_EQ(typed, u"ab");
            // The timer fired, but timerFiredDuringModal is false, so it fired only after
            // runModalForWindow returned.
            EXPECT_TRUE(fired);  // once the session ended
            EXPECT_FALSE(duringModal);
        });
    NSApp->setDelegate(nullptr);
}

TEST(AppHarness, TerminationSignalEndsTheRunThroughTerminate)
{
    LaunchLog log;
    auto delegate = NSObject::make<TestAppDelegate>();
    delegate->log = &log;
    const int result = AppHarness::run(
        [&] {
            NSApplication::sharedApplication()->setDelegate(delegate);
            return NSApplicationMain(0, nullptr);
        },
        [&](AppDriver& d) {
            // Sends SIGTERM to the process; the log expects one accepted shouldTerminate and no
            // willTerminate, as no observer is registered in this test.
            raise(SIGTERM);
            EXPECT_TRUE(test_support::waitUntil([&] { return d.programEnded(); }, test_support::kHangLimit));
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"launched", "shouldTerminate"}));
    NSApp->setDelegate(nullptr);
}

TEST(AppHarness, MainInterfaceFileIsLoadedWithTheApplicationAsOwner)
{
    // A bundle whose Info dictionary names the main interface file; a loader
    // standing in for the interface-file layer connects the delegate outlet.
    char folder[] = "/tmp/appkit-bundle-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and returns null on failure.
    ASSERT_TRUE(mkdtemp(folder));
    {
        std::ofstream info(std::string(folder) + "/Info.plist");
        info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>CFBundleIdentifier</key><string>org.plumbline.tests</string>"
                "<key>NSMainNibFile</key><string>MainMenu</string></dict></plist>\n";
    }
    // Points the resource lookup at the new folder, which only works if the main bundle has not
    // been read yet, hence the skip below.
    setenv("PLUMBLINE_RESOURCES", folder, 1);
    if (!NSBundle::mainBundle()->objectForInfoDictionaryKey("NSMainNibFile"_ns))
        GTEST_SKIP() << "the main bundle was read before this test (run it in a process of its own)";
    LaunchLog log;
    auto delegate = NSObject::make<TestAppDelegate>();
    delegate->log = &log;
    std::string loaded;
    // The loader gets the file's name and its owner, and casts the owner to NSApplication to
    // connect the delegate as the file would.
    NSBundleExt::setNibLoaderForTesting([&](const Ref<NSString>& name, const Id& owner) {
        loaded = name->UTF8String();
        static_ref_cast<NSApplication>(owner)->setDelegate(delegate);  // the file's delegate outlet
        return true;
    });
    AppHarness::run([] { return NSApplicationMain(0, nullptr); }, [](AppDriver&) {});
    EXPECT_EQ(loaded, "MainMenu");
    // The delegate set by the loader receives the launch notification, so the interface file is
    // loaded before launching finishes.
    EXPECT_EQ(log.entries().front(), "launched");
    // The loader hook is process-wide state, so it is reset before other tests run.
    NSBundleExt::setNibLoaderForTesting(nullptr);
    NSApp->setDelegate(nullptr);
    std::filesystem::remove_all(folder);
}

TEST(AppHarness, ModalSessionsNestAndAbortEndsOnlyTheInnermost)
{
    // Written on the main thread by the posted blocks; the driver reads them only through onMain.
    NSModalResponse outer = 0, inner = 0;
    Ref<NSWindow> first, second;
    AppHarness::run([] { return NSApplicationMain(0, nullptr); },
                    [&](AppDriver& d) {
                        d.onMain([&] {
                            auto make = [](CGFloat x) {
                                return NSObject::alloc<NSPanel>()->initWithContentRect(
                                    NSMakeRect(x, 100, 100, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
                            };
                            first = make(100);
                            second = make(300);
                        });
                        // post does not wait; this block blocks inside runModalForWindow, so the
                        // next posted block runs nested within the outer session.
                        d.post([&] { outer = NSApp->runModalForWindow(first); });
                        d.post([&] {
                            // A modal-panel-mode timer aborts the inner session.
                            auto timer = NSTimer::timerWithTimeInterval(
                                1, false, [](const Ref<NSTimer>&) { NSApp->abortModal(); });
                            // Added only to the modal-panel mode, so it fires inside the inner
                            // session's loop.
                            NSRunLoop::currentRunLoop()->addTimer(timer, NSModalPanelRunLoopMode);
                            inner = NSApp->runModalForWindow(second);
                        });
                        d.advance(1);
                        NSModalResponse seenInner = 0, seenOuter = 0;
                        bool firstIsModal = false;
                        d.onMain([&] {
                            seenInner = inner;
                            seenOuter = outer;
                            firstIsModal = NSApp->modalWindow() == first;
                        });
                        EXPECT_EQ(seenInner, NSModalResponseAbort);
                        // The outer session is still running: outer stays 0 and first is the modal
                        // window again.
                        EXPECT_EQ(seenOuter, 0);
                        EXPECT_TRUE(firstIsModal);
                        // Ends the outer session with code 7; the next onMain call then sees outer
                        // set to 7.
                        d.onMain([] { NSApp->stopModalWithCode(7); });
                        d.onMain([&] { seenOuter = outer; });
                        EXPECT_EQ(seenOuter, 7);
                    });
    // The panels are released here, after the program has ended.
    first = second = nullptr;
}

TEST(AppHarness, TicksTheSuppressionBoxOfTheAlertShown)
{
    AppHarness::run([] { return NSApplicationMain(0, nullptr); },
                    [](AppDriver& d) {
                        NSInteger result = 0;
                        Ref<NSAlert> alert;
                        // runModal blocks the main thread until the alert ends, so the block is
                        // posted instead of run through onMain.
                        d.post([&] {
                            alert = NSObject::make<NSAlert>();
                            alert->setMessageText("Quit while guidelines are shown?"_ns);
                            alert->setShowsSuppressionButton(true);
                            result = alert->runModal();
                        });
                        ASSERT_EQ(d.alerts().size(), 1u);
                        EXPECT_TRUE(d.alerts()[0].showsSuppressionButton);
                        EXPECT_TRUE(d.tickAlertSuppressionButton());
                        // Return picks the first button, which the record then reports along with
                        // the ticked suppression box.
                        d.key(kVK_Return);
                        const auto record = d.alerts()[0];
                        EXPECT_EQ(record.result, NSAlertFirstButtonReturn);
                        EXPECT_TRUE(record.suppressed);
                        NSInteger state = 0;
                        d.onMain([&] {
                            state = alert->suppressionButton()->state();
                            // The alert is released on the main thread, where it was made.
                            alert = nullptr;
                        });
                        EXPECT_EQ(state, NSOnState);
                        EXPECT_EQ(result, NSAlertFirstButtonReturn);
                    });
}
