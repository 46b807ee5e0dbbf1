// Dispatch queues, operation queues and locks.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "Foundation/DispatchQueue.h"
#include "Foundation/NSBlockOperation.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSLock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRecursiveLock.h"
#include "Foundation/NSThread.h"
#include "Foundation/OSSpinLock.h"
#include "RunLoopTestSupport.h"
#include "WaitUntil.h"

namespace {

// Counts how many blocks run at once.
struct Overlap {
    // Number of blocks currently between enter and leave.
    std::atomic<int> inside{0};
    // Highest value inside has reached; on a serial queue it stays 1, and two blocks that overlap
    // push it to 2.
    std::atomic<int> most{0};
    void enter()
    {
        int now = ++inside;
        int seen = most.load();
        // A failed compare_exchange_weak reloads seen, so the loop ends once most already holds a
        // value at least now or the swap succeeds. The weak form can fail spuriously, which is why
        // it loops.
        while (now > seen && !most.compare_exchange_weak(seen, now)) { }
    }
    void leave() { --inside; }
};

// Records operationCount notices as "count@thread" from any thread.
class CountObserver : public NSObject {
    NS_OBJECT(CountObserver, NSObject)
protected:
    CountObserver() = default;

public:
    // The new count comes from the change dictionary under NSKeyValueChangeNewKey. If that entry
    // is missing or not an NSNumber, the notice is logged as -1. The suffix tells whether the
    // notice was delivered on the thread that built this observer.
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>& change,
                                                     void*) override
    {
        auto count = dynamic_ref_cast<NSNumber>(change->objectForKey(NSKeyValueChangeNewKey));
        bool onTestThread = std::this_thread::get_id() == testThread;
        log.add(std::to_string(count ? count->integerValue() : -1) + (onTestThread ? "@test" : "@worker"));
    }
    // Captured at construction, so "@test" means the observer's creating thread; it has to be made
    // on the test thread.
    std::thread::id testThread = std::this_thread::get_id();
    // Notices can arrive on worker threads, so they go into an EventLog instead of a plain vector.
    EventLog log;
};
NS_CLASS_DEFINE(CountObserver)

}

TEST(DispatchQueue, SerialQueueRunsBlocksInOrderOneAtATime)
{
    auto queue = DispatchQueue::create("serial");
    std::vector<int> order;
    Overlap overlap;
    // Each block captures i by value. The order vector has no lock, so these writes rely on the
    // queue running blocks one at a time.
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            overlap.enter();
            order.push_back(i);
            // Yielding widens the window in which a second block could enter if the queue ran
            // blocks together, which would lift overlap.most above 1.
            std::this_thread::yield();
            overlap.leave();
        });
    }
    // A synchronous block runs after every block before it.
    bool onCallingThread = false;
    // sync returns only after all 200 earlier blocks, so order is complete when it is read below.
    // isMainThread being true shows the block ran on the calling (main) thread.
    queue->sync([&] { onCallingThread = NSThread::isMainThread(); });
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlap.most.load(), 1);
    EXPECT_TRUE(onCallingThread);
}

TEST(DispatchQueue, CurrentQueueAndReentrantSync)
{
    auto queue = DispatchQueue::create("serial");
    // On the test's own thread, current() reports the main queue.
    EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main());
    EXPECT_TRUE(DispatchQueue::currentIsMain());

    Ref<DispatchQueue> seen;
    bool seenIsMain = true;
    bool raised = false;
    std::string exceptionText;
    queue->sync([&] {
        seen = DispatchQueue::current();
        seenIsMain = DispatchQueue::currentIsMain();
        // Waiting on the queue one is running on would never return.
        try {
            // A nested sync on the queue that is running this block raises NSException. It is
            // caught here, so the outer sync still returns normally.
            queue->sync([] {});
        } catch (const NSException&) {
            raised = true;
        }
    });
    // Inside the block, current() reported the serial queue and not the main one.
    EXPECT_EQ(seen, queue);
    EXPECT_FALSE(seenIsMain);
    EXPECT_TRUE(raised);

    // An exception in a synchronous block reaches the caller.
    EXPECT_THROW(queue->sync([] { NSException::raise(NSGenericException, "inside"); }), NSException);
    // Sync on the main queue from the main thread runs at once.
    bool ran = false;
    // The block runs inline, so ran is already set when sync returns.
    DispatchQueue::main()->sync([&] { ran = DispatchQueue::currentIsMain(); });
    EXPECT_TRUE(ran);
}

