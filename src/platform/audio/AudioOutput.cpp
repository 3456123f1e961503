/*
 * Starts the sound module's audio system at most once until a reset, and keeps the outcome in
 * state under stateMutex. Players call audioOutputStarted before they open a device.
 */
#include "platform/audio/AudioOutput.h"

#include <mutex>
#include <string>

#include "modules/DesktopMediaModule.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/SoundModule.h"
#include "platform/runtime/SystemLog.h"

namespace platform {
namespace {

enum class OutputState { NotTried, Started, Unavailable };

std::mutex stateMutex;
OutputState state = OutputState::NotTried;

}  // namespace

bool audioOutputStarted() {
    std::lock_guard lock(stateMutex);
    if (state == OutputState::NotTried) {
        // Looked up once per process. When the module lacks the function, error keeps its preset
        // message and the state becomes Unavailable until a reset.
        static auto* const start = soundModule().function<decltype(velorinStartAudio)>("velorinStartAudio");
        char error[256] = "the audio module is missing";
        if (start != nullptr && start(error, sizeof error)) {
            state = OutputState::Started;
        } else {
            state = OutputState::Unavailable;
            systemLog(std::string("audio: no audio driver (") + error + "); sounds play silently");
        }
    }
    return state == OutputState::Started;
}

void resetAudioOutputForTesting() {
    std::lock_guard lock(stateMutex);
    // Only a started system is stopped; either way the next audioOutputStarted tries again.
    if (state == OutputState::Started) {
        static auto* const stop = soundModule().function<decltype(velorinStopAudio)>("velorinStopAudio");
        stop();
    }
    state = OutputState::NotTried;
}

}  // namespace platform
