#include "platform/net/FinishedDownload.h"

#include <filesystem>
#include <system_error>

namespace platform {

FinishedDownload::FinishedDownload(std::string temporaryPath, std::string destination)
    : temporaryPath_(std::move(temporaryPath)), destination_(std::move(destination)) {}

FinishedDownload::~FinishedDownload() {
    if (!inPlace_) {
        std::error_code ignored;
        std::filesystem::remove(temporaryPath_, ignored);
    }
}

std::optional<HttpError> FinishedDownload::moveIntoPlace() {
    std::error_code error;
    std::filesystem::rename(temporaryPath_, destination_, error);
    if (error) {
        return HttpError{HttpError::FileError,
                         "Cannot put the download in place at " + destination_ + ": " + error.message()};
    }
    inPlace_ = true;
    return std::nullopt;
}

}  // namespace platform