TEST(DispatchQueue, ConcurrentQueueRunsBlocksTogether)
{
    // Two blocks that each wait for the other finish only if they run at once.
    Flag first;
    Flag second;
    std::atomic<int> met{0};
    // Each block waits for the other's flag. If the global queue ran them one after the other, the
    // first waitFor would return false and met would stay below 2.
    auto queue = DispatchQueue::global();
    queue->async([&] {
        first.set();
        if (second.waitFor()) ++met;
    });
    queue->async([&] {
        second.set();
        if (first.waitFor()) ++met;
    });
    auto loop = NSRunLoop::currentRunLoop();
    // Pumps the main run loop until both blocks have met or kHangLimit passes.
    EXPECT_TRUE(runLoopUntil([&] { return met.load() == 2; }, test_support::kHangLimit));
    EXPECT_FALSE(DispatchQueue::global()->isSerial());
}

// A worker's synchronous dispatch to the main queue completes while the main
// thread runs a modal or tracking loop.
TEST(DispatchQueue, MainQueueIsDrainedInEveryMode)
{
    auto loop = NSRunLoop::mainRunLoop();
    // "custom" is an arbitrary mode name, so the main queue must also be served in modes it was
    // never told about.
    for (const char* mode : {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode, "custom"}) {
        SCOPED_TRACE(mode);
        std::atomic<bool> ranOnMain{false};
        std::atomic<bool> workerDone{false};
        // The worker blocks in sync until the main thread's loop, running in mode, serves the main
        // queue. Without that, workerDone never becomes true.
        DispatchQueue::global()->async([&] {
            DispatchQueue::main()->sync(
                [&] { ranOnMain = NSThread::isMainThread() && DispatchQueue::currentIsMain(); });
            workerDone = true;
        });
        // On failure, describePending shows what the loop still had waiting.
        ASSERT_TRUE(runLoopUntil([&] { return workerDone.load(); }, test_support::kHangLimit, mode))
            << loop->describePending();
        EXPECT_TRUE(ranOnMain.load());
    }
    // Asynchronous blocks run in order in the next pass.
    std::vector<int> order;
    // async on the main queue from the main thread does not run inline, so order stays empty until
    // the loop turns.
    for (int i = 0; i < 3; ++i) DispatchQueue::main()->async([&, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    // One idle run in modal mode drains all three blocks in the order they were queued.
    loop->runUntilIdle(NSModalPanelRunLoopMode);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(OperationQueue, CancelAllLetsTheRunningOneFinishAndQueuedOnesFinishWithoutRunning)
{
    auto queue = NSObject::make<NSOperationQueue>();
    // A limit of 1 makes the queue serial, so second and third wait behind running.
    queue->setMaxConcurrentOperationCount(1);
    Flag started;
    Flag proceed;
    EventLog log;

    auto running = NSBlockOperation::blockOperationWithBlock([&] {
        started.set();
        // Holds the first operation in its executing state until after cancelAllOperations.
        proceed.waitFor();
        log.add("first ran");
    });
    Ref<NSOperation> runningRef = running;
    std::vector<Ref<NSOperation>> queued;
    for (const char* name : {"second", "third"}) {
        auto op = NSBlockOperation::blockOperationWithBlock([&log, name] { log.add(std::string(name) + " ran"); });
        op->setCompletionBlock([&log, name] { log.add(std::string(name) + " completed"); });
        queued.push_back(op);
    }
    running->setCompletionBlock([&log] { log.add("first completed"); });

    queue->addOperation(running);
    for (auto& op : queued) queue->addOperation(op);
    // Counting only after the first operation has started makes the count deterministic.
    ASSERT_TRUE(started.waitFor());
    // The executing operation still counts, so the total is 1 running plus 2 queued.
    EXPECT_EQ(queue->operationCount(), 3u);
    EXPECT_TRUE(running->isExecuting());
    // Adding an operation that is already in a queue raises.
    EXPECT_THROW(queue->addOperation(running), NSException);

    // Cancelling flags the running operation but does not interrupt it; its block still runs to
    // the end once proceed is set.
    queue->cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    proceed.set();
    // The cancelled queued operations finish without running their blocks, yet their completion
    // blocks still run. That is why the log has "second completed" but no "second ran".
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"first ran", "first completed", "second completed", "third completed"}));
    for (auto& op : queued) {
        EXPECT_TRUE(op->isCancelled());
        EXPECT_TRUE(op->isFinished());
        EXPECT_FALSE(op->isExecuting());
    }
    EXPECT_TRUE(running->isFinished());
}

