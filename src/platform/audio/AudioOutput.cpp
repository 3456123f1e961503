#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <mutex>
#include <string>

#include "platform/audio/AudioPlayer.h"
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
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            state = OutputState::Started;
        } else {
            state = OutputState::Unavailable;
            systemLog(std::string("audio: no audio driver (") + SDL_GetError() + "); sounds play silently");
        }
    }
    return state == OutputState::Started;
}

void resetAudioOutputForTesting() {
    std::lock_guard lock(stateMutex);
    if (state == OutputState::Started) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    state = OutputState::NotTried;
}

}  // namespace platform
