#pragma once

#include <string>

namespace refserver {

// Why a request is turned down, and the HTTP status that says so.
struct Refusal {
    int status;
    std::string reason;
};

}  // namespace refserver