TEST(OperationQueue, SerialQueueKeepsOrderAndMainQueueRunsOnTheMainRunLoop)
{
    auto queue = NSObject::make<NSOperationQueue>();
    // Serial again, so order must match submission and overlap must never exceed 1.
    queue->setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    Overlap overlap;
    Ref<NSOperationQueue> current;
    for (int i = 0; i < 50; ++i) {
        queue->addOperationWithBlock([&, i] {
            overlap.enter();
            order.push_back(i);
            // Inside an operation, currentQueue() is the queue running it.
            if (i == 0) current = NSOperationQueue::currentQueue();
            overlap.leave();
        });
    }
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlap.most.load(), 1);
    EXPECT_EQ(current, queue);

    bool onMain = false;
    auto op = NSBlockOperation::blockOperationWithBlock([&] {
        onMain = NSThread::isMainThread() && NSOperationQueue::currentQueue() == NSOperationQueue::mainQueue();
    });
    // Adding from the main thread does not run the operation at once; it waits for the main run
    // loop.
    NSOperationQueue::mainQueue()->addOperation(op);
    EXPECT_FALSE(op->isFinished());
    // The main operation queue is served in event-tracking mode as well, not only in the default
    // mode.
    NSRunLoop::mainRunLoop()->runUntilIdle(NSEventTrackingRunLoopMode);
    EXPECT_TRUE(op->isFinished());
    EXPECT_TRUE(onMain);
    // Finished operations leave the main queue, so its count is back to 0.
    EXPECT_EQ(NSOperationQueue::mainQueue()->operationCount(), 0u);
}

TEST(Locks, SpinLockExcludesAndSaysWhetherItIsHeld)
{
    OSSpinLock lock;
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.tryLock());
    EXPECT_TRUE(lock.isLocked());
    // A second tryLock fails even on the thread that holds the lock, so the spin lock is not
    // reentrant.
    EXPECT_FALSE(lock.tryLock());
    lock.unlock();
    EXPECT_FALSE(lock.isLocked());

    long counter = 0;
    std::vector<std::thread> threads;
    // 4 threads times 20000 increments gives 80000. counter is a plain long, so any lapse in
    // exclusion would show up as a lower total.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.lock();
                ++counter;
                lock.unlock();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_FALSE(lock.isLocked());
}

TEST(Locks, RecursiveLockIsReentrantAndPlainLockIsNot)
{
    auto recursive = NSObject::make<NSRecursiveLock>();
    recursive->lock();
    // The owning thread can take the recursive lock again, which makes it held twice.
    EXPECT_TRUE(recursive->tryLock());
    bool otherThreadGotIt = true;
    // A different thread's tryLock fails while the lock is held.
    std::thread([&] { otherThreadGotIt = recursive->tryLock(); }).join();
    EXPECT_FALSE(otherThreadGotIt);
    // Two unlocks match the two acquisitions; after only one, the other thread would still fail.
    recursive->unlock();
    recursive->unlock();
    std::thread([&] {
        otherThreadGotIt = recursive->tryLock();
        // The thread that acquired the lock must also release it.
        if (otherThreadGotIt) recursive->unlock();
    }).join();
    EXPECT_TRUE(otherThreadGotIt);

    auto lock = NSObject::make<NSLock>();
    lock->lock();
    // While the test thread holds the plain NSLock, another thread's tryLock fails.
    std::thread([&] { otherThreadGotIt = lock->tryLock(); }).join();
    EXPECT_FALSE(otherThreadGotIt);
    lock->unlock();
    EXPECT_TRUE(lock->tryLock());
    lock->unlock();
}

