/*
 * Tests the one-argument loadSaveImgSound, which takes its sounds setting from the application
 * delegate's session. The first entry of the delegate's switch list decides: true plays, while
 * false, a missing list or no delegate at all gives a prepared player that stays silent. Whether
 * the SDL disk driver opened the output file shows whether anything played.
 */
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/ui/UIApplication.h"
#include "support/TempDir.h"
#include "ui/LoadVoice.h"

namespace velorin {
namespace {

using audiotest::ScopedEnvironment;

struct SessionCase {
    const char* name;
    bool withDelegate;
    platform::SharedList switches;
    bool sounds;

    friend void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }
};

// Every sample the player sends out lands in a file (SDL's disk driver); the sounds setting comes
// from the session of the application's delegate.
class SoundOfTheSession : public testing::TestWithParam<SessionCase> {
protected:
    // Resetting audio output before and after each case keeps one case's open device from showing
    // up in the next.
    void SetUp() override { platform::resetAudioOutputForTesting(); }
    void TearDown() override {
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::resetAudioOutputForTesting();
    }

    testsupport::TempDir dir;
    // Members initialise in declaration order, so the temporary directory exists before the file
    // path, and the path before the environment variable naming it.
    const std::string output = dir.file("output.raw");
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment outputFile{"SDL_DISKAUDIOFILE", output};
};

TEST_P(SoundOfTheSession, PlaysOnlyWhenTheFirstSwitchIsOn) {
    if (GetParam().withDelegate) {
        auto delegate = std::make_shared<AppDelegate>();
        // The first switch is the sounds setting; the second has no effect on these cases.
        delegate->setSetup_main_section0(GetParam().switches);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
    }

    const auto player = LoadVoice::loadSaveImgSound("finished");

    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPrepared());
    // The volume is 5.0 whether or not the player sounds.
    EXPECT_EQ(player->volume(), 5.0f);
    EXPECT_EQ(audiotest::isOpenInThisProcess(output), GetParam().sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SoundOfTheSession,
    testing::Values(SessionCase{"SoundsOn", true, platform::makeSharedList({true, false}), true},
                    SessionCase{"SoundsOff", true, platform::makeSharedList({false, true}), false},
                    SessionCase{"NoSwitchListYet", true, nullptr, false},
                    SessionCase{"NoDelegate", false, nullptr, false}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin
