/*
 * Checks the main run loop's task queue and timers under `MainLoopTest`. Posted tasks run in order
 * on the loop thread from any poster, and `runUntilIdle` is capped at
 * `RunLoop::kMaxItemsPerIdleRun`. `runUntil` takes a real-time limit, and `run` ends on `stop()`.
 * `advance` moves a manual clock and fires the timers that come due, while `reset` drops queued
 * tasks and timers. Tests that need timers to follow real time install the system clock with
 * `installClock(nullptr)`.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "RunLoopTestSupport.h"
#include "platform/runtime/SystemLog.h"

using namespace platform;

namespace {

using RunLoopTasks = MainLoopTest;

double realSecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(RunLoopTasks, RunInPostOrderAndTasksPostedByTasksRunInTheSameTurn) {
    std::vector<std::string> ran;
    loop().post([&] {
        ran.push_back("a");
        loop().post([&] { ran.push_back("c, posted by a"); });
    });
    loop().post([&] { ran.push_back("b"); });

    // The count includes the task posted during the run, so a task added by a task runs in the
    // same `runUntilIdle`.
    EXPECT_EQ(loop().runUntilIdle(), 3u);

    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c, posted by a"}));
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTasks, TaskThatPostsItselfForeverIsCutOffAndLogged) {
    // Each run posts itself again, so the queue never empties.
    std::function<void()> again = [&] { loop().post(again); };
    loop().post(again);
    // The capture starts before the run so it records the "still busy" line.
    SystemLogCapture log;

    EXPECT_EQ(loop().runUntilIdle(), RunLoop::kMaxItemsPerIdleRun);

    EXPECT_TRUE(log.contains("still busy"));
    EXPECT_TRUE(loop().hasPendingWork());
    // Clears the leftover task so it does not run in later tests.
    loop().reset();
}

TEST_F(RunLoopTasks, PostedFromOtherThreadsRunOnTheLoopThreadInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 1000;
    std::vector<std::vector<int>> ranByThread(kThreads);
    // Plain ints are enough here because the tasks run only on the loop thread, which
    // `ranElsewhere` checks.
    int ranElsewhere = 0;
    int ranInAll = 0;
    const auto loopThread = std::this_thread::get_id();

    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread) {
        posters.emplace_back([&, thread] {
            for (int task = 0; task < kTasksPerThread; ++task) {
                loop().post([&, thread, task] {
                    ranByThread[thread].push_back(task);
                    ranElsewhere += std::this_thread::get_id() != loopThread;
                    ++ranInAll;
                });
            }
        });
    }
    // Runs on the test thread while posters are still posting, so tasks from the four threads
    // interleave.
    const bool allRan = loop().runUntil([&] { return ranInAll == kThreads * kTasksPerThread; });
    for (std::thread& poster : posters) {
        poster.join();
    }

    ASSERT_TRUE(allRan);
    EXPECT_EQ(ranElsewhere, 0);
    std::vector<int> inOrder(kTasksPerThread);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    for (const std::vector<int>& ran : ranByThread) {
        // Interleaving across threads is free, but each thread's 1000 tasks must keep their order.
        EXPECT_EQ(ran, inOrder);
    }
}

TEST_F(RunLoopTasks, RunUntilWakesForATaskPostedWhileItWaits) {
    bool ran = false;
    std::thread poster([&] { loop().post([&] { ran = true; }); });

    EXPECT_TRUE(loop().runUntil([&] { return ran; }, 10));
    poster.join();
}

TEST_F(RunLoopTasks, RunUntilAnswersFalseOnceTheRealTimeLimitPasses) {
    const auto start = std::chrono::steady_clock::now();

    // The limit is in real seconds, so this returns false only after at least 0.05 s has passed.
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));

    EXPECT_GE(realSecondsSince(start), 0.05);
}

TEST_F(RunLoopTasks, RunUntilWakesForATimerDueOnTheSystemClock) {
    // With the system clock installed, the timer comes due in real time and `runUntil` must wake
    // for it.
    installClock(nullptr);
    bool fired = false;
    loop().scheduleTimer(0.02, [&] { fired = true; });

    EXPECT_TRUE(loop().runUntil([&] { return fired; }, 10));
}

TEST_F(RunLoopTasks, RunEndsWhenATaskStopsIt) {
    std::vector<int> ran;
    loop().post([&] { ran.push_back(1); });
    loop().post([&] { loop().stop(); });
    loop().post([&] { ran.push_back(2); });

    loop().run();

    // The task after the stopping one still runs, so `stop()` ends `run` only after the tasks
    // already queued.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(RunLoopTasks, RunEndsWhenStoppedFromAnotherThreadAfterItsTasksRun) {
    std::atomic<bool> ran = false;
    std::thread other([&] {
        loop().post([&] { ran = true; });
        // Posted before `stop()`, so `run` must run this task before returning.
        loop().stop();
    });

    loop().run();
    other.join();

    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTasks, RunSleepsOnlyUntilATimerOnTheSystemClockIsDue) {
    installClock(nullptr);
    bool fired = false;
    loop().scheduleTimer(0.02, [&] {
        fired = true;
        loop().stop();
    });
    const auto start = std::chrono::steady_clock::now();

    loop().run();

    EXPECT_TRUE(fired);
    // If `run` slept without regard to the timer, it would overrun this real-time bound.
    EXPECT_LT(realSecondsSince(start), 0.9);
}

TEST_F(RunLoopTasks, AdvanceWithoutAManualClockRunsOnlyWhatIsAlreadyDue) {
    installClock(nullptr);
    bool taskRan = false;
    bool timerFired = false;
    loop().post([&] { taskRan = true; });
    loop().scheduleTimer(3600, [&] { timerFired = true; });

    // `advance` only moves a manual clock. Under the system clock it runs the already-queued task
    // and leaves the timer due in an hour.
    loop().advance(7200);

    EXPECT_TRUE(taskRan);
    EXPECT_FALSE(timerFired);
}

TEST_F(RunLoopTasks, ResetForgetsQueuedTasksAndTimers) {
    bool ran = false;
    loop().post([&] { ran = true; });
    const auto timer = loop().scheduleTimer(1, [&] { ran = true; });

    loop().reset();

    EXPECT_FALSE(loop().hasPendingWork());
    loop().advance(10);
    EXPECT_FALSE(ran);
    // `reset` also invalidates the handle returned for the timer.
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTasks, HasPendingWorkWhileATaskOrTimerWaits) {
    EXPECT_FALSE(loop().hasPendingWork());
    loop().post([] {});
    EXPECT_TRUE(loop().hasPendingWork());
    loop().runUntilIdle();
    EXPECT_FALSE(loop().hasPendingWork());
    loop().scheduleTimer(1, [] {});
    EXPECT_TRUE(loop().hasPendingWork());
    // The timer was due at 1 second, so advancing by 1 fires it and leaves nothing pending.
    loop().advance(1);
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTasks, DispatchToMainPostsToTheMainLoopFromAnyThread) {
    bool ran = false;
    std::thread worker([&] { dispatchToMain([&] { ran = true; }); });
    worker.join();

    // The task is only queued. It runs when the loop does, on this thread.
    EXPECT_TRUE(loop().hasPendingWork());
    loop().runUntilIdle();
    EXPECT_TRUE(ran);
}

}  // namespace
