#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"

namespace velorin {

// The account server's two exchanges, configured and not started. Query values are
// percent-encoded, so that a model or version text can never add a field of its own.

inline constexpr int kRegistrationTag = 2;
inline constexpr int kLoginTag = 3;
inline constexpr double kAccountTimeOutSeconds = 20;

// GET "<address>?" followed by the fields given, in this order, joined by "&": "name", "phone",
// "passwd", "hw", "sw". Tag 2, 20 s.
std::shared_ptr<platform::HttpRequest> makeRegistrationRequest(const std::string& address,
                                                               const std::optional<std::string>& name,
                                                               const std::optional<std::string>& phone,
                                                               const std::optional<std::string>& passwd,
                                                               const std::optional<std::string>& hw,
                                                               const std::optional<std::string>& sw);

// GET "<address>?id=<id>". Tag 3, 20 s, cookies kept: the account server's session cookie goes
// with the app's later requests.
std::shared_ptr<platform::HttpRequest> makeLoginRequest(const std::string& address, const std::string& id);

}  // namespace velorin
