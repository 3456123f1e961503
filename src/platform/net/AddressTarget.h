#pragma once

#include <optional>
#include <string>

namespace platform {

// Whom an address makes the HTTP client talk to, as the client itself reads it: the scheme, the
// user name and password if any, the host and the port (the scheme's default filled in), as
// "scheme://user:password@host:port". Nothing for an address the client cannot read.
std::optional<std::string> addressTarget(const std::string& url);

}  // namespace platform
