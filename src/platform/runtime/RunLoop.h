#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/runtime/Clock.h"

namespace platform {

class RunLoop;

// A one-shot or repeating timer scheduled on a run loop. The loop holds the timer (and with it the
// callback and whatever the callback captures) until it has fired for the last time or is invalidated.
class Timer {
public:
    void invalidate();
    bool isValid() const;
    TimePoint fireDate() const;

private:
    friend class RunLoop;
    std::function<void()> callback_;
    TimePoint fireDate_ = 0;
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    std::uint64_t sequence_ = 0;
    RunLoop* loop_ = nullptr;
};

// The main run loop: every screen, timer and network notice of the app runs on it. Tasks may be
// posted from any thread; timers are scheduled, fired and invalidated on the loop's own thread.
// Time comes from the process clock (see Clock.h), so a test with a ManualClock decides when
// timers fire.
class RunLoop {
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& main();

    // Thread-safe: queue a task to run on the loop, after the tasks queued before it.
    void post(std::function<void()> task);

    // A repeating timer fires every `seconds` from its previous fire date; when the clock has
    // jumped past several of them it fires once and starts again from the time it fired.
    std::shared_ptr<Timer> scheduleTimer(double seconds, std::function<void()> callback, bool repeats = false);

    // Runs queued tasks and timers that are due by the clock until nothing more is due. Returns
    // the number of tasks and timer firings run. Gives up (and logs) after kMaxItemsPerIdleRun,
    // so that a task that posts itself again cannot hang the caller.
    std::size_t runUntilIdle();
    static constexpr std::size_t kMaxItemsPerIdleRun = 100'000;

    // With a ManualClock installed: moves the clock forward by the given time, stopping at each
    // timer's fire date on the way, running what is due there, so timers fire in order and at
    // their own time. With another clock it only runs what is already due.
    void advance(double seconds);

    // Runs tasks and due timers, waiting in real time for tasks posted from other threads, until
    // the condition holds or the real-time limit passes. Answers whether the condition holds.
    bool runUntil(const std::function<bool()>& condition, double realSecondsLimit = 10.0);

    // The app's loop: runs until stop() is called, sleeping until the next task or timer.
    // stop() may be called from any thread; a stop that comes before run() ends the next run().
    void run();
    void stop();

    // Forgets every queued task and timer (used between tests).
    void reset();

    bool hasPendingWork() const;

private:
    friend class Timer;
    using SteadyTime = std::chrono::steady_clock::time_point;

    bool runOneDueItem();
    void fire(const std::shared_ptr<Timer>& timer, TimePoint firedAt);
    std::shared_ptr<Timer> removeTimer(const Timer& timer);
    std::optional<TimePoint> nextFireDate() const;
    void waitForWork(SteadyTime limit, std::chrono::milliseconds longestSleep);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    // Keyed by (fire date, sequence) so that timers due at the same time fire in scheduling order.
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 0;
    bool stopRequested_ = false;
};

// Queues a task on the main run loop, from any thread.
void dispatchToMain(std::function<void()> task);

}  // namespace platform
