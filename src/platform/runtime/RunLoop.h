#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <poll.h>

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

// Input that a run loop waits on besides its tasks and timers: file descriptors, and a deadline in
// real time (the steady clock, whatever the process clock says) by which the source wants a turn
// even if none of them is ready. Both are asked for each time the loop polls, and the source is
// served on the loop's own thread after every poll.
class RunLoopSource {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    virtual ~RunLoopSource() = default;
    // Appends the descriptors to watch now; answers the source's deadline, if it has one.
    virtual std::optional<SteadyTime> addWaits(std::vector<pollfd>& descriptors) = 0;
    // The descriptors it appended, each with what it is ready for (maybe nothing).
    virtual void serve(std::span<const pollfd> descriptors) = 0;
};

// The main run loop: every screen, timer and network notice of the app runs on it. Tasks may be
// posted from any thread; timers are scheduled, fired and invalidated on the loop's own thread.
// Time comes from the process clock (see Clock.h), so a test with a ManualClock decides when
// timers fire. Sources (the network engine's sockets) are polled whenever the loop waits and once
// at the start of every runUntilIdle.
class RunLoop {
public:
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& main();

    // Thread-safe: queue a task to run on the loop, after the tasks queued before it.
    void post(std::function<void()> task);

    // A repeating timer fires every `seconds` from its previous fire date; when the clock has
    // jumped past several of them it fires once and starts again from the time it fired.
    std::shared_ptr<Timer> scheduleTimer(double seconds, std::function<void()> callback, bool repeats = false);

    // Serves the sources whose input is ready, then runs queued tasks and timers that are due by
    // the clock until nothing more is due. Returns the number of tasks and timer firings run. Gives
    // up (and logs) after kMaxItemsPerIdleRun, so that a task that posts itself again cannot hang
    // the caller.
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

    // Waits up to the real-time limit for input of the sources and serves them, running no task
    // and no timer; answers whether any task is queued afterwards.
    bool serveSources(double realSecondsLimit);

    // Whether a source waits on a descriptor or a deadline now (the network is at work).
    bool sourcesAreWaiting() const;

    // Sources are added and removed from any thread; a source must outlive its time in the loop.
    void addSource(RunLoopSource& source);
    void removeSource(RunLoopSource& source);

    // Forgets every queued task and timer (used between tests); sources stay.
    void reset();

    bool hasPendingWork() const;

    // Whether the caller runs on the process's main thread, the one the main loop runs on.
    static bool isMainThread();

private:
    friend class Timer;
    using SteadyTime = std::chrono::steady_clock::time_point;

    bool runOneDueItem();
    void fire(const std::shared_ptr<Timer>& timer, TimePoint firedAt);
    std::shared_ptr<Timer> removeTimer(const Timer& timer);
    std::optional<TimePoint> nextFireDate() const;
    void waitForWork(SteadyTime limit, std::chrono::milliseconds longestSleep);

    // What one poll watches: the loop's wake-up descriptor first, then each source's own.
    struct SourceWaits {
        struct Range {
            RunLoopSource* source;
            std::size_t first;
            std::size_t count;
        };
        std::vector<pollfd> descriptors;
        std::vector<Range> sources;
        std::optional<SteadyTime> deadline;
    };
    // Fills `waits` anew, keeping the room its vectors already have.
    void collectSourceWaits(SourceWaits& waits) const;
    // The waits of the loop's thread, kept between polls so that a poll allocates nothing.
    SourceWaits takeSpareWaits();
    void keepSpareWaits(SourceWaits waits);
    // Polls until a descriptor is ready, a source's deadline or `until` (at once when a task is
    // queued), then serves every source.
    void pollAndServe(SteadyTime until);
    // Serves the sources without waiting, and only when one may have something to do.
    void serveReadySources();
    void serve(SourceWaits& waits);
    void wakeIfSleeping(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    // Written by other threads to end a poll; read when the loop wakes.
    int wakeDescriptor_ = -1;
    bool sleeping_ = false;
    // The sources were served since the last runUntilIdle began, so it need not poll them again.
    bool sourcesJustServed_ = false;
    std::vector<RunLoopSource*> sources_;
    SourceWaits spareWaits_;
    std::deque<std::function<void()>> tasks_;
    // Keyed by (fire date, sequence) so that timers due at the same time fire in scheduling order.
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 0;
    bool stopRequested_ = false;
};

// Queues a task on the main run loop, from any thread.
void dispatchToMain(std::function<void()> task);

}  // namespace platform
