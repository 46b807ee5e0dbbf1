// The progress window: setting up, the descriptor stack driven by reports
// from worker threads, sheets and modal runs that end when the queue runs
// empty, cancelling, and the misuses that only log.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppKit/NSApplicationSheets.h"
#include "Foundation/NSException.h"
#include "Foundation/NSOperationQueue.h"
#include "LogCapture.h"
#include "RunLoopTestSupport.h"
#include "WaitUntil.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKProgressWindowController/NSNotificationCenter+KQProgressWindowController.h"
#include "ZAKAppKit/ZAKProgressWindowController/ZAKProgressWindowController.h"

namespace {

namespace Post = NSNotificationCenterZAKAppKitExt;

// A gate that worker operations wait at until the test opens it (a gate
// never opened fails the test after the hang limit).
class Gate {
public:
    void open()
    {
        // The flag is set under the lock, so a waiter that has just checked the predicate and is
        // about to sleep cannot miss the change; notify_all wakes every operation waiting at this
        // gate.
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_lock);
        // The predicate form copes with spurious wakeups and returns false only when m_open is
        // still false after the scaled hang limit; the failure is recorded and wait() then
        // returns, so the waiting operation carries on.
        if (!m_changed.wait_for(lock, test_support::scaled(test_support::kHangLimit), [this] { return m_open; }))
            ADD_FAILURE() << "a gate was never opened";
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Nothing resets it, so a Gate opens once and stays open; each wait after that returns at
    // once.
    bool m_open = false;
};

class ProgressWindow : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // Each test starts from a fresh controller whose window is not loaded yet; tests that read
        // views call window() first to load them.
        controller = NSObject::make<ZAKProgressWindowController>();
    }
    void TearDown() override
    {
        // The controller is dropped before the base teardown runs, while the windowing environment
        // still exists.
        controller = nullptr;
        WindowingTest::TearDown();
    }
    static Ref<NSNotificationCenter> center() { return NSNotificationCenter::defaultCenter(); }
    // Runs the main loop until the condition holds (reports arrive through the main queue).
    static bool runUntil(const std::function<bool()>& condition,
                         const std::source_location& where = std::source_location::current())
    {
        // Always the default mode; the modal test below calls runLoopUntil directly with
        // NSModalPanelRunLoopMode, because its checks run while the controller's modal run is
        // active.
        return runLoopUntil(condition, test_support::kHangLimit, NSDefaultRunLoopMode, where);
    }
    std::string shownInfoText() const { return controller->infoTextField()->stringValue()->UTF8String(); }
    std::string shownTitle() const
    {
        auto d = controller->currentProgressDescriptor();
        // "nil" stands for both no descriptor and a descriptor without a title, so every check
        // stays a string comparison.
        return d && d->title() ? d->title()->UTF8String() : "nil";
    }

    Ref<ZAKProgressWindowController> controller;
};

TEST_F(ProgressWindow, SetUpFillsInTitlesAndClampsWhatItShows)
{
    // The default descriptor before any set-up.
    EXPECT_EQ(shownTitle(), "Please wait");
    EXPECT_TRUE(controller->currentProgressDescriptor()->isIndeterminate());
    EXPECT_TRUE(controller->closeWindowOnCompletion());

    // kept is the value the descriptor stores and shown is the indicator's value, clamped to the
    // range: with range 10 to 20, an initial 35 is kept as 35 but shows 20, and -4 is kept as -4
    // but shows 10. A nullptr title falls back to "Please wait".
    struct Case {
        const char* title;  // nullptr: none given
        bool determinate;
        double minValue, maxValue, initial;
        std::string infoText;
        double kept, shown;
    };
    const Case cases[] = {
        {nullptr, false, 0, 0, 0, "Please wait\u2026", 0, 0},
        {"Exporting", true, 10, 20, 10, "Exporting\u2026", 10, 10},
        {"Exporting", true, 10, 20, 15, "Exporting\u2026", 15, 15},
        {"Exporting", true, 10, 20, 35, "Exporting\u2026", 35, 20},
        {nullptr, true, 10, 20, -4, "Please wait\u2026", -4, 10},
    };
    // Loads the window first so the info field and the indicator exist before any setup call.
    controller->window();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.title ? c.title : "nil") << " " << c.initial);
        auto title = c.title ? NSString::stringWithUTF8String(c.title) : nullptr;
        // Every setup replaces the whole stack with its one descriptor, which the count check
        // after each case confirms, whatever the previous case left behind.
        auto d = c.determinate ? controller->setupAsDeterminateWithTitle(title, c.minValue, c.maxValue, c.initial, true)
                               : controller->setupAsIndeterminateWithTitle(title, false);
        EXPECT_EQ(controller->progressDescriptors()->count(), 1u);
        EXPECT_EQ(controller->currentProgressDescriptor(), d);
        EXPECT_EQ(d->infoText()->UTF8String(), c.infoText);
        EXPECT_EQ(shownInfoText(), c.infoText);
        EXPECT_EQ(d->isIndeterminate(), !c.determinate);
        EXPECT_EQ(controller->progressIndicator()->isIndeterminate(), !c.determinate);
        // Indeterminate cases have no value to check.
        if (!c.determinate) continue;
        EXPECT_EQ(d->currentValue(), c.kept);
        EXPECT_EQ(controller->progressIndicator()->doubleValue(), c.shown);
    }
}

