#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace platform {

// SDL's last error, cut to fit the caller's buffer.
inline void copySdlError(char* error, std::size_t errorSize) {
    if (error != nullptr && errorSize > 0) {
        std::strncpy(error, SDL_GetError(), errorSize - 1);
        error[errorSize - 1] = '\0';
    }
}

}  // namespace platform
