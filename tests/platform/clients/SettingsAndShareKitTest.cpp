/*
 * Checks that client settings read from the main bundle's clients resource have the expected
 * shapes, and that a bundle without that resource gives empty fields. Also checks that the shared
 * kit stores its channel and logs it by app id only, never by secret.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clients/ClientSettings.h"
#include "platform/clients/SocialShareKit.h"
#include "platform/runtime/SystemLog.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

TEST(ClientSettings, ComeFromTheClientsResourceOfTheBundle) {
    const ClientSettings settings = ClientSettings::fromBundle(Bundle::main());

    // rfind(x, 0) == 0 is a starts-with test.
    EXPECT_EQ(settings.weChatAppId.rfind("wx", 0), 0u);
    EXPECT_GT(settings.weChatAppId.size(), 2u);
    EXPECT_FALSE(settings.weChatAppSecret.empty());
    EXPECT_FALSE(settings.serviceAppKey.empty());
    EXPECT_EQ(settings.shareDefaultLink.rfind("https://", 0), 0u);
    EXPECT_NE(settings.keychainAccessGroup.find('.'), std::string::npos);
}

TEST(ClientSettings, AreEmptyTextsWithoutTheResource) {
    testsupport::TempDir empty;
    // The resource path points at an empty folder, so the bundle has no clients resource to read.
    Bundle bundle;
    bundle.setResourcePath(empty.path());

    const ClientSettings settings = ClientSettings::fromBundle(bundle);

    EXPECT_EQ(settings.weChatAppId, "");
    EXPECT_EQ(settings.serviceAppKey, "");
    EXPECT_EQ(settings.keychainAccessGroup, "");
}

TEST(SocialShareKit, KeepsItsWeChatChannelAndLogsItWithoutTheSecret) {
    // Expects the shared kit to have no channel yet, so this relies on nothing earlier in the
    // process having set one.
    SocialShareKit& kit = SocialShareKit::shared();
    EXPECT_EQ(kit.weChatChannel(), std::nullopt);
    SystemLogCapture log;

    kit.setWeChatChannel("wx5e1f7c3a9b2d4086", "9caf5d1cbac53e59", "https://share.velorin.app/");

    EXPECT_EQ(kit.weChatChannel(),
              (WeChatShareChannel{"wx5e1f7c3a9b2d4086", "9caf5d1cbac53e59", "https://share.velorin.app/"}));
    EXPECT_TRUE(log.contains("wx5e1f7c3a9b2d4086"));
    // The app id must reach the log, and the secret must not.
    EXPECT_FALSE(log.contains("9caf5d1cbac53e59"));
}

}  // namespace
