/*
 * Checks PushClient, which keeps a registration and a device token. The registration is either
 * notification types alone or types with categories of actions. The client journals start,
 * registration, token and each received notification as a timed JSON line. No push service is
 * reached: registering logs that there is none and no token arrives, so a token only comes from
 * the caller. The fixture installs a manual clock at kStart, so every journaled time equals it.
 */
#include "platform/clients/PushClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A fixed time for the manual clock, which never moves in these tests.
constexpr double kStart = 1'700'000'000.0;

// Builds registration settings with all three notification types and one category holding an
// accept action and a reject action. The reject action's two trailing true flags show up in the
// journal as authenticationRequired and destructive, which accept leaves false.
UIUserNotificationSettings settingsWithCategory1() {
    UIUserNotificationAction accept{"action1_identifier", "Accept", UIUserNotificationActivationMode::Foreground};
    UIUserNotificationAction reject{"action2_identifier", "Reject", UIUserNotificationActivationMode::Background,
                                    true, true};
    UIUserNotificationCategory category{"category1", {accept, reject}};
    return UIUserNotificationSettings{
        UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert, {category}};
}

class Push : public testing::Test {
protected:
    void SetUp() override { installClock(std::make_shared<ManualClock>(kStart)); }
    void TearDown() override { installClock(nullptr); }

    testsupport::TempDir dir;
    // The client is built before SetUp installs the clock, yet its lines still carry kStart, so
    // the time is read when each line is written.
    PushClient client{dir.file("Push/journal.jsonl")};
};

TEST_F(Push, NotificationTypesAreTheBitsOfBadgeSoundAndAlert) {
    // The three types together make 7, which is why the other tests register with 7.
    EXPECT_EQ(UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert, 7u);
}

TEST_F(Push, StartIsJournaledWithTheKeyAndTheLaunchOptions) {
    // The launch options are journaled unchanged, as a nested map.
    client.start("5f9bce359a74399adb847427", Map{{"source", "desktop"}});

    const std::vector<Value> expected{Map{{"time", kStart},
                                          {"type", "start"},
                                          {"appKey", "5f9bce359a74399adb847427"},
                                          {"launchOptions", Map{{"source", "desktop"}}}}};
    EXPECT_EQ(client.journal().entries(), expected);
}

TEST_F(Push, RegistrationForTypesAloneIsKeptAndJournaled) {
    client.registerForNotificationTypes(7);

    // Registering with types alone keeps an empty list of categories.
    EXPECT_EQ(client.registration(),
              (PushRegistration{PushRegistration::Kind::TypesOnly, UIUserNotificationSettings{7, {}}}));
    // The journal line for types alone has no categories field.
    const std::vector<Value> expected{Map{{"time", kStart}, {"type", "register"}, {"types", 7}}};
    EXPECT_EQ(client.journal().entries(), expected);
}

TEST_F(Push, RegistrationWithSettingsKeepsTheCategoryAndJournalsEveryAction) {
    client.registerWithSettings(settingsWithCategory1());

    // The kept registration equals the settings passed in.
    EXPECT_EQ(client.registration(), (PushRegistration{PushRegistration::Kind::WithSettings, settingsWithCategory1()}));
    // Activation modes are journaled as lowercase words, and the two flags as booleans.
    const Value accept = Map{{"identifier", "action1_identifier"},
                             {"title", "Accept"},
                             {"activationMode", "foreground"},
                             {"authenticationRequired", false},
                             {"destructive", false}};
    const Value reject = Map{{"identifier", "action2_identifier"},
                             {"title", "Reject"},
                             {"activationMode", "background"},
                             {"authenticationRequired", true},
                             {"destructive", true}};
    // Categories are journaled as a list, each with its identifier and its actions in order.
    const std::vector<Value> expected{
        Map{{"time", kStart},
            {"type", "register"},
            {"types", 7},
            {"categories", List{Map{{"identifier", "category1"}, {"actions", List{accept, reject}}}}}}};
    EXPECT_EQ(client.journal().entries(), expected);
}

TEST_F(Push, NoDeviceTokenArrivesAfterRegistering) {
    SystemLogCapture log;

    client.registerForNotificationTypes(7);

    // Registering alone never yields a token.
    EXPECT_EQ(client.deviceToken(), std::nullopt);
    EXPECT_TRUE(log.contains("no push service"));
}

TEST_F(Push, DeviceTokenHandedOverIsKeptAndJournaledAsHex) {
    client.registerDeviceToken(Bytes{0x00, 0xAB, 0x7F, 0xFF});

    EXPECT_EQ(client.deviceToken(), (Bytes{0x00, 0xAB, 0x7F, 0xFF}));
    // The bytes are kept as given and journaled as lowercase hex with two digits per byte, so 0x00
    // becomes "00" and 0x7F becomes "7f".
    const std::vector<Value> expected{Map{{"time", kStart}, {"type", "deviceToken"}, {"token", "00ab7fff"}}};
    EXPECT_EQ(client.journal().entries(), expected);
}

TEST_F(Push, ReceivedNotificationsAreJournaledWithTheirPayload) {
    const Map first{{"aps", Map{{"alert", "新版本"}, {"badge", 1}}}};
    const Map second{{"aps", Map{{"alert", "hello"}}}, {"custom", List{1, "two"}}};

    client.handleRemoteNotification(first);
    client.handleRemoteNotification(second);

    // There is one line per notification, in order, with the payload unchanged, including
    // non-ASCII text and custom fields.
    const std::vector<Value> expected{Map{{"time", kStart}, {"type", "notification"}, {"payload", first}},
                                      Map{{"time", kStart}, {"type", "notification"}, {"payload", second}}};
    EXPECT_EQ(client.journal().entries(), expected);
}

}  // namespace
