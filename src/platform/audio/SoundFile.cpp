#include "platform/audio/SoundFile.h"

#include <sndfile.h>

namespace platform {

std::optional<DecodedSound> decodeSoundFile(const std::string& path) {
    // libsndfile reads the format fields of the info when opening for reading: they must be zero.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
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
    sound.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t framesRead = sf_readf_short(file, sound.samples.data(), info.frames);
    sf_close(file);
    sound.samples.resize(static_cast<std::size_t>(framesRead) * static_cast<std::size_t>(info.channels));
    return sound;
}

}  // namespace platform
