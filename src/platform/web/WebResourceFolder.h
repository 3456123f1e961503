#pragma once

#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// The folder a page may read from: its own folder and what lies below it. A page's references
// are resolved first and confined afterwards, so "../" that climbs out of the folder, an escaped
// "%2e%2e" and a symbolic link that points outside are all refused alike.
class WebResourceFolder {
public:
    // The folder of the file that a file address names; an address of another kind gives a folder
    // that allows nothing.
    static WebResourceFolder ofPageAt(const std::string& pageAddress);
    explicit WebResourceFolder(std::string folderPath);

    bool allows(const std::string& fileAddress) const;
    // The file's bytes when the address is a file address inside the folder and the file can be
    // read; nothing otherwise.
    std::optional<Bytes> read(const std::string& fileAddress) const;

    const std::string& folderPath() const { return folderPath_; }

private:
    std::optional<std::string> allowedPath(const std::string& fileAddress) const;

    std::string folderPath_;
};

}  // namespace platform
