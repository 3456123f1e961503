#pragma once

#include <optional>
#include <string>

#include "platform/clients/WeChatMessages.h"

namespace platform {

// Writes the request as a share package into a new folder of the outbox (see WeChatClient) and
// answers the folder's path; nothing, and no folder, when the request has nothing to send or a
// file cannot be written.
std::optional<std::string> writeWeChatSharePackage(const std::string& outbox, const WeChatSendRequest& request,
                                                   const std::string& appId);

// Letters, digits and "-._~/" stay; every other byte becomes %XX.
std::string percentEncodedPath(const std::string& path);

}  // namespace platform
