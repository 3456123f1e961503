#include "platform/audio/SoundFile.h"

#include "modules/DesktopMediaModule.h"
#include "platform/audio/SoundModule.h"

namespace platform {

std::optional<DecodedSound> decodeSoundFile(const std::string& path) {
    // Looked up once. A missing function and a failed decode both answer nothing; the module fills
    // sound.
    static auto* const decode = soundModule().function<decltype(velorinDecodeSoundFile)>("velorinDecodeSoundFile");
    DecodedSound sound;
    if (decode == nullptr || !decode(path.c_str(), &sound)) {
        return std::nullopt;
    }
    return sound;
}

}  // namespace platform
