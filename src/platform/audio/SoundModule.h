#pragma once

#include "platform/runtime/LoadableModule.h"

namespace platform {

// The module on SDL and libsndfile that decodes and plays sounds: opened with the first sound, so
// that a launch neither maps nor relocates the audio libraries and the dozens they pull in.
LoadableModule& soundModule();

}  // namespace platform
