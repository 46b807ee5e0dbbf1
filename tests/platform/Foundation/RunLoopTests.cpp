// The run loop on the virtual clock: timer order, modes and nested runs,
// end-of-turn work, descriptor sources, signals, and the real-clock wait.
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

#include "Foundation/DispatchQueue.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "Foundation/SignalSource.h"
#include "RunLoopTestSupport.h"
#include "WaitUntil.h"

namespace {

class LoopProbe : public NSObject {
    NS_OBJECT(LoopProbe, NSObject)
protected:
    // alive counts live instances: the constructor raises it and the destructor lowers it, so 0 at
    // the end means every probe was destroyed.
    LoopProbe() { ++alive; }

public:
    static inline int alive = 0;
    ~LoopProbe() override { --alive; }
};
NS_CLASS_DEFINE(LoopProbe)

class LoopRecorder : public NSObject {
    NS_OBJECT(LoopRecorder, NSObject)
protected:
    LoopRecorder() = default;

public:
    // Registers note: as an action, which lets performSelector call it by the selector name
    // "note:".
    static void describeClass(NSClassMembers<LoopRecorder>& m) { m.action("note:", &LoopRecorder::note); }
    // Appends the text, or "nil" when the argument is null.
    void note(const Ref<NSString>& text) { log += text ? text->UTF8String() : "nil"; }
    std::string log;
};
NS_CLASS_DEFINE(LoopRecorder)

using RunLoopTest = VirtualClockTest;

}

TEST_F(RunLoopTest, TimersFireInDueOrderEachAtItsOwnTime)
{
    std::vector<std::string> log;
    auto note = [&](const std::string& name) {
        // Each timer logs its name with the elapsed time in milliseconds, as the expected strings
        // show.
        return [&log, name](const Ref<NSTimer>&) { log.push_back(at(name, elapsed())); };
    };
    // The timers are scheduled out of due order, so the log shows that they are sorted by due
    // time.
    auto late = NSTimer::scheduledTimerWithTimeInterval(0.3, false, note("late"));
    auto early = NSTimer::scheduledTimerWithTimeInterval(0.1, false, note("early"));
    // Repeats every 0.25 s, so it fires at 250, 500 and 750 ms; its next firing at 1000 ms is past
    // the 0.8 s advance.
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(0.25, true, note("every"));
    auto middle = NSTimer::scheduledTimerWithTimeInterval(0.2, false, note("middle"));

    // Moves the virtual clock 0.8 s, and each timer fires at its own due time rather than all at
    // the end.
    loop->advance(0.8);

    EXPECT_EQ(log,
              (std::vector<std::string>{"early@100", "middle@200", "every@250", "late@300", "every@500", "every@750"}));
    // A one-shot timer is invalid after it fires; the repeating one stays valid until it is
    // invalidated below.
    EXPECT_FALSE(early->isValid());
    EXPECT_TRUE(repeating->isValid());
    EXPECT_NEAR(elapsed(), 0.8, 1e-9);
    repeating->invalidate();
}

