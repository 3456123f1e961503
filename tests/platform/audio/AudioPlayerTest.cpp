/*
 * Tests AudioPlayer by sending SDL's output to its disk driver, which records every played sample
 * in a raw file, and comparing that recording with the WAV each test writes. The DiskAudio fixture
 * sets the driver and output file through scoped environment variables and resets the audio output
 * around each test. Each test writes a tone to a temporary WAV and opens a player on it.
 * playToTheEnd plays the sound, polls until it stops and strips leading silence from the
 * recording, so tests can compare sample for sample. Two tests outside the fixture cover a driver
 * that does not exist and files that hold no sound.
 */
#include "platform/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioTestSupport.h"
#include "support/TempDir.h"

using audiotest::ScopedEnvironment;
using platform::AudioPlayer;

namespace {

// Used both as the WAV's rate and to turn frame counts into seconds: kRate / 10 is 2205 frames,
// which is the 0.1 s the duration checks expect.
constexpr int kRate = 22050;

// A tenth of a second that starts with sound and reaches both ends of the sample range.
std::vector<std::int16_t> testTone(std::size_t frames = kRate / 10) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // At 22050 Hz a 441 Hz sine repeats exactly every 50 samples.
        samples[i] = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2 * M_PI * 441.0 * i / kRate)));
    }
    // sin(0) is 0, and audible() would strip a silent first sample and shift every comparison by
    // one, so the tone must start with sound.
    samples[0] = 1200;
    // The two extremes make a gain of 1 pass them unchanged and a gain of 0.5 turn -32768 into
    // -16384, within the tolerance of 1.
    samples[1] = 32767;
    samples[2] = -32768;
    return samples;
}

std::vector<std::int16_t> prefix(const std::vector<std::int16_t>& samples, std::size_t count) {
    // The count is clamped to the size, so a recording that is too short gives a shorter vector
    // that fails the equality check instead of reading past the end.
    return {samples.begin(), samples.begin() + static_cast<long>(std::min(count, samples.size()))};
}

// An empty range, with from at or past the end, counts as silent.
bool allSilent(const std::vector<std::int16_t>& samples, std::size_t from) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            return false;
        }
    }
    return true;
}

// SDL's disk driver writes every sample the device plays to a file, in the device's format.
class DiskAudio : public testing::Test {
protected:
    // The environment members are built before SetUp runs, so this reset happens after the driver
    // and output file are already set for this test.
    void SetUp() override { platform::resetAudioOutputForTesting(); }
    void TearDown() override { platform::resetAudioOutputForTesting(); }

    // Every call overwrites the same sound.wav; for stereo the samples are interleaved, left
    // channel first.
    std::shared_ptr<AudioPlayer> playerFor(const std::vector<std::int16_t>& samples, int channels = 1) {
        const std::string path = dir.file("sound.wav");
        audiotest::writeWav(path, samples, kRate, channels);
        return AudioPlayer::playerWithContentsOfFile(path);
    }

    // Plays the sound to its end and answers what reached the output from its first sound on.
    std::vector<std::int16_t> playToTheEnd(AudioPlayer& player) {
        // EXPECT rather than ASSERT because the helper returns a value; a failure is recorded and
        // the recording is still returned.
        EXPECT_TRUE(player.play());
        EXPECT_TRUE(audiotest::waitUntil([&] { return !player.isPlaying(); }));
        // Stopping closes the device, which keeps the output file open while it is open, before
        // the file is read.
        player.stop();
        return audiotest::audible(audiotest::rawSamples(output));
    }

    testsupport::TempDir dir;
    const std::string output = dir.file("output.raw");
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment outputFile{"SDL_DISKAUDIOFILE", output};
};

// The volume passed to setVolume and the factor the played samples should show.
struct VolumeCase {
    float volume;
    float gain;
};

class PlayerVolume : public DiskAudio, public testing::WithParamInterface<VolumeCase> {};

TEST_P(PlayerVolume, ScalesTheSamplesByTheVolumeClampedToOneAndKeepsTheVolumeAsGiven) {
    const std::vector<std::int16_t> tone = testTone();
    const auto player = playerFor(tone);
    ASSERT_NE(player, nullptr);
    player->setVolume(GetParam().volume);

    const std::vector<std::int16_t> played = playToTheEnd(*player);

    // volume() gives back the value as set, even when it is 5 or -1.
    EXPECT_EQ(player->volume(), GetParam().volume);
    const float gain = GetParam().gain;
    // At gain 0 every sample is zero, so audible() strips them all. The raw recording must still
    // hold at least the tone's length, showing the device played silence.
    if (gain == 0.0f) {
        EXPECT_TRUE(played.empty());
        EXPECT_GE(audiotest::rawSamples(output).size(), tone.size());
    } else if (gain == 1.0f) {
        EXPECT_EQ(prefix(played, tone.size()), tone);
    } else {
        ASSERT_GE(played.size(), tone.size());
        for (std::size_t i = 0; i < tone.size(); ++i) {
            // The tolerance of 1 allows for rounding, as with 32767 * 0.5 = 16383.5.
            ASSERT_NEAR(played[i], tone[i] * gain, 1.0) << "sample " << i;
        }
    }
}

// 5 clamps to a gain of 1 and -1 clamps to a gain of 0.
INSTANTIATE_TEST_SUITE_P(Volumes, PlayerVolume,
                         testing::Values(VolumeCase{5.0f, 1.0f}, VolumeCase{1.0f, 1.0f}, VolumeCase{0.5f, 0.5f},
                                         VolumeCase{0.0f, 0.0f}, VolumeCase{-1.0f, 0.0f}));

