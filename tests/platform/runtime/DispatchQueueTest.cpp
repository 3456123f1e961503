/*
 * Checks the DispatchQueue contract: a serial queue runs tasks one at a time in submission order,
 * and the global queue runs tasks at the same time. `waitUntilIdle` returns only after queued
 * tasks and their captures are destroyed, separate serial queues do not block each other, and
 * destroying a serial queue first runs its backlog. Threads coordinate through `Counter`. Its
 * 10-second wait turns a stuck or serialised queue into a failed expectation instead of a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "platform/runtime/DispatchQueue.h"

using namespace platform;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

// A count that threads raise and wait on, with a deadline so that a broken queue fails instead of hanging.
class Counter {
public:
    // Notifies under the lock: the waiter may destroy the counter as soon as it sees the new value.
    void raise() {
        std::lock_guard lock(mutex_);
        ++value_;
        changed_.notify_all();
    }

    bool waitForAtLeast(int target) {
        std::unique_lock lock(mutex_);
        // Returns false when the deadline passes before the count reaches `target`.
        return changed_.wait_for(lock, kDeadline, [&] { return value_ >= target; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

TEST(DispatchQueue, SerialQueueKeepsItsLabel) {
    DispatchQueue queue("com.example.uploads");
    EXPECT_EQ(queue.label(), "com.example.uploads");
}

TEST(DispatchQueue, SerialQueueRunsTasksOneAtATimeInOrder) {
    constexpr int kTasks = 1000;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> running = false;
    std::atomic<bool> overlapped = false;
    Counter done;
    DispatchQueue queue("serial");

    for (int task = 0; task < kTasks; ++task) {
        queue.async([&, task] {
            // `exchange` returns the previous flag. True means another task was still running when
            // this one started.
            overlapped = overlapped || running.exchange(true);
            {
                std::lock_guard lock(mutex);
                order.push_back(task);
            }
            running = false;
            done.raise();
        });
    }

    ASSERT_TRUE(done.waitForAtLeast(kTasks));
    EXPECT_FALSE(overlapped);
    std::vector<int> expected(kTasks);
    std::iota(expected.begin(), expected.end(), 0);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, expected);
}

TEST(DispatchQueue, GlobalQueueRunsTasksConcurrently) {
    Counter arrived;
    Counter finished;
    std::atomic<int> sawTheOther = 0;
    for (int task = 0; task < 2; ++task) {
        DispatchQueue::global().async([&] {
            arrived.raise();
            // Each task waits until both have arrived. If the global queue ran them one after the
            // other, the first task would time out and add 0, so the sum would be below 2.
            sawTheOther += arrived.waitForAtLeast(2);
            finished.raise();
        });
    }

    ASSERT_TRUE(finished.waitForAtLeast(2));
    EXPECT_EQ(sawTheOther, 2);
}

TEST(DispatchQueue, WaitingUntilIdleReturnsOnceEveryQueuedTaskAndWhatItHeldAreGone) {
    auto held = std::make_shared<int>(0);
    std::atomic<int> ran = 0;
    for (int task = 0; task < 20; ++task) {
        // Each task holds a copy of `held`. Once the test resets its own copy, only the queued
        // closures keep the int alive.
        DispatchQueue::global().async([&ran, held] {
            std::this_thread::yield();
            ++ran;
        });
    }
    const std::weak_ptr<int> watch = held;
    held.reset();

    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(ran, 20);
    // The weak pointer can only expire once every closure, and the `held` copy it captured, has
    // been destroyed.
    EXPECT_TRUE(watch.expired());
}

TEST(DispatchQueue, SerialQueuesDoNotWaitForEachOther) {
    Counter signal;
    Counter finished;
    std::atomic<bool> sawTheSignal = false;
    DispatchQueue waiting("waiting");
    DispatchQueue signalling("signalling");

    // If the two queues shared one thread, this task would block the signal and wait until the
    // deadline.
    waiting.async([&] {
        sawTheSignal = signal.waitForAtLeast(1);
        finished.raise();
    });
    signalling.async([&] { signal.raise(); });

    ASSERT_TRUE(finished.waitForAtLeast(1));
    EXPECT_TRUE(sawTheSignal);
}

TEST(DispatchQueue, DestroyingASerialQueueFirstRunsTheTasksStillQueued) {
    constexpr int kTasks = 1000;
    std::atomic<int> ran = 0;
    {
        DispatchQueue queue("draining");
        for (int task = 0; task < kTasks; ++task) {
            queue.async([&] { ++ran; });
        }
    }
    // The queue's destructor runs at the closing brace and must first run all 1000 tasks it still
    // holds.
    EXPECT_EQ(ran, kTasks);
}

}  // namespace