// A default-mode timer waits while a nested event-tracking run runs; a
// common-modes timer keeps firing in it. The nested run is driven either by
// the test helper or by the plain runModeBeforeDate loop a tracking loop uses.
TEST_F(RunLoopTest, NestedEventTrackingRunFiresOnlyItsModeTimers)
{
    using NestedRun = std::function<void(NSRunLoop&)>;
    const std::vector<std::pair<std::string, NestedRun>> nestedRuns = {
        {"advance helper", [](NSRunLoop& l) { l.advance(0.5, NSEventTrackingRunLoopMode); }},
        {"runModeBeforeDate",
         [](NSRunLoop& l) {
             // With this set, the virtual clock jumps ahead whenever the loop would wait, so each
             // runModeBeforeDate returns. The while loop repeats until the target date; the
             // setting is turned off afterward.
             Clock::setAdvancesWhenIdle(true);
             auto until = NSDate::dateWithTimeIntervalSinceNow(0.5);
             while (Clock::now() < until->timeIntervalSinceReferenceDate())
                 l.runModeBeforeDate(NSEventTrackingRunLoopMode, until);
             Clock::setAdvancesWhenIdle(false);
         }},
    };
    for (const auto& [name, run] : nestedRuns) {
        SCOPED_TRACE(name);
        const NestedRun& nestedRun = run;  // captured: clang 14 cannot capture a structured binding
        // Both cases share the virtual clock, so stamps are taken relative to this case's start.
        const NSTimeInterval start = elapsed();
        std::vector<std::string> log;
        auto stamp = [&](const std::string& what) { log.push_back(at(what, elapsed() - start)); };

        auto defaultTimer =
            NSTimer::scheduledTimerWithTimeInterval(0.1, false, [&](const Ref<NSTimer>&) { stamp("default"); });
        // timerWithTimeInterval does not schedule the timer, so it is added to the common modes by
        // hand.
        auto commonTimer = NSTimer::timerWithTimeInterval(0.2, true, [&](const Ref<NSTimer>&) { stamp("common"); });
        loop->addTimer(commonTimer, NSRunLoopCommonModes);
        // Fires at 50 ms and runs a 0.5 s nested tracking run that ends at 550. The default timer,
        // due at 100, waits until then, while the common timer fires at 200 and 400, and again at
        // 600 back in the outer run.
        auto tracking = NSTimer::scheduledTimerWithTimeInterval(0.05, false, [&](const Ref<NSTimer>&) {
            stamp("begin tracking");
            // The outer advance runs in the default mode.
            EXPECT_EQ(loop->currentMode(), NSDefaultRunLoopMode);
            nestedRun(*loop);
            stamp("end tracking");
        });

        loop->advance(0.6);
        commonTimer->invalidate();

        EXPECT_EQ(log, (std::vector<std::string>{"begin tracking@50", "common@200", "common@400", "end tracking@550",
                                                 "default@550", "common@600"}));
        // Once no run is active, currentMode is empty.
        EXPECT_EQ(loop->currentMode(), "");
    }
}

TEST_F(RunLoopTest, PerformsRunOnlyInTheirModes)
{
    std::vector<std::string> log;
    loop->performBlock({NSEventTrackingRunLoopMode}, [&] { log.push_back("tracking"); });
    // The common-modes block runs in modal mode and then is gone; it does not run again in the
    // later runs.
    loop->performBlock({NSRunLoopCommonModes}, [&] { log.push_back("common"); });
    loop->performBlock({"custom"}, [&] { log.push_back("custom"); });

    loop->runUntilIdle(NSModalPanelRunLoopMode);
    EXPECT_EQ(log, (std::vector<std::string>{"common"}));
    loop->runUntilIdle(NSEventTrackingRunLoopMode);
    EXPECT_EQ(log, (std::vector<std::string>{"common", "tracking"}));
    loop->runUntilIdle("custom");
    EXPECT_EQ(log, (std::vector<std::string>{"common", "tracking", "custom"}));
}

TEST_F(RunLoopTest, OrderedPerformsRunLowestOrderFirstAndCanBeCancelled)
{
    auto recorder = NSObject::make<LoopRecorder>();
    // The fourth argument is the order: 0 runs before 1, which runs before 2.
    loop->performSelector("note:", recorder, "2"_ns, 2, {NSDefaultRunLoopMode});
    loop->performSelector("note:", recorder, "1"_ns, 1, {NSDefaultRunLoopMode});
    loop->performSelector("note:", recorder, "x"_ns, 0, {NSDefaultRunLoopMode});
    // Cancelled with an equal string that is not the same object.
    loop->cancelPerformSelector("note:", recorder, NSString::stringWithUTF8String("x"));
    loop->runUntilIdle();
    EXPECT_EQ(recorder->log, "12");
}

// Something autoreleased during a turn lives until the turn's end-of-turn
// work is done; a nested pass drains only what was autoreleased inside it.
TEST_F(RunLoopTest, AutoreleasedObjectLivesUntilTheEndOfItsTurn)
{
    // Weak references watch the probes' lifetimes without keeping them alive.
    Weak<LoopProbe> outer;
    Weak<LoopProbe> inner;
    bool outerAliveAfterNestedPass = false;
    bool innerAliveAfterNestedPass = true;
    bool outerAliveAtEndOfTurn = false;

    // Runs at the end of the default-mode turn and records whether outer is still alive at that
    // point.
    auto observer =
        loop->addObserver({NSDefaultRunLoopMode}, [&] { outerAliveAtEndOfTurn = static_cast<bool>(outer.get()); });
    loop->performBlock({NSDefaultRunLoopMode}, [&] {
        auto object = NSObject::make<LoopProbe>();
        outer = object;
        // After keepAlive, the pool is the probe's only owner once the strong reference is cleared
        // on the next line.
        NSAutoreleasePool::keepAlive(object);
        object = nullptr;
        loop->performBlock({NSEventTrackingRunLoopMode}, [&] {
            auto nested = NSObject::make<LoopProbe>();
            inner = nested;
            NSAutoreleasePool::keepAlive(nested);
        });
        // A nested tracking pass with a date of now runs the inner block and drains only its own
        // pool. That frees inner but leaves outer alive.
        loop->runModeBeforeDate(NSEventTrackingRunLoopMode, NSDate::date());
        outerAliveAfterNestedPass = static_cast<bool>(outer.get());
        innerAliveAfterNestedPass = static_cast<bool>(inner.get());
    });

    // The outer turn runs its end-of-turn observer first and then drains, freeing outer.
    loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::date());

    EXPECT_TRUE(outerAliveAfterNestedPass);
    EXPECT_FALSE(innerAliveAfterNestedPass);
    EXPECT_TRUE(outerAliveAtEndOfTurn);
    EXPECT_FALSE(outer.get());
    EXPECT_EQ(LoopProbe::alive, 0);
    loop->removeSource(observer);
}

