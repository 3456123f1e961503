#pragma once

#include <optional>
#include <string_view>

#include "platform/clients/WeChatMessages.h"

namespace platform {

// Reads "<app id>://<host>...errCode=<N>..." (the scheme compared without regard to case, the
// error code a whole number, possibly negative, in one of the parts that "/", "?", "&", ";" or
// "#" separate). Nothing for an address of another scheme or without a readable error code.
std::optional<WeChatResponse> decodeWeChatResponseAddress(std::string_view address, std::string_view appId);

}  // namespace platform
