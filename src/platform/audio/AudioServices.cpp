/*
 * Counts system sound requests per sound ID in one process-wide map guarded by a single mutex; no
 * sound is played.
 */
#include "platform/audio/AudioServices.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct PlayedSounds {
    std::mutex mutex;
    std::map<SystemSoundID, std::uint64_t> counts;
};

PlayedSounds& played() {
    static PlayedSounds shared;
    return shared;
}

}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    const std::lock_guard lock(played().mutex);
    ++played().counts[sound];
}

std::uint64_t timesSystemSoundPlayed(SystemSoundID sound) {
    const std::lock_guard lock(played().mutex);
    const auto found = played().counts.find(sound);
    // Uses find rather than operator[], so asking about a sound that was never played answers 0
    // and adds no entry.
    return found != played().counts.end() ? found->second : 0;
}

}  // namespace platform
