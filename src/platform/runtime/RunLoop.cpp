#include "platform/runtime/RunLoop.h"

#include <algorithm>
#include <string>

#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// A repeating timer without an interval would keep the loop busy for ever.
constexpr double kShortestRepeatInterval = 0.0001;
// The wall clock may be set while the loop sleeps, so an idle loop still looks at its timers now and then.
constexpr std::chrono::milliseconds kIdleWakeInterval{1000};
// runUntil's condition may be made true by another thread without posting anything.
constexpr std::chrono::milliseconds kConditionPollInterval{10};
// Longer than any wait a caller can mean, short enough not to overflow the steady clock.
constexpr double kLongestWaitSeconds = 365.0 * 24 * 3600;

std::chrono::steady_clock::duration realDuration(double seconds) {
    const double bounded = seconds > 0 ? std::min(seconds, kLongestWaitSeconds) : 0.0;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

bool clockMovesOnItsOwn() {
    return dynamic_cast<ManualClock*>(&currentClock()) == nullptr;
}

}  // namespace

void Timer::invalidate() {
    if (!valid_) {
        return;
    }
    valid_ = false;
    // Keeps this timer alive until the end of the call even when the loop held the last reference.
    const std::shared_ptr<Timer> keepAlive = loop_ ? loop_->removeTimer(*this) : nullptr;
    loop_ = nullptr;
    const std::function<void()> released = std::move(callback_);
    callback_ = nullptr;
}

bool Timer::isValid() const {
    return valid_;
}

TimePoint Timer::fireDate() const {
    return fireDate_;
}

RunLoop::~RunLoop() {
    reset();
}

RunLoop& RunLoop::main() {
    // Never destroyed: worker threads may still post to it while the process exits.
    static auto* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double seconds, std::function<void()> callback, bool repeats) {
    auto timer = std::make_shared<Timer>();
    timer->callback_ = std::move(callback);
    timer->fireDate_ = now() + std::max(seconds, 0.0);
    timer->interval_ = repeats ? std::max(seconds, kShortestRepeatInterval) : seconds;
    timer->repeats_ = repeats;
    timer->loop_ = this;
    {
        std::lock_guard lock(mutex_);
        timer->sequence_ = nextSequence_++;
        timers_.emplace(std::pair{timer->fireDate_, timer->sequence_}, timer);
    }
    wake_.notify_all();
    return timer;
}

std::size_t RunLoop::runUntilIdle() {
    std::size_t count = 0;
    while (runOneDueItem()) {
        if (++count == kMaxItemsPerIdleRun) {
            systemLog("RunLoop: still busy after " + std::to_string(count) +
                      " tasks and timers in one turn; leaving the rest for later");
            break;
        }
    }
    return count;
}

bool RunLoop::runOneDueItem() {
    const TimePoint time = now();
    std::unique_lock lock(mutex_);
    if (!tasks_.empty()) {
        const std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        return true;
    }
    if (timers_.empty() || timers_.begin()->first.first > time) {
        return false;
    }
    const std::shared_ptr<Timer> timer = std::move(timers_.begin()->second);
    timers_.erase(timers_.begin());
    lock.unlock();
    fire(timer, time);
    return true;
}

void RunLoop::fire(const std::shared_ptr<Timer>& timer, TimePoint firedAt) {
    // Taken out of the timer while it runs, so that the callback may invalidate its own timer.
    std::function<void()> callback = std::move(timer->callback_);
    timer->callback_ = nullptr;
    callback();
    if (!timer->valid_) {
        return;
    }
    if (!timer->repeats_) {
        timer->valid_ = false;
        timer->loop_ = nullptr;
        return;
    }
    TimePoint next = timer->fireDate_ + timer->interval_;
    if (next <= firedAt) {
        next = firedAt + timer->interval_;
    }
    timer->fireDate_ = next;
    timer->callback_ = std::move(callback);
    std::lock_guard lock(mutex_);
    timers_.emplace(std::pair{timer->fireDate_, timer->sequence_}, timer);
}

std::shared_ptr<Timer> RunLoop::removeTimer(const Timer& timer) {
    std::lock_guard lock(mutex_);
    const auto found = timers_.find({timer.fireDate_, timer.sequence_});
    if (found == timers_.end()) {
        return nullptr;
    }
    std::shared_ptr<Timer> removed = std::move(found->second);
    timers_.erase(found);
    return removed;
}

std::optional<TimePoint> RunLoop::nextFireDate() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.first;
}

void RunLoop::advance(double seconds) {
    auto* clock = dynamic_cast<ManualClock*>(&currentClock());
    if (!clock) {
        runUntilIdle();
        return;
    }
    const TimePoint target = clock->now() + std::max(seconds, 0.0);
    runUntilIdle();
    for (auto next = nextFireDate(); next && *next <= target; next = nextFireDate()) {
        // A timer still due after a turn means the turn gave up on a busy loop.
        if (*next <= clock->now()) {
            break;
        }
        clock->setNow(*next);
        runUntilIdle();
    }
    if (clock->now() < target) {
        clock->setNow(target);
    }
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double realSecondsLimit) {
    const SteadyTime deadline = std::chrono::steady_clock::now() + realDuration(realSecondsLimit);
    while (true) {
        runUntilIdle();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        waitForWork(deadline, kConditionPollInterval);
    }
}

void RunLoop::run() {
    while (true) {
        runUntilIdle();
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        waitForWork(SteadyTime::max(), kIdleWakeInterval);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

void RunLoop::waitForWork(SteadyTime limit, std::chrono::milliseconds longestSleep) {
    const bool timersComeDueOnTheirOwn = clockMovesOnItsOwn();
    const TimePoint time = now();
    const SteadyTime start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    SteadyTime until = std::min(limit, start + longestSleep);
    if (timersComeDueOnTheirOwn && !timers_.empty()) {
        until = std::min(until, start + realDuration(timers_.begin()->first.first - time));
    }
    wake_.wait_until(lock, until, [this] { return !tasks_.empty() || stopRequested_; });
}

void RunLoop::reset() {
    std::deque<std::function<void()>> tasks;
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer>> timers;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
        stopRequested_ = false;
    }
    for (auto& entry : timers) {
        Timer& timer = *entry.second;
        timer.valid_ = false;
        timer.loop_ = nullptr;
        timer.callback_ = nullptr;
    }
}

bool RunLoop::hasPendingWork() const {
    std::lock_guard lock(mutex_);
    return !tasks_.empty() || !timers_.empty();
}

void dispatchToMain(std::function<void()> task) {
    RunLoop::main().post(std::move(task));
}

}  // namespace platform