TEST_F(DiskAudio, PlaysOnceAndThenOnlySilence) {
    const std::vector<std::int16_t> tone = testTone();
    const auto player = playerFor(tone);
    ASSERT_NE(player, nullptr);

    const std::vector<std::int16_t> played = playToTheEnd(*player);

    EXPECT_EQ(prefix(played, tone.size()), tone);
    // Only zeros after the tone shows the sound did not repeat.
    EXPECT_TRUE(allSilent(played, tone.size()));
}

TEST_F(DiskAudio, EachLoopPlaysTheSoundOnceMore) {
    const std::vector<std::int16_t> tone = testTone();
    const auto player = playerFor(tone);
    ASSERT_NE(player, nullptr);
    // Two loops mean three plays in all.
    player->setNumberOfLoops(2);

    const std::vector<std::int16_t> played = playToTheEnd(*player);

    std::vector<std::int16_t> threeTimes = tone;
    threeTimes.insert(threeTimes.end(), tone.begin(), tone.end());
    threeTimes.insert(threeTimes.end(), tone.begin(), tone.end());
    EXPECT_EQ(prefix(played, threeTimes.size()), threeTimes);
    EXPECT_TRUE(allSilent(played, threeTimes.size()));
}

TEST_F(DiskAudio, StereoSamplesKeepTheirChannels) {
    std::vector<std::int16_t> stereo;
    for (const std::int16_t sample : testTone()) {
        stereo.push_back(sample);
        // The right channel is the negated half of the left, so a swap or a mix of channels
        // changes the samples. -(-32768) / 2 is computed in int and gives 16384, which fits.
        stereo.push_back(static_cast<std::int16_t>(-sample / 2));
    }
    const auto player = playerFor(stereo, 2);
    ASSERT_NE(player, nullptr);

    const std::vector<std::int16_t> played = playToTheEnd(*player);

    EXPECT_EQ(prefix(played, stereo.size()), stereo);
    // Duration counts frames, not samples: 2205 frames at 22050 Hz is 0.1 s, though the file holds
    // 4410 samples.
    EXPECT_DOUBLE_EQ(player->duration(), 0.1);
}

TEST_F(DiskAudio, StopEndsTheSoundAndReleasesTheOutput) {
    // Ten seconds of sound, so it is still playing when the test stops it.
    const auto player = playerFor(testTone(kRate * 10));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(audiotest::isOpenInThisProcess(output));

    player->stop();

    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(audiotest::isOpenInThisProcess(output));
    // A recording shorter than the whole sound shows that stop cut it off.
    EXPECT_LT(audiotest::rawSamples(output).size(), static_cast<std::size_t>(kRate * 10));
}

TEST_F(DiskAudio, DroppingThePlayerStopsTheSound) {
    auto player = playerFor(testTone(kRate * 10));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(audiotest::isOpenInThisProcess(output));

    // Dropping the only shared_ptr must close the device as stop does.
    player.reset();

    EXPECT_FALSE(audiotest::isOpenInThisProcess(output));
}

TEST_F(DiskAudio, PlayAfterStopStartsAgainFromTheBeginning) {
    const std::vector<std::int16_t> tone = testTone(kRate * 10);
    const auto player = playerFor(tone);
    ASSERT_NE(player, nullptr);
    const auto outputHolds = [&](std::size_t samples) {
        // Each 16-bit sample takes two bytes in the raw file.
        return audiotest::waitUntil([&] { return audiotest::fileBytes(output).size() >= samples * 2; });
    };
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(outputHolds(8192));
    player->stop();

    ASSERT_TRUE(player->play());
    ASSERT_TRUE(outputHolds(8192));
    player->stop();

    // Only the first 4096 audible samples are compared, half of the 8192 each play was waited for.
    EXPECT_EQ(prefix(audiotest::audible(audiotest::rawSamples(output)), 4096), prefix(tone, 4096));
}

TEST(AudioPlayerWithoutOutput, IsPreparedAndPlaysSilentlyWithoutError) {
    testsupport::TempDir dir;
    audiotest::writeWav(dir.file("sound.wav"), testTone(), kRate, 1);
    ScopedEnvironment driver("SDL_AUDIODRIVER", "nonexistent");
    // The reset comes after the bad driver is set, so the next output the player opens uses it.
    platform::resetAudioOutputForTesting();
    const auto player = AudioPlayer::playerWithContentsOfFile(dir.file("sound.wav"));
    ASSERT_NE(player, nullptr);

    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_TRUE(player->isPrepared());
    // Without a device, preparing still succeeds, but play reports false and stop does nothing
    // harmful.
    EXPECT_FALSE(player->play());
    EXPECT_FALSE(player->isPlaying());
    player->stop();
    EXPECT_DOUBLE_EQ(player->duration(), 0.1);

    // This test has no fixture TearDown, so it resets the output itself.
    platform::resetAudioOutputForTesting();
}

TEST(AudioPlayerFile, ThatIsMissingOrNoSoundGivesNoPlayer) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("text.wav")) << "this is not a sound";
    std::ofstream(dir.file("empty.wav")).close();

    // A missing file, a text file and a zero-byte file must each give a null player.
    for (const char* name : {"missing.wav", "text.wav", "empty.wav"}) {
        EXPECT_EQ(AudioPlayer::playerWithContentsOfFile(dir.file(name)), nullptr) << name;
    }
}

}  // namespace
