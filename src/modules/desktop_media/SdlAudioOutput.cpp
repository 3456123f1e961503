/*
 * Starts SDL's audio subsystem and opens the default output device, which pulls signed 16-bit
 * samples in native byte order from the caller's callback. velorinStartAudio must succeed before a
 * device is opened, and each open device is closed by the id it returned.
 */
#include <SDL.h>

#include "modules/DesktopMediaModule.h"
#include "modules/desktop_media/SdlError.h"

bool velorinStartAudio(char* error, std::size_t errorSize) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::copySdlError(error, errorSize);
        return false;
    }
    return true;
}

void velorinStopAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint32_t velorinOpenAudioOutput(int sampleRate, int channels, int bufferFrames, platform::AudioFill fill,
                                     void* userdata, char* error, std::size_t errorSize) {
    SDL_AudioSpec desired{};
    desired.freq = sampleRate;
    // AUDIO_S16SYS is signed 16-bit in the machine's byte order, matching what AudioFill is told
    // to write.
    desired.format = AUDIO_S16SYS;
    desired.channels = static_cast<Uint8>(channels);
    // The narrowing casts wrap values beyond 255 channels or 65535 frames.
    desired.samples = static_cast<Uint16>(bufferFrames);
    desired.callback = fill;
    desired.userdata = userdata;
    // No format changes allowed: SDL converts to whatever the hardware wants behind the device.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &desired, nullptr, 0);
    if (device == 0) {
        platform::copySdlError(error, errorSize);
        return 0;
    }
    // SDL opens devices paused; unpausing here starts playback at once, so the fill callback may
    // run before this returns.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void velorinCloseAudioOutput(std::uint32_t device) {
    SDL_CloseAudioDevice(device);
}
