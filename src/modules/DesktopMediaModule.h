#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/SoundFile.h"

namespace platform {

// What the desktop window reports, in our own words: the app never sees SDL's.
enum class DesktopEventKind {
    Other,
    Quit,
    Exposed,
    FocusGained,
    FocusLost,
    Hidden,
    Shown,
    // The left mouse button, and the pointer while it moves.
    Press,
    Drag,
    Release,
    Wheel,
};

struct DesktopEvent {
    DesktopEventKind kind = DesktopEventKind::Other;
    // In the window's pixels; for the wheel, where the pointer is.
    int x = 0;
    int y = 0;
    // Wheel steps, positive away from the user whatever the desktop's scrolling direction.
    double clicks = 0;
    bool control = false;
    bool shift = false;
};

// Called on the audio output's own thread to fill `length` bytes of signed 16-bit samples.
using AudioFill = void (*)(void* userdata, unsigned char* stream, int length);

}  // namespace platform

// The entries of the module on SDL and libsndfile: the desktop window, the audio output and sound
// decoding. A failure answers null, zero or false and, where there is room, why in `error`
// (`errorSize` bytes). Never throws.
#define VELORIN_DESKTOP_MEDIA_ENTRY extern "C" __attribute__((visibility("default")))

VELORIN_DESKTOP_MEDIA_ENTRY void* velorinOpenWindow(const char* title, int width, int height, char* error,
                                                    std::size_t errorSize);
VELORIN_DESKTOP_MEDIA_ENTRY void velorinCloseWindow(void* window);
VELORIN_DESKTOP_MEDIA_ENTRY std::uint32_t velorinWindowId(void* window);
// Copies the frame (ARGB, rows `stride` bytes apart) into the window and shows it, stretched when
// the sizes differ.
VELORIN_DESKTOP_MEDIA_ENTRY void velorinPresentFrame(void* window, const unsigned char* pixels, int width, int height,
                                                     int stride);
// Whether an event came, waiting up to `waitMilliseconds` for it; a negative wait only looks.
VELORIN_DESKTOP_MEDIA_ENTRY bool velorinNextDesktopEvent(int waitMilliseconds, platform::DesktopEvent* event);

VELORIN_DESKTOP_MEDIA_ENTRY bool velorinStartAudio(char* error, std::size_t errorSize);
VELORIN_DESKTOP_MEDIA_ENTRY void velorinStopAudio();
// An output device playing what `fill` gives from now on, or 0.
VELORIN_DESKTOP_MEDIA_ENTRY std::uint32_t velorinOpenAudioOutput(int sampleRate, int channels, int bufferFrames,
                                                                 platform::AudioFill fill, void* userdata,
                                                                 char* error, std::size_t errorSize);
VELORIN_DESKTOP_MEDIA_ENTRY void velorinCloseAudioOutput(std::uint32_t device);

// Decodes the file as decodeSoundFile promises.
VELORIN_DESKTOP_MEDIA_ENTRY bool velorinDecodeSoundFile(const char* path, platform::DecodedSound* sound);
