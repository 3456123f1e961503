/*
 * Checks the platform clocks, which read time as seconds since the epoch in a double. It covers
 * the system clock, a manual clock that only moves when advanced or set, and the process-wide
 * clock that `installClock` replaces and `now()` reads. The tests that install clocks put the
 * system clock back with `installClock(nullptr)` before they finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/Clock.h"

using namespace platform;

TEST(Clock, SystemClockReadsTheWallClockWithSubSecondPrecision) {
    const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const TimePoint read = SystemClock().now();
    const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The system clock's reading must fall between two readings of `std::chrono::system_clock`
    // taken around it.
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(1000.5);
    EXPECT_EQ(clock.now(), 1000.5);
    clock.advanceBy(0.25);
    EXPECT_EQ(clock.now(), 1000.75);
    clock.setNow(20.0);
    EXPECT_EQ(clock.now(), 20.0);
}

TEST(Clock, ManualClockAdvancedFromManyThreadsLosesNoStep) {
    ManualClock clock(0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&clock] {
            for (int step = 0; step < 10'000; ++step) {
                clock.advanceBy(1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Four threads each add 1 ten thousand times. Any lost update would leave the total below 40
    // 000.
    EXPECT_EQ(clock.now(), 40'000.0);
}

TEST(Clock, NowReadsTheInstalledClockAndANullClockPutsTheSystemClockBack) {
    auto manual = std::make_shared<ManualClock>(42.0);
    installClock(manual);
    EXPECT_EQ(now(), 42.0);
    EXPECT_EQ(&currentClock(), manual.get());
    manual->advanceBy(1);
    EXPECT_EQ(now(), 43.0);

    installClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&currentClock()), nullptr);
}

TEST(Clock, ReadersSeeOneInstalledClockOrTheOtherWhileClocksAreSwapped) {
    installClock(std::make_shared<ManualClock>(1.0));
    std::atomic<bool> done = false;
    std::atomic<int> strangeReads = 0;
    std::thread reader([&] {
        while (!done) {
            const TimePoint read = now();
            // Installs alternate between 1.0 (even swaps) and 2.0 (odd swaps). Any other reading
            // means `now()` saw a clock in an inconsistent state.
            if (read != 1.0 && read != 2.0) {
                ++strangeReads;
            }
        }
    });
    for (int swap = 0; swap < 2'000; ++swap) {
        installClock(std::make_shared<ManualClock>(1.0 + swap % 2));
    }
    done = true;
    reader.join();
    // Restores the system clock after the reader has stopped.
    installClock(nullptr);
    EXPECT_EQ(strangeReads, 0);
}