TEST_F(ProgressWindow, CancelButtonAndIndicatorShareTheLine)
{
    controller->window();
    auto indicator = controller->progressIndicator();
    auto button = controller->cancelButton();
    const CGFloat defaultWidth = 248;  // as the interface file lays it out
    controller->setupAsDeterminateWithTitle("Copying"_ns, 0, 10, 0, false);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(button->isEnabled());
    // With the button hidden, the indicator stretches to the button's right edge.
    EXPECT_EQ(NSMaxX(indicator->frame()), NSMaxX(button->frame()));
    controller->setupAsIndeterminateWithTitle("Copying"_ns, true);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    // Its right edge where the file puts it, its left edge at the texts'.
    EXPECT_EQ(NSMaxX(indicator->frame()), 100 + defaultWidth);
    EXPECT_EQ(indicator->frame().origin.x, controller->infoTextField()->frame().origin.x);
    EXPECT_TRUE(indicator->isAnimating());
}

TEST_F(ProgressWindow, WithoutAnImageTheTextsTakeItsPlace)
{
    controller->window();
    auto image = controller->imageView();
    auto info = controller->infoTextField();
    // Measured before any setup, so imageX and right describe the layout as loaded, with room for
    // the image.
    const CGFloat imageX = image->frame().origin.x, right = NSMaxX(info->frame());
    controller->setupAsIndeterminateWithTitle("Copying"_ns, true);
    EXPECT_TRUE(image->isHidden());
    EXPECT_EQ(info->frame().origin.x, imageX);
    EXPECT_EQ(controller->progressDescriptionTextField()->frame().origin.x, imageX);
    EXPECT_EQ(controller->progressIndicator()->frame().origin.x, imageX);
    EXPECT_EQ(NSMaxX(info->frame()), right);

    // A descriptor changed in place is shown again only after updateGUI, which lays the texts out
    // to the right of the image while their right edge stays fixed.
    controller->currentProgressDescriptor()->setImage(NSImage::initWithSize(NSMakeSize(64, 64)));
    controller->updateGUI();
    EXPECT_FALSE(image->isHidden());
    EXPECT_GT(info->frame().origin.x, NSMaxX(image->frame()));
    EXPECT_EQ(NSMaxX(info->frame()), right);
}

