#include <sndfile.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "modules/DesktopMediaModule.h"

namespace platform {
namespace {

// Read a piece at a time: the frame count in a file's header is only a claim.
constexpr sf_count_t kFramesPerRead = 4096;

std::optional<DecodedSound> decoded(const char* path) {
    // libsndfile reads the format fields of the info when opening for reading: they must be zero.
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        return std::nullopt;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return std::nullopt;
    }
    DecodedSound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> piece(static_cast<std::size_t>(kFramesPerRead) * channels);
    while (sound.samples.size() / channels < kMaxSoundFrames) {
        const sf_count_t framesRead = sf_readf_short(file, piece.data(), kFramesPerRead);
        if (framesRead <= 0) {
            break;
        }
        const std::size_t room = (kMaxSoundFrames - sound.samples.size() / channels) * channels;
        const std::size_t samples = std::min(static_cast<std::size_t>(framesRead) * channels, room);
        sound.samples.insert(sound.samples.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(samples));
    }
    sf_close(file);
    return sound;
}

}  // namespace
}  // namespace platform

bool velorinDecodeSoundFile(const char* path, platform::DecodedSound* sound) {
    try {
        std::optional<platform::DecodedSound> read = platform::decoded(path);
        if (!read) {
            return false;
        }
        *sound = std::move(*read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