TEST_F(RunLoopTest, EndOfTurnObserversRunInOrderInTheirModes)
{
    std::vector<std::string> log;
    // The third argument is the observer's order, and lower runs first. The tracking observer is
    // given none, yet the expected log shows it running before "display".
    auto second = loop->addObserver(
        {NSRunLoopCommonModes}, [&] { log.push_back("display"); }, 2);
    auto first = loop->addObserver(
        {NSDefaultRunLoopMode}, [&] { log.push_back("flush"); }, 1);
    auto tracking = loop->addObserver({NSEventTrackingRunLoopMode}, [&] { log.push_back("tracking"); });

    loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::date());
    EXPECT_EQ(log, (std::vector<std::string>{"flush", "display"}));
    log.clear();
    loop->runModeBeforeDate(NSEventTrackingRunLoopMode, NSDate::date());
    EXPECT_EQ(log, (std::vector<std::string>{"tracking", "display"}));

    for (auto id : {first, second, tracking}) loop->removeSource(id);
    log.clear();
    loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::date());
    EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, DescriptorSourceIsServedInItsModes)
{
    // Non-blocking, so the read loop ends once the counter has been drained. An eventfd read
    // returns the whole counter and clears it.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    int served = 0;
    auto source = loop->addFileDescriptorSource(fd, {NSDefaultRunLoopMode}, [&] {
        uint64_t value;
        while (::read(fd, &value, sizeof value) > 0) ++served;
    });
    uint64_t one = 1;
    // Adds 1 to the eventfd counter, which makes the descriptor readable.
    ASSERT_EQ(::write(fd, &one, sizeof one), 8);

    // The source is registered only for the default mode, so a modal run leaves it unserved.
    loop->runUntilIdle(NSModalPanelRunLoopMode);
    EXPECT_EQ(served, 0);
    loop->runUntilIdle(NSDefaultRunLoopMode);
    EXPECT_EQ(served, 1);

    // Data arriving from another thread ends a wait.
    std::thread writer([&] { ASSERT_EQ(::write(fd, &one, sizeof one), 8); });
    EXPECT_TRUE(runLoopUntil([&] { return served == 2; }, test_support::kHangLimit));
    writer.join();

    loop->removeSource(source);
    ::close(fd);
}

TEST_F(RunLoopTest, ASourceWhoseDescriptorWasClosedIsRemovedUnserved)
{
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    int served = 0;
    loop->addFileDescriptorSource(fd, {NSDefaultRunLoopMode}, [&] { ++served; });
    ::close(fd);
    // Otherwise every pass would find it "ready" and no wait would ever wait.
    EXPECT_TRUE(loop->runUntilIdle(NSDefaultRunLoopMode));
    EXPECT_EQ(served, 0);
    // The source's "descriptor <fd> " entry is gone from the pending description.
    EXPECT_EQ(loop->describePending().find("descriptor " + std::to_string(fd) + " "), std::string::npos)
        << loop->describePending();
}

TEST_F(RunLoopTest, TerminationSignalsReachTheHandlerOnTheMainThread)
{
    std::vector<int> received;
    bool onMainThread = false;
    SignalSource::setTerminationHandler([&](int signal) {
        received.push_back(signal);
        onMainThread = NSThread::isMainThread();
    });

    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(received.empty());  // the signal handler itself only notes it
    // The handler runs only when the loop turns, and on the main thread.
    loop->runUntilIdle();
    EXPECT_EQ(received, std::vector<int>{SIGTERM});
    EXPECT_TRUE(onMainThread);

    // Delivered in a modal run too.
    ASSERT_EQ(::raise(SIGINT), 0);
    loop->runUntilIdle(NSModalPanelRunLoopMode);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));

    // Clears the handler so later tests do not call into this test's destroyed locals.
    SignalSource::setTerminationHandler(nullptr);
}

