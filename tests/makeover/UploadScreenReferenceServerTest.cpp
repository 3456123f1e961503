/*
 * Runs the upload screen from start to finish against an in-process reference makeover server. The
 * fixture first runs the base SetUp, then rebuilds the bundle with the server's takeOverAddresses
 * applied to the configuration, so the app's requests reach that server. The test taps the next
 * button, waits for either a result screen or an alert, and checks that the image shown and the
 * session's stored makeover results agree.
 */
#include <string>

#include <gtest/gtest.h>

#include "InProcessReferenceServer.h"
#include "UploadScreenHarness.h"
#include "platform/runtime/RunLoop.h"

namespace uploadscreen {
namespace {

// The upload screen against the reference makeover server, with the app's own configuration
// moved to it.
class ReferenceMakeover : public UploadScreenTest {
protected:
    void SetUp() override {
        UploadScreenTest::SetUp();
        std::string error;
        server_ = InProcessReferenceServer::shared(error);
        // A fatal failure here makes gtest skip the test body.
        ASSERT_NE(server_, nullptr) << error;
        // Replaces the unedited bundle that the base SetUp installed.
        useParameters([this](platform::Map& parameters) { server_->takeOverAddresses(parameters); });
    }

    // The fixture never deletes the server.
    InProcessReferenceServer* server_ = nullptr;
};

TEST_F(ReferenceMakeover, AstronautPhotoGoesFromTheUploadScreenToTheFirstResultImageOnShow) {
    openUploadScreen();
    tapButton("下一步");

    // Waits up to 60 seconds, not waitFor's 10, and stops at the first of the two outcomes.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([this] { return resultScreen() != nullptr || alert().has_value(); },
                                                   60.0));
    // An alert means the exchange failed, so its title and message are printed.
    ASSERT_FALSE(alert().has_value()) << alert()->title << " " << alert()->message;
    finishAnimations();

    const auto shown = resultScreen()->imageView()->image();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, session->makeUpImage());
    ASSERT_FALSE(session->recommendBrow()->empty());
    // The first recommended template id counts as the best one.
    const std::string best = *session->recommendBrow()->front().text();
    EXPECT_EQ(best.size(), 4u) << "a woman's template id";
    EXPECT_EQ(session->allMadeUpImage()->at(best), shown);
    EXPECT_EQ(session->makeUpResponse()->get(best)["header"], platform::Value("success"));
    // The result keeps the photo's size.
    EXPECT_EQ(shown->size(), session->getImage()->size()) << "the photo with the brows tried on";
}

}  // namespace
}  // namespace uploadscreen
