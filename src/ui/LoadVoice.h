#pragma once

#include <memory>
#include <string_view>

#include "platform/audio/AudioPlayer.h"

namespace velorin {

// The app's short sound effects: the "wav" resources "result", "finished", "err" and "saveMusic".
class LoadVoice {
public:
    // Sets the audio session to playback, prepares the named sound at volume 5.0 to play once, and
    // starts it when sounds are on (element 0 of the session's settings switches; the caller reads
    // it, an absent list counting as off). The player is returned either way; the caller keeps it
    // for as long as it should sound. Nothing when the app has no such sound or it cannot be decoded.
    static std::shared_ptr<platform::AudioPlayer> loadSaveImgSound(std::string_view name, bool soundsOn);
    // The same, with sounds on when the session's first settings switch is (off without a session).
    static std::shared_ptr<platform::AudioPlayer> loadSaveImgSound(std::string_view name);

    // A player for the resource of that name and type; nothing when there is none or it cannot be
    // decoded.
    static std::shared_ptr<platform::AudioPlayer> getSoundObject(std::string_view name, std::string_view type);
};

}  // namespace velorin
