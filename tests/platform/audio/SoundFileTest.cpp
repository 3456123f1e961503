/*
 * Tests that decodeSoundFile bounds the memory a sound file can make it use. A hand-built FLAC
 * header claims half a billion frames but carries no audio. A WAV written with libsndfile runs
 * past kMaxSoundFrames. The first passes if decoding fails or gives an empty buffer that reserved
 * little. The second expects the sound to be cut at exactly the limit.
 */
#include "platform/audio/SoundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

namespace {

// "fLaC" and a last STREAMINFO block of 34 bytes claiming `frames` frames of 16-bit mono at
// 44.1 kHz, and no audio at all: 42 bytes.
std::string flacClaiming(std::uint64_t frames) {
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4);
    bytes += std::string("\x10\x00\x10\x00", 4);
    bytes += std::string(6, '\0');
    // Sample rate (20 bits), channels - 1 (3), bits - 1 (5), frame count (36).
    const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t{0} << 41) | (std::uint64_t{15} << 36) |
                                 (frames & 0xFFFFFFFFFull);
    // Writes the 64 packed bits most significant byte first.
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((packed >> shift) & 0xFF));
    }
    // 4 + 4 + 4 + 6 + 8 + 16 makes the 42 bytes checked below.
    bytes += std::string(16, '\0');
    return bytes;
}

TEST(SoundFile, AHeaderClaimingHalfABillionFramesCostsNoMoreThanItsAudio) {
    testsupport::TempDir dir;
    const std::string path = dir.file("forged.flac");
    // 500,000,000 is below 2^36, so the 36-bit mask keeps it whole.
    const std::string forged = flacClaiming(500'000'000);
    ASSERT_EQ(forged.size(), 42u);
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string_view(forged)));

    const auto sound = platform::decodeSoundFile(path);

    // Refusing the file is also accepted; only a decoded result is checked.
    if (sound) {
        EXPECT_TRUE(sound->samples.empty());
        // 1 << 20 is 1,048,576 samples, far below the 500 million claimed, so the header's count
        // was not used to reserve memory.
        EXPECT_LT(sound->samples.capacity(), 1u << 20);
    }
}

TEST(SoundFile, ALongSoundIsCutOffAtTheLimit) {
    testsupport::TempDir dir;
    const std::string path = dir.file("long.wav");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<std::int16_t> second(48000, 1000);
    // Writes one second per pass while the total is at most the limit, so the file ends more than
    // the limit long.
    for (std::size_t written = 0; written <= platform::kMaxSoundFrames; written += second.size()) {
        sf_writef_short(file, second.data(), static_cast<sf_count_t>(second.size()));
    }
    sf_close(file);

    const auto sound = platform::decodeSoundFile(path);

    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->frameCount(), platform::kMaxSoundFrames);
    // Every written sample is 1000, so the last kept sample shows the kept frames are real audio
    // and not zero fill.
    EXPECT_EQ(sound->samples.back(), 1000);
}

}  // namespace
