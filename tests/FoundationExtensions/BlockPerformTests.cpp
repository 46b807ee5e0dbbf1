// Blocks run after a delay (and cancelled by their handle), on the main
// thread, on a thread with its own run loop, on a new thread and on queues.
#include <gtest/gtest.h>

#include "Foundation/DispatchQueue.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "RunLoopTestSupport.h"

namespace {

// Tests running a block with a target object: after a delay (cancellable by the handle it
// returns), on a thread with its own run loop, on the main thread, on a new thread and on dispatch
// queues. The delay tests use a virtual clock that the test advances in a chosen run-loop mode.
// recorder builds blocks that log their name and elapsed time and check which receiver they got.
// RunLoopThread starts a thread that keeps its run loop running until the thread is cancelled.
class BlockTarget : public NSObject {
    NS_OBJECT(BlockTarget, NSObject)
protected:
    BlockTarget() = default;

public:
};
NS_CLASS_DEFINE(BlockTarget)

// A block that records its name and the time it ran, and checks that it was
// handed the target.
ZAKTargetBlockFunction recorder(EventLog& log, const std::string& name, const Id& target, NSTimeInterval start)
{
    // Only the raw pointer is kept, so the block holds no reference to the target. One test
    // depends on the target being freed. The log is captured by reference and must outlive the
    // block.
    const NSObject* expected = target.get();
    return [&log, name, expected, start](const Id& receiver) {
        // at() records the name together with the time elapsed since start.
        log.add(receiver.get() == expected ? at(name, Clock::now() - start) : name + " got another receiver");
    };
}

using DelayedBlockTest = VirtualClockTest;

// A thread that serves its run loop until it is cancelled.
class RunLoopThread {
public:
    // Returns only after the new thread has scheduled its timer and is about to enter its run
    // loop.
    RunLoopThread()
    {
        Flag ready;
        m_thread = NSObject::alloc<NSThread>();
        // The block needs its own reference to the thread so it can ask whether it was cancelled.
        // Clearing the local copy later leaves the block's captured copy in place.
        Ref<NSThread> self = m_thread;
        m_thread->initWithBlock([&ready, self] {
            // A distant timer keeps the default mode busy so the loop waits for work.
            auto keepAlive = NSTimer::scheduledTimerWithTimeInterval(1e6, false, [](const Ref<NSTimer>&) {});
            ready.set();
            // The cancel flag is checked each time the run loop returns.
            while (!self->isCancelled())
                NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantFuture());
            // Invalidating the timer removes the last source from the thread's run loop before the
            // thread exits.
            keepAlive->invalidate();
        });
        self = nullptr;
        m_thread->start();
        EXPECT_TRUE(ready.waitFor());
    }
    ~RunLoopThread()
    {
        // The thread is cancelled before its loop is stopped, so the loop check sees the cancel
        // flag as soon as the run returns. The calling thread then waits, up to kHangLimit, for
        // the thread to finish.
        m_thread->cancel();
        m_thread->runLoop()->stop();
        EXPECT_TRUE(runLoopUntil([&] { return m_thread->isFinished(); }, test_support::kHangLimit));
    }
    const Ref<NSThread>& thread() const { return m_thread; }

private:
    Ref<NSThread> m_thread;
};

}

TEST_F(DelayedBlockTest, RunsAfterTheDelayUnlessCancelledByItsHandle)
{
    auto target = NSObject::make<BlockTarget>();
    EventLog log;
    Ref<ZAKTargetBlock> cancelled =
        NSObjectFoundationExt::performBlockAfterDelay(target, recorder(log, "cancelled", target, kStart), 0.5);
    Ref<ZAKTargetBlock> kept =
        NSObjectFoundationExt::performBlockAfterDelay(target, recorder(log, "kept", target, kStart), 0.5);
    ASSERT_TRUE(cancelled);
    // Without both a target and a handle nothing is cancelled.
    NSObjectFoundationExt::cancelPreviousPerformRequestsWithTarget(nullptr, kept);
    NSObjectFoundationExt::cancelPreviousPerformRequestsWithTarget(target, nullptr);
    // A handle belongs to its own target.
    NSObjectFoundationExt::cancelPreviousPerformRequestsWithTarget(NSObject::make<BlockTarget>(), kept);
    NSObjectFoundationExt::cancelPreviousPerformRequestsWithTarget(target, cancelled);

    // At 0.4 nothing has run. After 0.2 more, only "kept" has run, logged at 0.5.
    loop->advance(0.4);
    EXPECT_EQ(log.size(), 0u);
    loop->advance(0.2);
    EXPECT_EQ(log.lines(), std::vector<std::string>{at("kept", 0.5)});
}

TEST_F(DelayedBlockTest, IsCancelledWithEveryOtherDelayedPerformOfItsTargetAndKeepsItAlive)
{
    EventLog log;
    Weak<BlockTarget> weakTarget;
    {
        auto target = NSObject::make<BlockTarget>();
        weakTarget = target;
        // The first block is scheduled only in the tracking mode. The pending blocks keep the
        // target alive after this scope ends.
        NSObjectFoundationExt::performBlockAfterDelay(target, recorder(log, "first", target, kStart), 0.5,
                                                      {NSEventTrackingRunLoopMode});
        NSObjectFoundationExt::performBlockAfterDelay(target, recorder(log, "second", target, kStart), 0.5);
    }
    ASSERT_TRUE(weakTarget.get());
    // Only default-mode time passes: the tracking-mode block waits.
    loop->advance(1.0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{at("second", 0.5)});
    // Cancelling every request for the target also removes the pending tracking-mode block and
    // releases the target.
    NSObject::cancelPreviousPerformRequestsWithTarget(weakTarget.get());
    // Advancing in tracking mode now runs nothing, and the target has been freed.
    loop->advance(1.0, NSEventTrackingRunLoopMode);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(weakTarget.get());
}

