#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/net/HttpError.h"

namespace platform {

// The server an http or https address points at, as "scheme://host:port" with the scheme and host
// in lower case and the scheme's port filled in: what connections, and so the transfers allowed at
// once, are shared by. Only the part before the path is read, and only as far as that needs; curl
// reads the whole address when the transfer starts and refuses one it cannot use.
std::variant<std::string, HttpError> serverOf(std::string_view url);

}  // namespace platform
