#pragma once

#include <cstdint>

namespace platform {

using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

// Plays a system sound. The desktop has neither a vibration motor nor the phone's system sounds:
// the request is only counted, for whoever wants to know what the app asked for. Thread-safe.
void AudioServicesPlaySystemSound(SystemSoundID sound);
std::uint64_t timesSystemSoundPlayed(SystemSoundID sound);

}  // namespace platform
