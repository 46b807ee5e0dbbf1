// Threads: identity, performs across threads, retention while running, and a
// worker's own run loop.
#include <thread>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "RunLoopTestSupport.h"

namespace {

// Records calls made through its registered actions, so tests can see the argument and which
// thread ran each call; started and proceed let a test hold a thread body in place.
class ThreadTarget : public NSObject {
    NS_OBJECT(ThreadTarget, NSObject)
protected:
    ThreadTarget() = default;

public:
    static void describeClass(NSClassMembers<ThreadTarget>& m)
    {
        // Both actions are registered by selector, so perform calls and thread targets reach them
        // by name.
        m.action("record:", &ThreadTarget::record);
        m.action("work:", &ThreadTarget::work);
    }
    // Notes the argument and where it ran.
    void record(const Ref<NSString>& text)
    {
        log.add((text ? text->UTF8String() : "nil") + (NSThread::isMainThread() ? " on main" : " on worker"));
        // thread keeps the last thread a call ran on, for comparison with a worker.
        thread = NSThread::currentThread();
    }
    // A thread body that holds on until released.
    void work(const Ref<NSString>& text)
    {
        // started tells the test the body is running; the body then blocks until the test sets
        // proceed.
        started.set();
        proceed.waitFor();
        record(text);
    }
    EventLog log;
    Ref<NSThread> thread;
    Flag started;
    Flag proceed;
};
NS_CLASS_DEFINE(ThreadTarget)

Ref<NSString> text(const char* s) { return NSString::stringWithUTF8String(s); }

}

