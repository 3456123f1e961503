/*
 * Writes files whole and readable by the owner only. The bytes go to a hidden, randomly named
 * partial file in the same folder, created exclusively at 0600. It is renamed over the target only
 * after a full write and a successful close, and on any failure the partial file is unlinked.
 */
#include "server/PrivateFiles.h"

#include "server/Sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace refserver {

namespace {

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        // A write interrupted by a signal before any byte went out is retried.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // create_directories' own error is ignored and is_directory decides; chmod then narrows a
    // folder that already existed with wider permissions.
    return std::filesystem::is_directory(folder, error) && ::chmod(folder.c_str(), 0700) == 0;
}

bool writePrivateFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path partial = file.parent_path() / ("." + randomHex(8) + ".partial");
    // O_EXCL refuses any existing entry at that name, so nothing already there is written through.
    const int descriptor = ::open(partial.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    // fchmod sets exactly 0600 whatever the umask took from open's mode.
    const bool written = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, bytes);
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || ::rename(partial.c_str(), file.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace refserver
