/*
 * Checks how the main run loop fires timers on the manual clock of MainLoopTest. Most tests
 * schedule through record(), whose callback appends the timer's name and the seconds since kStart
 * to fired. They then move time and compare fired with the expected order and times. Other tests
 * cover invalidation, a clock that jumps past several intervals, and when the loop lets go of a
 * callback.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RunLoopTestSupport.h"

using namespace platform;

namespace {

using Firing = std::pair<std::string, double>;

class RunLoopTimers : public MainLoopTest {
protected:
    // The callback captures this and its own copy of name. The returned timer lets a test read its
    // fire date or invalidate it, and repeats defaults to a one-shot timer.
    std::shared_ptr<Timer> record(const std::string& name, double seconds, bool repeats = false) {
        return loop().scheduleTimer(seconds, [this, name] { fired.emplace_back(name, elapsed()); }, repeats);
    }

    std::vector<Firing> fired;
};

TEST_F(RunLoopTimers, FireInOrderAtTheirOwnTimesWhenTheClockIsAdvanced) {
    record("third", 3.0);
    record("first", 1.0);
    record("second", 2.5);
    const auto late = record("late", 10.0);

    // Expected to fire each timer due within five seconds at its own time, earliest first whatever
    // the scheduling order, with late still pending.
    loop().advance(5);

    EXPECT_EQ(fired, (std::vector<Firing>{{"first", 1.0}, {"second", 2.5}, {"third", 3.0}}));
    EXPECT_EQ(elapsed(), 5.0);
    EXPECT_TRUE(late->isValid());
    EXPECT_TRUE(loop().hasPendingWork());
}

TEST_F(RunLoopTimers, DueTogetherFireInScheduleOrder) {
    record("x", 2.0);
    record("y", 2.0);
    // Runs at 1.0 and schedules a new one-second timer. That timer is due at 2.0 like x, y and z
    // but is scheduled after them, so it is expected last.
    loop().scheduleTimer(1.0, [this] { record("scheduled later", 1.0); });
    record("z", 2.0);

    loop().advance(2);

    EXPECT_EQ(fired, (std::vector<Firing>{{"x", 2.0}, {"y", 2.0}, {"z", 2.0}, {"scheduled later", 2.0}}));
}

TEST_F(RunLoopTimers, DoNotFireBeforeTheirFireDate) {
    const auto timer = record("once", 1.0);
    EXPECT_EQ(timer->fireDate(), kStart + 1.0);

    loop().advance(0.5);
    loop().runUntilIdle();
    EXPECT_TRUE(fired.empty());

    loop().advance(0.5);
    EXPECT_EQ(fired, (std::vector<Firing>{{"once", 1.0}}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTimers, RepeatingTimerFiresOnceForEveryIntervalOfALongAdvanceInOrderWithOthers) {
    record("tick", 1.0, true);
    record("half past", 3600.5);

    // One tick per second for 7200 ticks; the timer at 3600.5 is expected between tick 3600 and
    // tick 3601.
    loop().advance(7200);

    std::vector<Firing> expected;
    for (int second = 1; second <= 7200; ++second) {
        expected.emplace_back("tick", second);
        if (second == 3600) {
            expected.emplace_back("half past", 3600.5);
        }
    }
    EXPECT_EQ(fired, expected);
}

TEST_F(RunLoopTimers, InvalidatedInsideItsCallbackFiresNoMore) {
    int firings = 0;
    std::shared_ptr<Timer> timer;
    // The callback holds timer by reference so it can invalidate itself; over ten seconds it runs
    // at 1, 2 and 3 and then stops.
    timer = loop().scheduleTimer(1.0, [&] {
        if (++firings == 3) {
            timer->invalidate();
        }
    }, true);

    loop().advance(10);

    EXPECT_EQ(firings, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTimers, InvalidatedBeforeItsFireDateNeverFires) {
    const auto doomed = record("doomed", 2.0);
    const auto alsoDoomed = record("also doomed", 3.0);
    loop().scheduleTimer(1.0, [doomed] { doomed->invalidate(); });
    alsoDoomed->invalidate();

    loop().advance(5);

    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(doomed->isValid());
    EXPECT_FALSE(loop().hasPendingWork());
}

TEST_F(RunLoopTimers, LoopKeepsATimerWhoseCallerLetItGo) {
    record("unowned", 1.0);

    loop().advance(1);

    EXPECT_EQ(fired, (std::vector<Firing>{{"unowned", 1.0}}));
}

struct ClockJump {
    double jump;
    double nextFire;
};

std::ostream& operator<<(std::ostream& out, const ClockJump& c) {
    return out << "jump of " << c.jump << " s";
}

class RepeatingTimerAfterClockJump : public RunLoopTimers, public testing::WithParamInterface<ClockJump> {};

TEST_P(RepeatingTimerAfterClockJump, FiresOnceAndCountsTheNextIntervalFromWhenItFired) {
    const auto tick = record("tick", 1.0, true);

    // Moves the clock without the loop, so the tick is due or overdue when runUntilIdle runs it
    // once. By the values below, a jump of 1.5 keeps the next date at 2.0, one interval after the
    // missed date. Jumps of 2.0 and 10.5 give one interval after the time it ran, 3.0 and 11.5.
    clock->advanceBy(GetParam().jump);
    loop().runUntilIdle();

    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(tick->fireDate() - kStart, GetParam().nextFire);
}

INSTANTIATE_TEST_SUITE_P(Jumps, RepeatingTimerAfterClockJump, testing::Values(
    ClockJump{1.0, 2.0}, ClockJump{1.5, 2.0}, ClockJump{2.0, 3.0}, ClockJump{10.5, 11.5}));

enum class TimerEnd { OneShotFired, InvalidatedInItsCallback, InvalidatedBeforeFiring, LoopReset };

class TimerRelease : public MainLoopTest, public testing::WithParamInterface<TimerEnd> {};

TEST_P(TimerRelease, LoopLetsGoOfTheCapturedStateOnceTheTimerIsDone) {
    auto state = std::make_shared<int>(7);
    const std::weak_ptr<int> watched = state;
    std::shared_ptr<Timer> timer;
    const bool invalidatesItself = GetParam() == TimerEnd::InvalidatedInItsCallback;
    // The callback owns a copy of state, so the int lives as long as the loop keeps the callback.
    // It repeats only when it invalidates itself, so in that case its own invalidate is what ends
    // it.
    timer = loop().scheduleTimer(1.0, [state, &timer, invalidatesItself] {
        if (invalidatesItself) {
            timer->invalidate();
        }
    }, invalidatesItself);
    // With the test's reference gone, the scheduled callback is the only owner left.
    state.reset();
    EXPECT_FALSE(watched.expired());

    switch (GetParam()) {
    case TimerEnd::OneShotFired:
    case TimerEnd::InvalidatedInItsCallback:
        loop().advance(1);
        break;
    case TimerEnd::InvalidatedBeforeFiring:
        timer->invalidate();
        break;
    case TimerEnd::LoopReset:
        loop().reset();
        break;
    }

    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(timer->isValid());
}

INSTANTIATE_TEST_SUITE_P(Ends, TimerRelease, testing::Values(
    TimerEnd::OneShotFired, TimerEnd::InvalidatedInItsCallback, TimerEnd::InvalidatedBeforeFiring,
    TimerEnd::LoopReset),
    [](const testing::TestParamInfo<TimerEnd>& info) {
        switch (info.param) {
        case TimerEnd::OneShotFired: return "OneShotFired";
        case TimerEnd::InvalidatedInItsCallback: return "InvalidatedInItsCallback";
        case TimerEnd::InvalidatedBeforeFiring: return "InvalidatedBeforeFiring";
        case TimerEnd::LoopReset: return "LoopReset";
        }
        return "Unknown";
    });

}  // namespace
