/*
 * Tests the shared manager's response handling. A send-message response shows an alert whose title
 * and message depend only on whether the error code is 0; its single button closes it. An
 * authorization response shows nothing. Threads racing to call sharedManager() all get the same
 * instance.
 */
#include "ui/WeChatManager.h"

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/AlertPanel.h"
#include "platform/ui/ScreenTestSupport.h"

namespace velorin {
namespace {

using platform::WeChatResponse;
using platform::WeChatResponseKind;

struct ShareCase {
    int errCode;
    const char* title;
    const char* message;

    friend void PrintTo(const ShareCase& c, std::ostream* out) { *out << "error code " << c.errCode; }
};

class ShareResponse : public platform::testing::ScreenTest, public testing::WithParamInterface<ShareCase> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A root screen in the window gives the alert somewhere to appear.
        window->setRootViewController(screen("A"));
    }
};

TEST_P(ShareResponse, ShowsTheOutcomeInAnAlertThatItsOneButtonCloses) {
    // Only the error code differs between cases: 0 gives the success pair, and 5 or −2 give the
    // same failure pair.
    WeChatManager::sharedManager()->onResp(WeChatResponse{WeChatResponseKind::SendMessage, GetParam().errCode});

    const auto alert = platform::visibleAlert();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, GetParam().title);
    EXPECT_EQ(alert->message, GetParam().message);
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"确定"});

    // Tapping the centre of button 0 closes the alert.
    window->tap(alert->buttonCentre(0));

    EXPECT_EQ(platform::visibleAlert(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(ErrorCodes, ShareResponse,
                         testing::Values(ShareCase{0, "分享成功", "(☆_☆)"}, ShareCase{5, "分享失败", "╭囧╮"},
                                         ShareCase{-2, "分享失败", "╭囧╮"}));

class OtherResponse : public platform::testing::ScreenTest {};

TEST_F(OtherResponse, SignInResponseShowsNothing) {
    window->setRootViewController(screen("A"));

    WeChatManager::sharedManager()->onResp(WeChatResponse{WeChatResponseKind::Authorization, 0});

    EXPECT_EQ(platform::visibleAlert(), std::nullopt);
}

TEST(WeChatManager, FirstUsesThatRaceGetTheOneInstance) {
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    // Sized in advance, so each thread writes only its own slot with no lock.
    std::vector<WeChatManager*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until all 16 have arrived, so the calls to
            // sharedManager() start as close together as possible.
            --waiting;
            while (waiting.load() > 0) {
            }
            seen[static_cast<std::size_t>(i)] = WeChatManager::sharedManager().get();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(std::set<WeChatManager*>(seen.begin(), seen.end()).size(), 1u);
    // A later call still returns the same instance.
    EXPECT_EQ(seen[0], WeChatManager::sharedManager().get());
}

}  // namespace
}  // namespace velorin
