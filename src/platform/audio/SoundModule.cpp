#include "platform/audio/SoundModule.h"

namespace platform {

// One sound module, built on the first call and shared by every caller.
LoadableModule& soundModule() {
    static LoadableModule module(VELORIN_DESKTOP_MEDIA_MODULE, "decode and play sounds");
    return module;
}

}  // namespace platform
