/*
 * Plays a decoded sound through a device opened from the sound module. The player owns a Playback
 * whose address goes to the output as callback data. The output's thread calls fillOutput, which
 * copies scaled frames and counts loops, while the owner starts, stops and configures the sound.
 * play sets the position and flags before it opens the device, and stop closes the device before
 * it touches the position again.
 */
#include "platform/audio/AudioPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "modules/DesktopMediaModule.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundModule.h"
#include "platform/audio/SoundFile.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// Short enough that a sound starts promptly, long enough not to starve on a busy machine.
constexpr int kOutputBufferFrames = 1024;

float gainForVolume(float volume) {
    // NaN gives silence; any other volume is clamped to 0...1, so 5.0 gives 1.0 and -2.0 gives
    // 0.0.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

struct AudioPlayer::Playback {
    explicit Playback(DecodedSound decoded) : sound(std::move(decoded)) {}

    DecodedSound sound;
    bool prepared = false;
    float volume = 1.0f;
    int numberOfLoops = 0;
    std::uint32_t device = 0;

    // Read by the output's thread while a device is open.
    std::atomic<float> gain{1.0f};
    std::atomic<bool> playing{false};
    // Changed by the output's thread while a device is open, by the owner only while none is.
    std::size_t nextFrame = 0;
    int loopsLeft = 0;

    // Hands out frames until the last loop ends, then silence.
    void fill(std::int16_t* out, std::size_t frames) {
        const auto channels = static_cast<std::size_t>(sound.channels);
        const std::size_t total = sound.frameCount();
        // Read once per buffer, so a volume change is heard from the next buffer.
        const float scale = gain.load();
        std::size_t written = 0;
        // For a 1000-frame sound at nextFrame 900 asked for 1024 frames, count is 100 and
        // nextFrame wraps to 0. With loopsLeft 0 playing turns false, and the remaining 924 frames
        // are zeroed. A negative loopsLeft is never decremented, so the sound repeats until stop.
        while (written < frames && playing.load() && total > 0) {
            const std::size_t count = std::min(frames - written, total - nextFrame);
            const std::int16_t* from = sound.samples.data() + nextFrame * channels;
            for (std::size_t i = 0; i < count * channels; ++i) {
                // scale is at most 1, so the rounded product stays within the 16-bit range.
                out[written * channels + i] = static_cast<std::int16_t>(std::lround(from[i] * scale));
            }
            written += count;
            nextFrame += count;
            if (nextFrame == total) {
                nextFrame = 0;
                if (loopsLeft == 0) {
                    playing = false;
                } else if (loopsLeft > 0) {
                    --loopsLeft;
                }
            }
        }
        if (total == 0) {
            playing = false;
        }
        std::fill(out + written * channels, out + frames * channels, std::int16_t{0});
    }

    static void fillOutput(void* userdata, unsigned char* stream, int length) {
        auto* playback = static_cast<Playback*>(userdata);
        // length is in bytes: 4096 bytes of stereo 16-bit audio give 1024 frames.
        const auto frames =
            static_cast<std::size_t>(length) / (sizeof(std::int16_t) * static_cast<std::size_t>(playback->sound.channels));
        playback->fill(reinterpret_cast<std::int16_t*>(stream), frames);
    }
};

std::shared_ptr<AudioPlayer> AudioPlayer::playerWithContentsOfFile(const std::string& path) {
    std::optional<DecodedSound> sound = decodeSoundFile(path);
    if (!sound) {
        return nullptr;
    }
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(std::make_unique<Playback>(std::move(*sound))));
}

AudioPlayer::AudioPlayer(std::unique_ptr<Playback> playback) : playback_(std::move(playback)) {}

AudioPlayer::~AudioPlayer() {
    // The device is closed before playback_ is freed, because the output's thread holds a raw
    // pointer to it.
    stop();
}

bool AudioPlayer::prepareToPlay() {
    // The result is ignored: a machine without audio still counts as prepared.
    audioOutputStarted();
    playback_->prepared = true;
    return true;
}

bool AudioPlayer::isPrepared() const {
    return playback_->prepared;
}

bool AudioPlayer::play() {
    // A sound that is already playing is not restarted.
    if (isPlaying()) {
        return true;
    }
    prepareToPlay();
    // Closes any device that an earlier play left open and still sends silence to.
    closeOutput();
    if (!audioOutputStarted()) {
        return false;
    }
    static auto* const open = soundModule().function<decltype(velorinOpenAudioOutput)>("velorinOpenAudioOutput");
    // The output's thread may ask for samples as soon as the device is open.
    playback_->nextFrame = 0;
    playback_->loopsLeft = playback_->numberOfLoops;
    playback_->playing = true;
    char error[256] = "the audio module is missing";
    const std::uint32_t device = open == nullptr ? 0 : open(playback_->sound.sampleRate, playback_->sound.channels, kOutputBufferFrames,
                                      &Playback::fillOutput, playback_.get(), error, sizeof error);
    // A device id of 0 means failure, as it does when the module lacks the open function.
    if (device == 0) {
        playback_->playing = false;
        systemLog(std::string("audio: no output device (") + error + "); playing silently");
        return false;
    }
    playback_->device = device;
    return true;
}

void AudioPlayer::stop() {
    // playing drops first, so the output's thread writes silence. The device then closes before
    // the owner resets nextFrame.
    playback_->playing = false;
    closeOutput();
    playback_->nextFrame = 0;
}

void AudioPlayer::closeOutput() {
    if (playback_->device != 0) {
        static auto* const close = soundModule().function<decltype(velorinCloseAudioOutput)>("velorinCloseAudioOutput");
        close(playback_->device);
        playback_->device = 0;
    }
}

bool AudioPlayer::isPlaying() const {
    return playback_->playing.load();
}

double AudioPlayer::duration() const {
    const DecodedSound& sound = playback_->sound;
    // 96000 frames at 48000 Hz give 2.0 seconds.
    return static_cast<double>(sound.frameCount()) / sound.sampleRate;
}

void AudioPlayer::setVolume(float volume) {
    playback_->volume = volume;
    playback_->gain = gainForVolume(volume);
}

float AudioPlayer::volume() const {
    return playback_->volume;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    playback_->numberOfLoops = loops;
}

int AudioPlayer::numberOfLoops() const {
    return playback_->numberOfLoops;
}

}  // namespace platform
