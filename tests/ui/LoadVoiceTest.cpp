/*
 * Tests LoadVoice, which loads a named sound from the main bundle into a prepared player, sets the
 * shared audio session to Playback and plays it once only when asked. The SDL disk driver writes
 * every output sample to a temporary file, so what played is compared with the bundled WAV's
 * samples. The remaining tests cover silent players, replacing a held player, unknown names and
 * the lengths of the app's sounds.
 */
#include "ui/LoadVoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioSession.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/storage/Bundle.h"
#include "support/TempDir.h"

using audiotest::ScopedEnvironment;
using velorin::LoadVoice;

namespace {

// Every sample the player sends out lands in a file (SDL's disk driver).
class LoadVoiceOnDisk : public testing::Test {
protected:
    void SetUp() override { platform::resetAudioOutputForTesting(); }
    void TearDown() override { platform::resetAudioOutputForTesting(); }

    testsupport::TempDir dir;
    const std::string output = dir.file("output.raw");
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment outputFile{"SDL_DISKAUDIOFILE", output};
};

TEST_F(LoadVoiceOnDisk, SoundsOnPlaysTheNamedSoundOnceAtFullVolume) {
    // Starting from SoloAmbient shows that the call itself switches the category to Playback.
    platform::AudioSession::sharedInstance().setCategory(platform::AudioSessionCategory::SoloAmbient);
    const std::vector<std::int16_t> expected =
        audiotest::audible(audiotest::wavSamples(*platform::Bundle::main().pathForResource("finished", "wav")));
    ASSERT_FALSE(expected.empty());

    const auto player = LoadVoice::loadSaveImgSound("finished", true);

    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_EQ(player->volume(), 5.0f);
    EXPECT_EQ(player->numberOfLoops(), 0);
    EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioSessionCategory::Playback);
    // Waits for playback to end, then stops the player before the output file is read.
    ASSERT_TRUE(audiotest::waitUntil([&] { return !player->isPlaying(); }));
    player->stop();
    const std::vector<std::int16_t> played = audiotest::audible(audiotest::rawSamples(output));
    ASSERT_GE(played.size(), expected.size());
    // The output starts with the whole sound, and every sample after it must be 0, so the sound
    // played only once.
    EXPECT_EQ(std::vector<std::int16_t>(played.begin(), played.begin() + static_cast<long>(expected.size())), expected);
    for (std::size_t i = expected.size(); i < played.size(); ++i) {
        ASSERT_EQ(played[i], 0) << "sample " << i << " after the sound";
    }
}

TEST_F(LoadVoiceOnDisk, SoundsOffGivesAPreparedPlayerThatSoundsNothing) {
    // Sounds off still gives a prepared player, but the output device is never opened and the file
    // stays empty.
    const auto player = LoadVoice::loadSaveImgSound("saveMusic", false);

    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->volume(), 5.0f);
    EXPECT_FALSE(audiotest::isOpenInThisProcess(output));
    EXPECT_TRUE(audiotest::rawSamples(output).empty());
}

TEST_F(LoadVoiceOnDisk, ANewSoundInTheCallersPlaceStopsTheOldOne) {
    auto held = LoadVoice::loadSaveImgSound("result", true);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(audiotest::isOpenInThisProcess(output));

    // Overwriting the held pointer releases the old player, whose output device then closes.
    held = LoadVoice::loadSaveImgSound("err", false);

    EXPECT_FALSE(audiotest::isOpenInThisProcess(output));
}

TEST_F(LoadVoiceOnDisk, EveryCallSetsThePlaybackCategoryAgain) {
    ASSERT_NE(LoadVoice::loadSaveImgSound("err", false), nullptr);
    platform::AudioSession::sharedInstance().setCategory(platform::AudioSessionCategory::SoloAmbient);

    // Even a silent call sets Playback again, after the category was changed back.
    ASSERT_NE(LoadVoice::loadSaveImgSound("err", false), nullptr);

    EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioSessionCategory::Playback);
}

TEST(LoadVoice, UnknownSoundGivesNoPlayer) {
    EXPECT_EQ(LoadVoice::loadSaveImgSound("applause", true), nullptr);
    // An unknown name or a wrong extension gives nullptr.
    EXPECT_EQ(LoadVoice::getSoundObject("result", "mp3"), nullptr);
}

class AppSound : public testing::TestWithParam<const char*> {};

TEST_P(AppSound, IsAShortWavResource) {
    const auto player = LoadVoice::getSoundObject(GetParam(), "wav");

    ASSERT_NE(player, nullptr);
    // Each of the app's sounds lasts between 0.2 s and 1 s.
    EXPECT_GT(player->duration(), 0.2);
    EXPECT_LT(player->duration(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Names, AppSound, testing::Values("result", "finished", "err", "saveMusic"));

}  // namespace
