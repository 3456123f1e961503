#pragma once

#include <memory>
#include <mutex>

namespace platform {

// Seconds since 1970-01-01 00:00:00 UTC.
using TimePoint = double;

// The source of "now" for the whole process: the system clock in the app, a manual clock in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
};

// A clock that moves only when told to. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = 1'700'000'000.0) : now_(start) {}
    TimePoint now() const override;
    void setNow(TimePoint time);
    void advanceBy(double seconds);

private:
    mutable std::mutex mutex_;
    TimePoint now_;
};

// The process-wide clock. Defaults to a SystemClock; installing a null clock puts a SystemClock back.
// A reference from currentClock() stays good after another clock is installed.
Clock& currentClock();
void installClock(std::shared_ptr<Clock> clock);
TimePoint now();

}  // namespace platform