TEST_F(RunLoopTest, RunUntilGivesUpWithinItsTimeOutAndSaysWhatIsPending)
{
    auto far = NSTimer::scheduledTimerWithTimeInterval(60, false, [](const Ref<NSTimer>&) {});
    const auto started = std::chrono::steady_clock::now();
    // The predicate is never true, so runUntil gives up after its 0.2 s time-out and returns
    // false.
    EXPECT_FALSE(loop->runUntil([] { return false; }, 0.2));
    // Well short of the timer's minute, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // The pending description names the timer and its mode.
    EXPECT_NE(loop->describePending().find("timer in kCFRunLoopDefaultMode due in"), std::string::npos);
    EXPECT_TRUE(far->isValid());  // its time is beyond the time-out
    far->invalidate();
}

TEST(RunLoopRealClock, WaitsForTheNextTimerAndStopsOnRequest)
{
    auto loop = NSRunLoop::currentRunLoop();
    bool fired = false;
    const auto started = std::chrono::steady_clock::now();
    // This test uses the real clock, so the 0.03 s timer takes real time to come due.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.03, false, [&](const Ref<NSTimer>&) { fired = true; });
    EXPECT_TRUE(test_support::waitUntil(
        [&] {
            // distantFuture lets the run wait until the timer fires; the 0 poll interval makes
            // waitUntil call again without sleeping.
            if (!fired) loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantFuture());
            return fired;
        },
        test_support::kHangLimit, std::chrono::milliseconds(0)));
    // The elapsed real time shows the run actually waited for the timer rather than firing it
    // early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(25));

    // A stop from another thread, once the run has begun, ends a run that
    // would otherwise last a minute.
    std::atomic<bool> running{false};
    loop->performBlock({NSDefaultRunLoopMode}, [&] { running = true; });
    std::thread stopper([&] {
        // The stopper calls stop only after the loop has served the block, so the stop lands in
        // the running runUntilDate.
        if (test_support::waitUntil([&] { return running.load(); }, test_support::kHangLimit)) loop->stop();
    });
    const auto runStarted = std::chrono::steady_clock::now();
    // Without the stop, this would run for 60 s.
    loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(60));
    stopper.join();
    EXPECT_TRUE(running);
    EXPECT_LT(std::chrono::steady_clock::now() - runStarted, std::chrono::seconds(30));
}

TEST(RunLoopRealClock, WorkAddedDuringAPassRunsInTheNextWithoutWaiting)
{
    // Work a pass adds on its own thread does not wake the loop through its
    // descriptor: the next pass must still do it at once, whichever part of
    // the pass added it (a source, an end-of-pass observer).
    auto loop = NSRunLoop::currentRunLoop();
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string log;
    bool observe = false;
    auto source = loop->addFileDescriptorSource(fd, {NSDefaultRunLoopMode}, [&] {
        uint64_t value;
        while (::read(fd, &value, sizeof value) > 0) { }
        // The block is queued from the loop's own thread during the source callback, so nothing
        // signals the loop's descriptor.
        loop->performBlock({NSDefaultRunLoopMode}, [&] { log += "s"; });
    });
    auto observer = loop->addObserver({NSDefaultRunLoopMode}, [&] {
        // std::exchange clears observe, so the observer adds its block only on the first pass
        // after observe is set.
        if (std::exchange(observe, false)) loop->performBlock({NSDefaultRunLoopMode}, [&] { log += "o"; });
    });
    uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), 8);
    const auto started = std::chrono::steady_clock::now();
    auto later = [] { return NSDate::dateWithTimeIntervalSinceNow(60); };
    // A 60 s limit on each pass means a pass that waited would be caught by the elapsed-time check
    // below.
    loop->runModeBeforeDate(NSDefaultRunLoopMode, later());  // serves the source
    observe = true;
    loop->runModeBeforeDate(NSDefaultRunLoopMode, later());  // its block; the observer adds one
    loop->runModeBeforeDate(NSDefaultRunLoopMode, later());  // the observer's block
    // "s" came from the source's block and "o" from the observer's, each run in the pass after it
    // was added.
    EXPECT_EQ(log, "so");
    // No pass waited for its date.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    loop->removeSource(source);
    loop->removeSource(observer);
    ::close(fd);
}
