#include "Foundation/NSOperationQueue.h"

#include <algorithm>
#include <exception>

#include "Foundation/DispatchQueue.h"
#include "Foundation/NSBlockOperation.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

NS_CLASS_DEFINE(NSOperationQueue)

namespace {
// The operation queues whose operations are running on this thread.
thread_local std::vector<NSOperationQueue*> t_queues;

const Ref<NSString>& operationCountKey()
{
    static const Ref<NSString> key = "operationCount"_ns;
    return key;
}
}

void NSOperationQueue::describeClass(NSClassMembers<NSOperationQueue>& m)
{
    m.property("operationCount", &NSOperationQueue::operationCount);
}

Ref<NSOperationQueue> NSOperationQueue::mainQueue()
{
    static NSOperationQueue* queue = [] {
        auto q = make<NSOperationQueue>();
        q->m_isMain = true;
        q->m_maxConcurrent = 1;
        return q.leak();
    }();
    return queue;
}

Ref<NSOperationQueue> NSOperationQueue::currentQueue()
{
    if (!t_queues.empty()) return t_queues.back();
    return NSThread::isMainThread() ? mainQueue() : nullptr;
}

void NSOperationQueue::claim(const std::vector<Ref<NSOperation>>& operations)
{
    for (size_t i = 0; i < operations.size(); ++i) {
        NSOperation& operation = *operations[i];
        bool taken;
        {
            std::lock_guard opGuard(operation.m_lock);
            taken = operation.m_enqueued || operation.m_started;
            if (!taken) operation.m_enqueued = true;
        }
        if (!taken) continue;
        // The ones marked here go back as they were (an operation given twice
        // was marked by its first place).
        for (size_t j = 0; j < i; ++j) {
            std::lock_guard opGuard(operations[j]->m_lock);
            operations[j]->m_enqueued = false;
        }
        NSException::raise(
            NSInvalidArgumentException,
            "-[NSOperationQueue addOperation:]: operation is already enqueued on a queue, running or finished");
    }
}

void NSOperationQueue::addOperation(const Ref<NSOperation>& operation)
{
    if (operation) addOperations({operation}, false);
}

void NSOperationQueue::addOperations(const std::vector<Ref<NSOperation>>& operations, bool waitUntilFinished)
{
    std::vector<Ref<NSOperation>> batch;
    batch.reserve(operations.size());
    for (const auto& op : operations)
        if (op) batch.push_back(op);
    if (batch.empty()) return;
    claim(batch);
    // Observers hear of the change on the thread that made it, outside the lock.
    willChangeValueForKey(operationCountKey());
    {
        std::lock_guard guard(m_lock);
        m_waiting.insert(m_waiting.end(), batch.begin(), batch.end());
    }
    didChangeValueForKey(operationCountKey());
    startWaiting();
    if (!waitUntilFinished) return;
    if (m_isMain && NSThread::isMainThread()) {
        // The main queue's operations run on this very thread.
        auto loop = NSRunLoop::mainRunLoop();
        NSRunLoopMode mode = loop->currentMode();
        if (mode.empty()) mode = NSDefaultRunLoopMode;
        const auto pending = [&] {
            return std::any_of(batch.begin(), batch.end(), [](const auto& op) { return !op->isFinished(); });
        };
        while (pending()) loop->runModeBeforeDate(mode, NSDate::distantFuture());
        return;
    }
    for (const auto& op : batch) op->waitUntilFinished();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)));
}

NSInteger NSOperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard guard(m_lock);
    return m_maxConcurrent;
}

void NSOperationQueue::setMaxConcurrentOperationCount(NSInteger count)
{
    if (m_isMain) return;  // the main queue stays serial
    {
        std::lock_guard guard(m_lock);
        m_maxConcurrent = count < 0 ? NSOperationQueueDefaultMaxConcurrentOperationCount : count;
    }
    startWaiting();
}

NSUInteger NSOperationQueue::operationCount() const
{
    std::lock_guard guard(m_lock);
    return m_waiting.size() + m_running.size();
}

void NSOperationQueue::cancelAllOperations()
{
    std::lock_guard guard(m_lock);
    for (const auto& op : m_waiting) op->cancel();
    for (const auto& op : m_running) op->cancel();
}

void NSOperationQueue::startWaiting(Ref<NSOperation>* runHere)
{
    std::vector<Ref<NSOperation>> starting;
    {
        std::lock_guard guard(m_lock);
        while (!m_waiting.empty() &&
               (m_maxConcurrent < 0 || static_cast<NSInteger>(m_running.size()) < m_maxConcurrent)) {
            m_running.push_back(m_waiting.front());
            starting.push_back(m_waiting.front());
            m_waiting.pop_front();
        }
    }
    auto first = starting.begin();
    if (runHere && first != starting.end()) *runHere = *first++;
    Ref<NSOperationQueue> self(this);
    auto queue = m_isMain ? DispatchQueue::main() : DispatchQueue::global();
    for (; first != starting.end(); ++first) queue->async([self, op = *first] { self->run(op); });
}

void NSOperationQueue::run(const Ref<NSOperation>& first)
{
    struct Done {
        NSOperationQueue& queue;
        const Ref<NSOperation>& operation;
        Ref<NSOperation>& next;
        ~Done()
        {
            t_queues.pop_back();
            // On the thread that ran the operation. An observer that raises
            // here must not take the queue's bookkeeping down with it.
            try {
                queue.willChangeValueForKey(operationCountKey());
            } catch (const std::exception& e) {
                NSLog("NSOperationQueue: an operationCount observer raised: %s", e.what());
            }
            {
                std::lock_guard guard(queue.m_lock);
                std::erase(queue.m_running, operation);
            }
            try {
                queue.didChangeValueForKey(operationCountKey());
            } catch (const std::exception& e) {
                NSLog("NSOperationQueue: an operationCount observer raised: %s", e.what());
            }
            queue.m_countChanged.notify_all();
            // A worker goes on with the next operation itself rather than
            // waking another thread for it; an operation that raised ends
            // this thread's run, so the rest are handed on.
            const bool unwinding = std::uncaught_exceptions() > 0;
            queue.startWaiting(queue.m_isMain || unwinding ? nullptr : &next);
        }
    };
    for (Ref<NSOperation> operation = first; operation;) {
        Ref<NSOperation> next;
        {
            t_queues.push_back(this);
            Done done{*this, operation, next};
            operation->start();
        }
        operation = std::move(next);
    }
}

void NSOperationQueue::waitUntilAllOperationsAreFinished()
{
    if (m_isMain && NSThread::isMainThread()) {
        // The main queue's operations run on this very thread.
        auto loop = NSRunLoop::mainRunLoop();
        NSRunLoopMode mode = loop->currentMode();
        if (mode.empty()) mode = NSDefaultRunLoopMode;
        while (operationCount() > 0) loop->runModeBeforeDate(mode, NSDate::distantFuture());
        return;
    }
    std::unique_lock lock(m_lock);
    m_countChanged.wait(lock, [&] { return m_waiting.empty() && m_running.empty(); });
}
