#pragma once

#include <optional>
#include <string>

#include "platform/net/HttpError.h"

namespace platform {

// A download that has arrived in full under its temporary name. It is moved into place when its
// request's notice runs; if that never happens (the request was cancelled in the meantime), the
// temporary file goes when this does.
class FinishedDownload {
public:
    FinishedDownload(std::string temporaryPath, std::string destination);
    ~FinishedDownload();
    FinishedDownload(const FinishedDownload&) = delete;
    FinishedDownload& operator=(const FinishedDownload&) = delete;

    // Replaces whatever was at the destination.
    std::optional<HttpError> moveIntoPlace();

private:
    std::string temporaryPath_;
    std::string destination_;
    bool inPlace_ = false;
};

}  // namespace platform
