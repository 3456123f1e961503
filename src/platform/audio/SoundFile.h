#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A sound as signed 16-bit samples, interleaved by channel.
struct DecodedSound {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;

    std::size_t frameCount() const { return channels > 0 ? samples.size() / channels : 0; }
};

// The most frames decoded from one file: ten minutes at 48 kHz. The app's sounds last seconds.
inline constexpr std::size_t kMaxSoundFrames = 10 * 60 * 48000;

// Nothing when the file is missing or libsndfile cannot decode it. Decoded a piece at a time,
// whatever length the file's header claims, and cut off after kMaxSoundFrames.
std::optional<DecodedSound> decodeSoundFile(const std::string& path);

}  // namespace platform
