/*
 * Gives run-loop tests a fixture whose clock starts at kStart: SetUp installs the clock before
 * resetting the shared main loop, and TearDown resets the loop before removing the clock, so
 * elapsed() counts seconds from kStart.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"

// The main loop on a manual clock, emptied before and after each test.
class MainLoopTest : public testing::Test {
protected:
    static constexpr platform::TimePoint kStart = 1'700'000'000.0;

    void SetUp() override {
        platform::installClock(clock);
        loop().reset();
    }

    void TearDown() override {
        loop().reset();
        platform::installClock(nullptr);
    }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    double elapsed() const { return clock->now() - kStart; }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(kStart);
};