TEST(BlockPerform, RunsOnAThreadWithItsOwnRunLoop)
{
    RunLoopThread worker;
    auto target = NSObject::make<BlockTarget>();
    Ref<NSThread> ranOn;
    Id received;
    // With waiting set, the call returns only after the block has run on the worker thread.
    NSObjectFoundationExt::performBlockOnThread(
        target,
        [&](const Id& receiver) {
            ranOn = NSThread::currentThread();
            received = receiver;
        },
        worker.thread(), true);
    // Waiting returns only after the block ran there.
    EXPECT_EQ(ranOn, worker.thread());
    EXPECT_EQ(received, target);

    Flag posted;
    // Without waiting the call returns at once, and the block runs in the default mode of the
    // worker's loop.
    NSObjectFoundationExt::performBlockOnThread(target,
                                                [&](const Id&) {
                                                    if (NSThread::currentThread() == worker.thread()) posted.set();
                                                },
                                                worker.thread(), false, {NSDefaultRunLoopMode});
    EXPECT_TRUE(posted.waitFor());
}

TEST(BlockPerform, RunsOnTheMainThreadAndOnANewThread)
{
    auto target = NSObject::make<BlockTarget>();
    // Waiting on the main thread runs the block at once.
    bool ranAtOnce = false;
    NSObjectFoundationExt::performBlockOnMainThread(
        target, [&](const Id&) { ranAtOnce = NSThread::isMainThread(); }, true);
    EXPECT_TRUE(ranAtOnce);

    EventLog log;
    // The background block waits on the main thread. runLoopUntil keeps the main run loop running,
    // so that wait can finish, and the log ends up as "background" then "main".
    NSObjectFoundationExt::performBlockInBackground(target, [&](const Id& receiver) {
        if (receiver == target && !NSThread::isMainThread()) log.add("background");
        NSObjectFoundationExt::performBlockOnMainThread(
            receiver, [&](const Id&) { log.add(NSThread::isMainThread() ? "main" : "not main"); }, true);
    });
    ASSERT_TRUE(runLoopUntil([&] { return log.size() == 2; }, test_support::kHangLimit));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"background", "main"}));
}

TEST(BlockPerform, SynchronousQueueSubmissionRunsBeforeItReturns)
{
    auto queue = DispatchQueue::create("sync");
    auto target = NSObject::make<BlockTarget>();
    Id received;
    NSObjectFoundationExt::performBlockOnQueue(
        target, [&](const Id& receiver) { received = receiver; }, queue, true);
    EXPECT_EQ(received, target);
}

TEST(BlockPerform, AsynchronousQueueSubmissionKeepsTheTargetAndDrainsItsOwnPool)
{
    auto queue = DispatchQueue::create("async");
    Flag proceed;
    bool targetAlive = false;
    Weak<NSObject> weakTemporary;
    Weak<BlockTarget> weakTarget;
    {
        auto target = NSObject::make<BlockTarget>();
        weakTarget = target;
        NSObjectFoundationExt::performBlockOnQueue(
            target,
            [&](const Id& receiver) {
                // The block holds until proceed is set, so the test can see that the call returned
                // first.
                EXPECT_TRUE(proceed.waitFor());
                targetAlive = receiver && receiver == weakTarget.get();
                // Released by the block's own pool once the block returns.
                auto temporary = NSObject::make<BlockTarget>();
                // The retain and the autorelease leave one release pending in the current pool.
                // The temporary is freed only if that pool is drained when the block returns.
                temporary->retain();
                temporary->autorelease();
                weakTemporary = temporary;
            },
            queue, false);
    }
    // The call returned while the block is still waiting.
    EXPECT_FALSE(targetAlive);
    proceed.set();
    // The test relies on this empty synchronous block returning only after the earlier block has
    // finished on the queue.
    queue->sync([] {});
    EXPECT_TRUE(targetAlive);
    EXPECT_FALSE(weakTemporary.get());
    // The target was kept only while the block was queued, and it is freed once the block is done.
    EXPECT_FALSE(weakTarget.get());
}

TEST(BlockPerform, NilQueueRaisesBeforeAnythingRuns)
{
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        bool ran = false;
        try {
            // A nil queue raises NSInvalidArgumentException whether or not the call waits, and the
            // block never runs.
            NSObjectFoundationExt::performBlockOnQueue(
                NSObject::make<BlockTarget>(), [&](const Id&) { ran = true; }, nullptr, wait);
            ADD_FAILURE() << "no exception";
        } catch (const NSException& e) {
            EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
            EXPECT_EQ(e.reasonUTF8(), "aQueue is NULL (in 'performBlock:onQueue:waitUntilDone:')");
        }
        EXPECT_FALSE(ran);
    }
}
