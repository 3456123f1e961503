#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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
    static RunLoop& main();

    // Thread-safe: queue a task to run on the loop, after the tasks queued before it.
    void post(std::function<void()> task);

    std::shared_ptr<Timer> scheduleTimer(double seconds, std::function<void()> callback, bool repeats = false);

    // Runs queued tasks and timers that are due by the clock until nothing more is due. Returns
    // the number of tasks and timer firings run.
    std::size_t runUntilIdle();

    // With a ManualClock installed: moves the clock forward by the given time, stopping at each
    // timer's fire date on the way, running what is due there, so timers fire in order and at
    // their own time.
    void advance(double seconds);

    // Runs tasks and due timers, waiting in real time for tasks posted from other threads, until
    // the condition holds or the real-time limit passes. Answers whether the condition holds.
    bool runUntil(const std::function<bool()>& condition, double realSecondsLimit = 10.0);

    // The app's loop: runs until stop() is called, sleeping until the next task or timer.
    void run();
    void stop();

    // Forgets every queued task and timer (used between tests).
    void reset();

    bool hasPendingWork() const;

private:
    friend class Timer;
    bool runOneDueItem();
    void removeTimer(const Timer& timer);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void()>> tasks_;
    // Keyed by (fire date, sequence) so that timers due at the same time fire in scheduling order.
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 0;
    bool stopRequested_ = false;
};

}  // namespace platform