TEST(OperationQueue, OperationCountIsObservedOnTheThreadThatChangedIt)
{
    auto queue = NSObject::make<NSOperationQueue>();
    auto observer = NSObject::make<CountObserver>();
    // NSKeyValueObservingOptionNew puts the new count into each change dictionary that the
    // observer reads.
    queue->addObserver(observer, "operationCount"_ns, NSKeyValueObservingOptionNew, nullptr);
    Flag release;
    // Adding the operation raises the count to 1 on the test thread. That notice is already in the
    // log on the next line, so it was delivered synchronously.
    queue->addOperationWithBlock([&] { release.waitFor(); });
    EXPECT_EQ(observer->log.lines(), std::vector<std::string>{"1@test"});
    release.set();
    // The operation finishes on a worker, which drops the count to 0 and sends that notice from
    // the worker.
    queue->waitUntilAllOperationsAreFinished();
    // Polls until the second notice appears or kHangLimit runs out.
    test_support::waitUntil([&] { return observer->log.size() >= 2; }, test_support::kHangLimit);
    EXPECT_EQ(observer->log.lines(), (std::vector<std::string>{"1@test", "0@worker"}));
    queue->removeObserver(observer, "operationCount"_ns);
}

TEST(OperationQueue, ABatchGoesInWholeInOrderAndCanBeWaitedFor)
{
    struct Case {
        const char* name;
        // With -1 the queue has no limit, so the batch can run concurrently.
        NSInteger maxConcurrent;  // -1: no limit
        bool held;                // behind an operation that runs until the test lets go
        bool cancelled;           // cancelled while held
        bool wait;                // waitUntilFinished
    };
    for (const Case& c :
         {Case{"serial, held", 1, true, false, false}, Case{"serial, held and cancelled", 1, true, true, false},
          Case{"serial, waited for", 1, false, false, true}, Case{"concurrent, waited for", -1, false, false, true}}) {
        SCOPED_TRACE(c.name);
        auto queue = NSObject::make<NSOperationQueue>();
        queue->setMaxConcurrentOperationCount(c.maxConcurrent);
        auto observer = NSObject::make<CountObserver>();
        queue->addObserver(observer, "operationCount"_ns, NSKeyValueObservingOptionNew, nullptr);
        Flag release;
        // When maxConcurrent is 1, this operation takes the only slot, so nothing in the batch can
        // start until release is set.
        if (c.held) queue->addOperationWithBlock([&] { release.waitFor(); });
        EventLog log;
        std::vector<Ref<NSOperation>> batch;
        for (int i = 0; i < 20; ++i)
            batch.push_back(NSBlockOperation::blockOperationWithBlock([&log, i] { log.add(std::to_string(i)); }));
        // With wait set to true, addOperations returns only after every operation in the batch has
        // finished.
        queue->addOperations(batch, c.wait);
        if (c.wait) {
            for (const auto& op : batch) EXPECT_TRUE(op->isFinished());
        }
        if (c.held) {
            // One notice for the whole batch, and all of it waits.
            auto notices = observer->log.lines();
            // Keeps only the first two notices; later ones come from workers as operations finish.
            // The jump from 1 to 21 shows that all 20 operations were added in one step with a
            // single notice.
            notices.resize(2);
            EXPECT_EQ(notices, (std::vector<std::string>{"1@test", "21@test"}));
            EXPECT_EQ(queue->operationCount(), 21u);
            // Cancels the held operation and all 20 batched ones before any of the batch can
            // start.
            if (c.cancelled) queue->cancelAllOperations();
            release.set();
        }
        queue->waitUntilAllOperationsAreFinished();
        queue->removeObserver(observer, "operationCount"_ns);

        auto lines = log.lines();
        if (c.cancelled) {
            EXPECT_TRUE(lines.empty());
            for (const auto& op : batch) EXPECT_TRUE(op->isCancelled() && op->isFinished());
            continue;
        }
        ASSERT_EQ(lines.size(), 20u);
        // Without a limit the finish order is not fixed, so the lines are sorted numerically
        // before the check. A text sort would put "10" before "2".
        if (c.maxConcurrent != 1)
            std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); });
        for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[size_t(i)], std::to_string(i));
    }
}

