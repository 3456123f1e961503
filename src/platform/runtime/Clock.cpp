#include "platform/runtime/Clock.h"

#include <chrono>
#include <vector>

namespace platform {

TimePoint SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

TimePoint ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::setNow(TimePoint time) {
    std::lock_guard lock(mutex_);
    now_ = time;
}

void ManualClock::advanceBy(double seconds) {
    std::lock_guard lock(mutex_);
    now_ += seconds;
}

namespace {

struct InstalledClock {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    // Replaced clocks live on, so a reference another thread took from currentClock() never dangles.
    std::vector<std::shared_ptr<Clock>> replaced;
};

// Never destroyed: the log and the run loop read the clock until the very end of the process.
InstalledClock& installed() {
    static auto* slot = new InstalledClock;
    return *slot;
}

}  // namespace

Clock& currentClock() {
    InstalledClock& slot = installed();
    std::lock_guard lock(slot.mutex);
    return *slot.clock;
}

void installClock(std::shared_ptr<Clock> clock) {
    if (!clock) {
        clock = std::make_shared<SystemClock>();
    }
    InstalledClock& slot = installed();
    std::lock_guard lock(slot.mutex);
    slot.replaced.push_back(std::move(slot.clock));
    slot.clock = std::move(clock);
}

TimePoint now() {
    return currentClock().now();
}

}  // namespace platform
