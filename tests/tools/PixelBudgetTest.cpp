#include "server/PixelBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using refserver::PixelBudget;

TEST(PixelBudget, UploadsAtOnceNeverHoldMoreThanTheBudget) {
    PixelBudget budget(100);
    std::atomic<std::uint64_t> most = 0;
    std::vector<std::thread> uploads;
    for (int upload = 0; upload < 8; ++upload) {
        uploads.emplace_back([&] {
            for (int photo = 0; photo < 50; ++photo) {
                const PixelBudget::Held held = budget.hold(60);
                // Looks for as long as it holds the photo, as an upload does, so holds overlap.
                for (int look = 0; look < 20; ++look) {
                    const std::uint64_t now = budget.pixelsHeld();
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
        const PixelBudget::Held held = budget.hold(40'000);
        EXPECT_EQ(budget.pixelsHeld(), 100u);
    }
    const PixelBudget::Held small = budget.hold(30);
    EXPECT_EQ(budget.pixelsHeld(), 30u);
}

}  // namespace