TEST(OperationQueue, ASerialBatchRunsOnOneWorkerAndGoesOnPastOneThatRaises)
{
    // -1 means no operation raises; 3 makes the fourth operation raise.
    for (int raising : {-1, 3}) {
        SCOPED_TRACE(raising);
        auto queue = NSObject::make<NSOperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        // Guards order and threads, because the operations run on worker threads.
        std::mutex lock;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        std::vector<Ref<NSOperation>> batch;
        for (int i = 0; i < 10; ++i)
            batch.push_back(NSBlockOperation::blockOperationWithBlock([&, i] {
                {
                    std::lock_guard hold(lock);
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                }
                // The queue goes on after this exception: order below still lists operations 4
                // through 9.
                if (i == raising) NSException::raise(NSGenericException, "raised by the operation");
            }));
        queue->addOperations(batch, true);
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(queue->operationCount(), 0u);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Each operation's worker goes on with the next one itself, up to the
        // one that raised.
        const size_t sameUpTo = raising < 0 ? 10 : size_t(raising) + 1;
        for (size_t i = 1; i < sameUpTo; ++i) EXPECT_EQ(threads[i], threads[0]) << i;
    }
}

TEST(OperationQueue, ABatchWithAnOperationTakenAlreadyAddsNone)
{
    auto other = NSObject::make<NSOperationQueue>();
    // Each call builds a new no-op block operation, typed as a plain NSOperation reference.
    const auto fresh = [] { return Ref<NSOperation>(NSBlockOperation::blockOperationWithBlock([] {})); };
    auto queued = fresh(), started = fresh(), twice = fresh();
    Flag release;
    other->setMaxConcurrentOperationCount(1);
    // The held operation occupies other's only slot, so queued stays pending inside other for the
    // whole loop.
    other->addOperationWithBlock([&] { release.waitFor(); });
    other->addOperation(queued);
    // Started directly, outside any queue.
    started->start();
    const struct {
        const char* name;
        Ref<NSOperation> bad;
        bool givenTwice;
    } cases[] = {{"in another queue", queued, false}, {"started", started, false}, {"given twice", twice, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = NSObject::make<NSOperationQueue>();
        auto good = fresh();
        std::vector<Ref<NSOperation>> batch{good, c.bad};
        if (c.givenTwice) batch.push_back(c.bad);
        // One unacceptable operation makes addOperations raise and add nothing at all, so the
        // count stays 0.
        EXPECT_THROW(queue->addOperations(batch, false), NSException);
        EXPECT_EQ(queue->operationCount(), 0u);
        // The good one is free to go elsewhere.
        queue->addOperations({good}, true);
        EXPECT_TRUE(good->isFinished());
    }
    // The one given twice was let go as well.
    other->addOperations({twice}, false);
    release.set();
    other->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(queued->isFinished() && twice->isFinished());

    // The main queue's batch, waited for on the main thread, runs there.
    bool onMain = false;
    // A waited-for batch on the main queue, added from the main thread, runs on that thread and
    // returns instead of blocking.
    NSOperationQueue::mainQueue()->addOperations(
        {NSBlockOperation::blockOperationWithBlock([&] { onMain = NSThread::isMainThread(); })}, true);
    EXPECT_TRUE(onMain);
}
