#include "platform/runtime/RunLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// Waits for the descriptors until one is ready or the time comes; a time that has passed only
// looks. Rounded up to whole nanoseconds, so a wait never ends a moment before its time.
void pollDescriptors(std::vector<pollfd>& descriptors, std::chrono::steady_clock::time_point until) {
    const auto start = std::chrono::steady_clock::now();
    timespec timeout{0, 0};
    if (until > start) {
        const auto nanoseconds = std::chrono::ceil<std::chrono::nanoseconds>(until - start).count();
        timeout.tv_sec = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    }
    if (::ppoll(descriptors.data(), descriptors.size(), &timeout, nullptr) < 0) {
        for (pollfd& descriptor : descriptors) {
            descriptor.revents = 0;
        }
    }
}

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

RunLoop::RunLoop() : wakeDescriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RunLoop::~RunLoop() {
    reset();
    if (wakeDescriptor_ >= 0) {
        ::close(wakeDescriptor_);
    }
}

RunLoop& RunLoop::main() {
    // Never destroyed: worker threads may still post to it while the process exits.
    static auto* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    wakeIfSleeping(lock);
}

// One write ends the poll; whoever comes after it finds the loop awake.
void RunLoop::wakeIfSleeping(std::unique_lock<std::mutex>& lock) {
    const bool sleeping = sleeping_;
    sleeping_ = false;
    lock.unlock();
    if (sleeping) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor_, &one, sizeof one);
    }
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double seconds, std::function<void()> callback, bool repeats) {
    auto timer = std::make_shared<Timer>();
    timer->callback_ = std::move(callback);
    timer->fireDate_ = now() + std::max(seconds, 0.0);
    timer->interval_ = repeats ? std::max(seconds, kShortestRepeatInterval) : seconds;
    timer->repeats_ = repeats;
    timer->loop_ = this;
    std::unique_lock lock(mutex_);
    timer->sequence_ = nextSequence_++;
    timers_.emplace(std::pair{timer->fireDate_, timer->sequence_}, timer);
    wakeIfSleeping(lock);
    return timer;
}

std::size_t RunLoop::runUntilIdle() {
    if (!sourcesJustServed_) {
        serveReadySources();
    }
    sourcesJustServed_ = false;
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
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    wakeIfSleeping(lock);
}

void RunLoop::waitForWork(SteadyTime limit, std::chrono::milliseconds longestSleep) {
    const bool timersComeDueOnTheirOwn = clockMovesOnItsOwn();
    const TimePoint time = now();
    const SteadyTime start = std::chrono::steady_clock::now();
    SteadyTime until = std::min(limit, start + longestSleep);
    {
        std::lock_guard lock(mutex_);
        if (timersComeDueOnTheirOwn && !timers_.empty()) {
            until = std::min(until, start + realDuration(timers_.begin()->first.first - time));
        }
    }
    pollAndServe(until);
}

void RunLoop::collectSourceWaits(SourceWaits& waits) const {
    waits.descriptors.clear();
    waits.sources.clear();
    waits.deadline.reset();
    waits.descriptors.push_back({wakeDescriptor_, POLLIN, 0});
    {
        std::lock_guard lock(mutex_);
        for (RunLoopSource* source : sources_) {
            waits.sources.push_back({source, 0, 0});
        }
    }
    for (SourceWaits::Range& range : waits.sources) {
        range.first = waits.descriptors.size();
        if (const auto deadline = range.source->addWaits(waits.descriptors)) {
            waits.deadline = waits.deadline ? std::min(*waits.deadline, *deadline) : *deadline;
        }
        range.count = waits.descriptors.size() - range.first;
    }
}

// A source served from within another's turn would find the spare taken and use a fresh one.
RunLoop::SourceWaits RunLoop::takeSpareWaits() {
    SourceWaits waits = std::exchange(spareWaits_, SourceWaits{});
    collectSourceWaits(waits);
    return waits;
}

void RunLoop::keepSpareWaits(SourceWaits waits) {
    spareWaits_ = std::move(waits);
}

void RunLoop::serve(SourceWaits& waits) {
    if ((waits.descriptors.front().revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeDescriptor_, &count, sizeof count);
    }
    for (const SourceWaits::Range& range : waits.sources) {
        range.source->serve(std::span(waits.descriptors).subspan(range.first, range.count));
    }
    sourcesJustServed_ = true;
}

void RunLoop::pollAndServe(SteadyTime until) {
    SourceWaits waits = takeSpareWaits();
    if (waits.deadline) {
        until = std::min(until, *waits.deadline);
    }
    {
        std::lock_guard lock(mutex_);
        if (!tasks_.empty() || stopRequested_) {
            until = SteadyTime::min();
        } else {
            sleeping_ = true;
        }
    }
    pollDescriptors(waits.descriptors, until);
    {
        std::lock_guard lock(mutex_);
        sleeping_ = false;
    }
    serve(waits);
    keepSpareWaits(std::move(waits));
}

// A source whose deadline alone is due (the network's timer, as a transfer starts) is served
// without a poll: the loop's own descriptor is read at its next wait.
void RunLoop::serveReadySources() {
    SourceWaits waits = takeSpareWaits();
    const bool watching = waits.descriptors.size() > 1;
    const bool due = waits.deadline && *waits.deadline <= std::chrono::steady_clock::now();
    if (watching) {
        pollDescriptors(waits.descriptors, SteadyTime::min());
    }
    if (watching || due) {
        serve(waits);
    }
    keepSpareWaits(std::move(waits));
}

bool RunLoop::serveSources(double realSecondsLimit) {
    pollAndServe(std::chrono::steady_clock::now() + realDuration(realSecondsLimit));
    std::lock_guard lock(mutex_);
    return !tasks_.empty();
}

bool RunLoop::sourcesAreWaiting() const {
    SourceWaits waits;
    collectSourceWaits(waits);
    return waits.descriptors.size() > 1 || waits.deadline.has_value();
}

void RunLoop::addSource(RunLoopSource& source) {
    std::unique_lock lock(mutex_);
    sources_.push_back(&source);
    wakeIfSleeping(lock);
}

void RunLoop::removeSource(RunLoopSource& source) {
    std::lock_guard lock(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

bool RunLoop::isMainThread() {
    static thread_local const bool isMain = ::gettid() == ::getpid();
    return isMain;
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