TEST_F(ProgressWindow, StackedReportsShowTheTopmostDescriptor)
{
    controller->setupAsDeterminateWithTitle("Importing"_ns, 0, 100, 0, true);
    // Showing the window is what registers the controller for the report notifications, as the
    // next check confirms.
    controller->showProgressWindow();
    EXPECT_TRUE(controller->isObservingNotifications());
    EXPECT_TRUE(controller->window()->isVisible());
    auto first = controller->currentProgressDescriptor();

    // A second report without texts borrows the first one's.
    auto second = Post::postWillBeginProcessing(center(), nullptr, nullptr, 0, 4, 1, false);
    runUntil([&] { return controller->currentProgressDescriptor() == second; });
    EXPECT_EQ(shownTitle(), "Importing");
    EXPECT_EQ(shownInfoText(), "Importing\u2026");
    EXPECT_EQ(controller->progressIndicator()->maxValue(), 4);
    EXPECT_TRUE(controller->cancelButton()->isHidden());

    Post::postUpdateProgressDescriptor(center(), second, "Step 2"_ns, "Reading rows"_ns, 2.3, "row 17"_ns);
    runUntil([&] { return second->infoText() && second->infoText()->isEqualToString("Reading rows"_ns); });
    EXPECT_EQ(shownInfoText(), "Reading rows");
    EXPECT_EQ(controller->progressDescriptionTextField()->stringValue()->UTF8String(), std::string("row 17"));
    // The value travels in single precision.
    EXPECT_EQ(second->currentValue(), double(2.3f));
    EXPECT_EQ(controller->progressIndicator()->doubleValue(), double(2.3f));

    // Ending the second descriptor pops it, bringing the first back on top with its info text and
    // its cancel button.
    Post::postDidEndProcessingWithProgressDescriptor(center(), second);
    runUntil([&] { return controller->currentProgressDescriptor() == first; });
    EXPECT_EQ(shownInfoText(), "Importing\u2026");
    EXPECT_FALSE(controller->cancelButton()->isHidden());
    // Hiding is what stops observing, the counterpart of showProgressWindow.
    controller->hideProgressWindow();
    EXPECT_FALSE(controller->isObservingNotifications());
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(ProgressWindow, SheetEndsWhenTheQueueRunsEmpty)
{
    auto parent = makeWindow(NSMakeRect(300, 300, 600, 400), NSColor::whiteColor());
    controller->setupAsIndeterminateWithTitle("Saving"_ns, false);
    Gate gate;
    // The operation pushes a descriptor with range 0 to 3, updates it to 1, 2 and 3, then waits at
    // the gate, so the sheet stays up with two descriptors on the stack until the test opens it.
    controller->operationQueue()->addOperationWithBlock([&] {
        auto d = Post::postWillBeginProcessing(center(), "Writing"_ns, "Part 1"_ns, 0, 3, 0, false);
        for (int i = 1; i <= 3; ++i) Post::postUpdateProgressDescriptor(center(), d, double(i), nullptr);
        gate.wait();
        Post::postDidEndProcessingWithProgressDescriptor(center(), d);
    });
    int calls = 0;
    // Starts as true so the check after completion proves that the handler was given false.
    bool cancelled = true;
    // The call returns without waiting for completion; the test then drives the run loop itself.
    controller->beginProgressSheetForWindow(parent, [&](bool c) {
        ++calls;
        cancelled = c;
    });
    EXPECT_TRUE(NSApplicationExt::isSheet(controller->window()));
    runUntil([&] { return shownTitle() == "Writing" && controller->progressIndicator()->doubleValue() == 3; });
    EXPECT_EQ(controller->progressDescriptors()->count(), 2u);
    // Once the end report goes through, the queue has no operations left, which ends the sheet and
    // calls the handler exactly once.
    gate.open();
    runUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(NSApplicationExt::attachedSheet(parent));
    // After completion the stack is empty, the observers are gone and the completion block has
    // been cleared.
    EXPECT_EQ(controller->progressDescriptors()->count(), 0u);
    EXPECT_FALSE(controller->isObservingNotifications());
    EXPECT_FALSE(controller->completionBlock());
}

// Quitting with the sheet up cancels the work, and the worker that ends
// then does not wait for the main thread, which runs no more blocks.
TEST_F(ProgressWindow, QuittingCancelsTheWorkWithoutWaitingForTheMainThread)
{
    auto parent = makeWindow(NSMakeRect(300, 300, 600, 400), NSColor::whiteColor());
    controller->setupAsIndeterminateWithTitle("Exporting"_ns, true);
    Gate started;
    controller->operationQueue()->addOperationWithBlock([&] {
        // This report leaves info text nil and passes true; the worker then polls its own
        // descriptor until the controller marks it cancelled.
        auto d = Post::postWillBeginProcessing(center(), "Writing"_ns, nullptr, true);
        started.open();
        // Works until cancelled, looking every 50 ms.
        test_support::waitUntil([&] { return d->isCancelled(); }, test_support::kHangLimit,
                                std::chrono::milliseconds(50));
        Post::postDidEndProcessingWithProgressDescriptor(center(), d);
    });
    controller->beginProgressSheetForWindow(parent, nullptr);
    started.wait();
    runUntil([&] { return shownTitle() == "Writing"; });
    // The terminate notification is posted directly; from here on the main run loop is not run
    // again, so the worker's end report has to go through without waiting for the main thread.
    center()->postNotification(NSNotification::notificationWithName(
        NSString::stringWithUTF8String(NSApplicationWillTerminateNotification), NSApp));
    // waitUntil only polls here, so the queue can drain only if the cancelled worker finishes on
    // its own.
    EXPECT_TRUE(test_support::waitUntil([&] { return controller->operationQueue()->operationCount() == 0; },
                                        test_support::kHangLimit));
}

TEST_F(ProgressWindow, ModalRunReturnsAtCompletionAndCancelReachesTheBlock)
{
    auto scanning = controller->setupAsIndeterminateWithTitle("Scanning"_ns, true);
    Gate started, release;
    auto queue = controller->operationQueue();
    // Two at once, so the second operation is already running while the first one holds the modal
    // run open.
    queue->setMaxConcurrentOperationCount(2);
    // Two operations run at once; the second reports only after the first
    // ended and the observers came back, so its report must count once.
    Gate firstDone;
    // The first operation tells the main thread it has started, then holds at release.
    queue->addOperationWithBlock([&] {
        started.open();
        release.wait();
    });
    // The second operation reports only after both release and firstDone are open, that is, after
    // the first operation ended and observing resumed.
    queue->addOperationWithBlock([&] {
        release.wait();
        firstDone.wait();
        Post::postWillBeginProcessing(center(), "Late"_ns, nullptr, false);
    });
    bool cancelled = false;
    int calls = 0;
    // Updated at each poll below, so it holds the stack size seen last before the loop stopped.
    size_t stackWhenLate = 0;
    // Added by hand during the modal run, to show that cancel reaches every stacked descriptor and
    // not just the top one.
    auto stacked = NSObject::alloc<ZAKProgressDescriptor>()->initWithTitle("Stacked"_ns, nullptr, true);
    // Queued for the modal panel mode, so it runs once showProgressWindowWithCompletionHandler has
    // entered its modal run; started.wait then blocks the main thread until the first operation is
    // running.
    NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, [&] {
        started.wait();
        EXPECT_EQ(NSApp->modalWindow(), controller->window());
        controller->addProgressDescriptor(stacked);
        // Cancelling marks each stacked descriptor cancelled, stops observing and disables the
        // cancel button.
        controller->cancel();
        EXPECT_TRUE(scanning->isCancelled());
        EXPECT_TRUE(stacked->isCancelled());
        EXPECT_FALSE(controller->isObservingNotifications());
        EXPECT_FALSE(controller->cancelButton()->isEnabled());
        controller->removeProgressDescriptor(stacked);
        release.open();
        // The first operation's end brings the observers back.
        runLoopUntil([&] { return controller->isObservingNotifications(); }, test_support::kHangLimit,
                     NSModalPanelRunLoopMode);
        firstDone.open();
        // Stops when "Late" is on top or the handler has already run; at most two descriptors,
        // scanning and Late, may be stacked then.
        runLoopUntil(
            [&] {
                stackWhenLate = controller->progressDescriptors()->count();
                return shownTitle() == "Late" || calls > 0;
            },
            test_support::kHangLimit, NSModalPanelRunLoopMode);
    });
    // Returns only after the modal run has ended, so everything below checks the finished state.
    controller->showProgressWindowWithCompletionHandler([&](bool c) {
        ++calls;
        cancelled = c;
    });
    EXPECT_TRUE(scanning->isCancelled());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(NSApp->modalWindow());
    EXPECT_FALSE(controller->window()->isVisible());
    // Scanning plus Late makes 2; a third entry would mean the late report was stacked twice.
    EXPECT_LE(stackWhenLate, 2u) << "a report took effect twice";
}