TEST(Thread, MainThreadIsTheTestThread)
{
    EXPECT_TRUE(NSThread::isMainThread());
    EXPECT_EQ(NSThread::currentThread(), NSThread::mainThread());
    EXPECT_TRUE(NSThread::mainThread()->isMain());
    EXPECT_EQ(NSRunLoop::currentRunLoop(), NSRunLoop::mainRunLoop());

    bool workerIsMain = true;
    Ref<NSThread> workerThread;
    Ref<NSRunLoop> workerLoop;
    // A plain std::thread, not an NSThread, still gets its own current thread and run loop when
    // asked.
    std::thread worker([&] {
        workerIsMain = NSThread::isMainThread();
        workerThread = NSThread::currentThread();
        workerLoop = NSRunLoop::currentRunLoop();
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_NE(workerThread, NSThread::mainThread());
    EXPECT_FALSE(workerThread->isMain());
    EXPECT_NE(workerLoop, NSRunLoop::mainRunLoop());
    // The thread's run loop went when the thread ended.
    EXPECT_TRUE(workerThread->isFinished());
    // The test's workerLoop is then the only reference left, so the count is one.
    EXPECT_EQ(workerLoop->retainCount(), 1u);
}

TEST(Thread, PerformOnMainThreadFromAWorkerWaitsUntilDone)
{
    auto target = NSObject::make<ThreadTarget>();
    auto loop = NSRunLoop::mainRunLoop();
    Flag workerDone;
    std::vector<std::string> seenByWorker;
    NSThread::detachNewThreadWithBlock([&] {
        // Waiting blocks the worker until the main thread has run the call, so the log read just
        // after already holds it.
        target->performSelectorOnMainThread("record:", text("waited"), true);
        seenByWorker = target->log.lines();  // the call has run by now
        // The second call is posted without waiting, and the worker may finish before it runs.
        target->performSelectorOnMainThread("record:", text("posted"), false);
        workerDone.set();
    });
    // The worker's calls are served in a modal run too (the common modes).
    ASSERT_TRUE(runLoopUntil([&] { return workerDone.isSet() && target->log.size() == 2; }, test_support::kHangLimit,
                             NSModalPanelRunLoopMode))
        << loop->describePending();
    EXPECT_EQ(seenByWorker, std::vector<std::string>{"waited on main"});
    EXPECT_EQ(target->log.lines(), (std::vector<std::string>{"waited on main", "posted on main"}));
}

TEST(Thread, WaitingForACallOnTheCurrentThreadRunsItAtOnce)
{
    auto target = NSObject::make<ThreadTarget>();
    // Waiting on a call aimed at the calling thread runs it before returning, with no loop pass
    // needed.
    target->performSelectorOnMainThread("record:", text("now"), true);
    EXPECT_EQ(target->log.lines(), std::vector<std::string>{"now on main"});

    // Without waiting it runs in a coming pass.
    target->performSelectorOnThread("record:", NSThread::currentThread(), text("later"), false);
    EXPECT_EQ(target->log.size(), 1u);
    // runUntilIdle drains the queued call.
    NSRunLoop::currentRunLoop()->runUntilIdle();
    EXPECT_EQ(target->log.lines(), (std::vector<std::string>{"now on main", "later on main"}));
}

TEST(Thread, ThreadRetainsTargetAndArgumentWhileItRuns)
{
    Weak<ThreadTarget> weakTarget;
    Weak<NSString> weakArgument;
    Ref<NSThread> thread;
    {
        auto target = NSObject::make<ThreadTarget>();
        auto argument = text("body");
        // Only weak references remain once this block ends, so anything keeping target and
        // argument alive afterwards is the thread.
        weakTarget = target;
        weakArgument = argument;
        thread = NSObject::alloc<NSThread>();
        thread->initWithTarget(target, "work:", argument);
        EXPECT_FALSE(thread->isExecuting());
        thread->start();
        // Waiting for started ensures the body is inside work before the strong references go
        // away.
        ASSERT_TRUE(target->started.waitFor());
    }
    EXPECT_TRUE(thread->isExecuting());
    EXPECT_FALSE(thread->isFinished());
    EXPECT_TRUE(weakTarget.get());
    EXPECT_TRUE(weakArgument.get());
    // A thread that has started cannot be started again.
    EXPECT_THROW(thread->start(), NSException);

    // work never checks cancellation, so the body goes on once proceed is set.
    thread->cancel();
    EXPECT_TRUE(thread->isCancelled());
    weakTarget.get()->proceed.set();
    ASSERT_TRUE(runLoopUntil([&] { return thread->isFinished(); }, test_support::kHangLimit));
    EXPECT_FALSE(thread->isExecuting());
    // After the body ends, the thread lets go of target and argument, and the weak references
    // clear.
    EXPECT_FALSE(weakTarget.get());
    EXPECT_FALSE(weakArgument.get());
}

TEST(Thread, PerformOnAWorkerIsServedByItsRunLoop)
{
    auto target = NSObject::make<ThreadTarget>();
    Flag ready;
    auto worker = NSObject::alloc<NSThread>();
    // self is a second reference, captured by value in the block so the body can read its own
    // thread's cancelled flag; the outer copy is cleared below.
    Ref<NSThread> self = worker;
    worker->initWithBlock([&ready, self] {
        // A distant timer keeps the default mode busy so the loop waits for work.
        auto keepAlive = NSTimer::scheduledTimerWithTimeInterval(1e6, false, [](const Ref<NSTimer>&) {});
        ready.set();
        // Each runModeBeforeDate serves pending performs, and then the cancelled flag is checked
        // again.
        while (!self->isCancelled())
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantFuture());
        keepAlive->invalidate();
    });
    self = nullptr;
    worker->start();
    ASSERT_TRUE(ready.waitFor());

    // Waiting makes the test block until the worker's run loop has run the call.
    target->performSelectorOnThread("record:", worker, text("served"), true);
    EXPECT_EQ(target->log.lines(), std::vector<std::string>{"served on worker"});
    EXPECT_EQ(target->thread, worker);

    worker->cancel();
    // stop makes the waiting runModeBeforeDate return, so the loop sees the cancel set just
    // before.
    worker->runLoop()->stop();
    ASSERT_TRUE(runLoopUntil([&] { return worker->isFinished(); }, test_support::kHangLimit));
}

TEST(Thread, PerformInBackgroundRunsOnANewThread)
{
    auto target = NSObject::make<ThreadTarget>();
    target->performSelectorInBackground("record:", text("background"));
    // The call runs on a new thread, so the main loop runs until the log has an entry.
    ASSERT_TRUE(runLoopUntil([&] { return target->log.size() == 1; }, test_support::kHangLimit));
    EXPECT_EQ(target->log.lines(), std::vector<std::string>{"background on worker"});
}
