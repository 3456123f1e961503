#pragma once

#include <mutex>

namespace platform {

// How the app means to use sound. The desktop has no system-wide audio policy to hand it to, so
// the category is kept for whoever asks; players sound the same in every category.
enum class AudioSessionCategory { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // Answers whether the category was taken; every category is.
    bool setCategory(AudioSessionCategory category);
    AudioSessionCategory category() const;

private:
    mutable std::mutex mutex_;
    AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
};

}  // namespace platform
