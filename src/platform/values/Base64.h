#pragma once

#include <string>

#include "platform/values/Value.h"

namespace platform {

// Standard base64 with padding.
std::string encodeBase64(const Bytes& bytes);

}  // namespace platform