// A plain progress window that completes inside another window's modal
// session closes without ending that session.
TEST_F(ProgressWindow, CompletionLeavesAnotherModalSessionRunning)
{
    auto other = makeWindow(NSMakeRect(300, 300, 300, 200), NSColor::whiteColor());
    controller->setupAsIndeterminateWithTitle("Indexing"_ns, false);
    // Another window's modal session is opened first, so the progress window completes inside it.
    auto session = NSApp->beginModalSessionForWindow(other);
    controller->showProgressWindow();
    // An empty operation finishes at once, leaving the queue empty, which completes the progress
    // window.
    controller->operationQueue()->addOperationWithBlock([] {});
    NSModalResponse response = NSModalResponseContinue;
    EXPECT_TRUE(test_support::waitUntil(
        [&] {
            // Each runModalSession call runs the loop once for that session and returns
            // NSModalResponseContinue while the session is still going.
            response = NSApp->runModalSession(session);
            return !controller->window()->isVisible() || response != NSModalResponseContinue;
        },
        test_support::kHangLimit));
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(response, NSModalResponseContinue);
    EXPECT_EQ(NSApp->runModalSession(session), NSModalResponseContinue);
    // The session is still active after completion, so the test ends it itself.
    NSApp->endModalSession(session);
}

TEST_F(ProgressWindow, MisusesOnlyLog)
{
    LogCapture log;
    int calls = 0;
    bool result = true;
    auto parent = makeWindow(NSMakeRect(300, 300, 600, 400), NSColor::whiteColor());
    // With an empty queue, each call with a handler calls it at once with false and logs a
    // warning; the nil handler on the next call still logs, which makes three lines.
    controller->beginProgressSheetForWindow(parent, [&](bool c) { ++calls, result = c; });
    controller->showProgressWindowWithCompletionHandler([&](bool c) { ++calls, result = c; });
    controller->showProgressWindowWithCompletionHandler(nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    // isWindowLoaded is checked first, so this line does not load the window.
    EXPECT_FALSE(controller->isWindowLoaded() && controller->window()->isVisible());
    EXPECT_FALSE(NSApplicationExt::attachedSheet(parent));
    ASSERT_EQ(log.lines().size(), 3u);
    for (const auto& line : log.lines()) EXPECT_EQ(line, "Warning: ZAKProgressWindowController no operations in queue");

    // Each of the four methods called off the main thread only logs one line and does nothing
    // else.
    std::thread worker([&] {
        controller->beginProgressSheetForWindow(parent, nullptr);
        controller->showProgressWindowWithCompletionHandler(nullptr);
        controller->showProgressWindow();
        controller->hideProgressWindow();
    });
    worker.join();
    const std::vector<std::string> expected = {
        "-beginProgressSheetForWindow:completionHandler: It is not allowed to invoke this method from a concurrent "
        "thread.",
        "-showProgressWindowWithCompletionHandler: It is not allowed to invoke this method from a concurrent thread.",
        "-showProgressWindow: It is not allowed to invoke this method from a concurrent thread.",
        "-hideProgressWindow: It is not allowed to invoke this method from a concurrent thread.",
    };
    ASSERT_EQ(log.lines().size(), 7u);
    EXPECT_EQ(std::vector<std::string>(log.lines().begin() + 3, log.lines().end()), expected);
    // The show call on the worker did not start observing.
    EXPECT_FALSE(controller->isObservingNotifications());

    // A nil parent is an assertion failure.
    EXPECT_THROW(controller->beginProgressSheetForWindow(nullptr, nullptr), NSException);
}

TEST_F(ProgressWindow, AControllerThatGoesAwayLeavesNoObserver)
{
    Weak<ZAKProgressWindowController> weak = controller;
    controller->setupAsIndeterminateWithTitle("Gone"_ns, false);
    controller->showProgressWindow();
    // orderOut only hides the window; hideProgressWindow is never called, so nothing here stops
    // the observing before the controller is released.
    controller->window()->orderOut(nullptr);
    controller = nullptr;
    pump();
    // An empty weak reference proves the controller was freed while it was still registered.
    EXPECT_FALSE(weak.get());
    // Reports after its death reach nobody.
    auto d = Post::postWillBeginProcessing(center(), "After"_ns, nullptr, false);
    pump();
    EXPECT_TRUE(d);
}

}  // namespace
