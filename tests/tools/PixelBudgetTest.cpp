/*
 * Checks PixelBudget, which grants holds of pixels against a fixed total and makes callers wait
 * while there is no room. A Held gives its pixels back when destroyed, so pixelsHeld returns to 0
 * once every hold is gone. The tests show three things. Holds at once never pass the budget. A
 * hold asked for above the budget counts as the whole budget. Waiting uploads are let in in the
 * order they came, even when a later, smaller one would fit.
 */
#include "server/PixelBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using refserver::PixelBudget;

// Polls with a yield between tries; false once 10 seconds pass without the condition holding.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

TEST(PixelBudget, UploadsAtOnceNeverHoldMoreThanTheBudget) {
    PixelBudget budget(100);
    std::atomic<std::uint64_t> most = 0;
    std::vector<std::thread> uploads;
    // Eight threads each take 50 holds of 60 against a budget of 100. Two holds together would be
    // 120, so only one may be held at a time.
    for (int upload = 0; upload < 8; ++upload) {
        uploads.emplace_back([&] {
            for (int photo = 0; photo < 50; ++photo) {
                const PixelBudget::Held held = budget.hold(60);
                // Looks for as long as it holds the photo, as an upload does, so holds overlap.
                for (int look = 0; look < 20; ++look) {
                    const std::uint64_t now = budget.pixelsHeld();
                    // compare_exchange_weak reloads `seen` when it fails. The loop ends once `now`
                    // is no larger than the recorded most, or once it has been stored.
                    std::uint64_t seen = most;
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::yield();
                }
            }
        });
    }
    for (std::thread& upload : uploads) {
        upload.join();
    }
    EXPECT_EQ(most, 60u);
    EXPECT_EQ(budget.pixelsHeld(), 0u);
}

TEST(PixelBudget, APhotoLargerThanTheWholeBudgetIsHeldAlone) {
    PixelBudget budget(100);
    {
        // 40,000 is counted as the whole budget of 100. It is granted because nothing else is
        // held.
        const PixelBudget::Held held = budget.hold(40'000);
        EXPECT_EQ(budget.pixelsHeld(), 100u);
    }
    // Once the large hold is gone, a small one counts as its own 30.
    const PixelBudget::Held small = budget.hold(30);
    EXPECT_EQ(budget.pixelsHeld(), 30u);
}

// Were smaller photos let past one that waits for room, a steady stream of them would keep it
// waiting for as long as the stream lasts.
TEST(PixelBudget, UploadsGetTheirTurnInTheOrderTheyCame) {
    PixelBudget budget(100);
    // In an optional so that it can be let go at a chosen moment with reset().
    std::optional<PixelBudget::Held> first(budget.hold(60));
    // 60 + 50 = 110 is more than 100, so this hold waits.
    std::thread larger([&] { const PixelBudget::Held held = budget.hold(50); });
    // The larger hold must be queued before the smaller starts, so that their order is known.
    EXPECT_TRUE(waitFor([&] { return budget.uploadsWaiting() == 1; }));
    std::atomic<bool> done = false;
    std::thread smaller([&] {
        // 60 + 30 = 90 would fit, yet it must wait behind the 50. It keeps its hold until `done`,
        // so a wrong early grant still shows at the check below.
        const PixelBudget::Held held = budget.hold(30);
        waitFor([&] { return done.load(); });
    });
    // The result is not checked. A timeout only means the smaller one never queued and never got
    // in, which the next check sees as well.
    waitFor([&] { return budget.uploadsWaiting() == 2 || budget.pixelsHeld() != 60; });

    EXPECT_EQ(budget.pixelsHeld(), 60u);
    done = true;
    // Freeing 60 lets the 50 in and then the 30: 80 fits together.
    first.reset();
    larger.join();
    smaller.join();
    EXPECT_EQ(budget.pixelsHeld(), 0u);
    EXPECT_EQ(budget.uploadsWaiting(), 0u);
}

}  // namespace
