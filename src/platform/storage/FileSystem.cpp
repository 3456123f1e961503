/*
 * Wraps POSIX file calls in helpers that report failure as a value. Whole-file writes go through
 * writeTemporary: the bytes land in a hidden, synced temporary file in the target's folder. That
 * file is then renamed over the target (writeAtomically) or moved only if the name is free
 * (renameWithoutReplacing), and the folder is synced last so the rename survives a crash. Reads
 * check the file's type and size before reading and the size again while reading. Listings share
 * listEntries with a filter.
 */
#include "platform/storage/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/runtime/WriteAll.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The rename is only durable once the folder's own entry list reaches the disk.
void syncFolder(const std::string& folder) {
    // O_DIRECTORY makes the open fail for anything but a folder; a failed open or fsync is
    // ignored, because the rename has already happened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A replaced file keeps its permissions; a new one gets the usual rw-r--r--.
mode_t modeForReplacing(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Only the permission, set-id and sticky bits (07777) are kept; stat follows a link, so a
        // link to a regular file passes on its target's mode.
        return existing.st_mode & 07777;
    }
    return 0644;
}

std::string folderOf(const fs::path& target) {
    // A bare name such as "notes.txt" has no parent, so its temporary file goes in the current
    // folder.
    return target.has_parent_path() ? target.parent_path().string() : ".";
}

// Writes the bytes to a new hidden temporary file in the folder and syncs it; answers its path, or
// nothing with errno set (no file is left behind).
std::optional<std::string> writeTemporary(const std::string& folder, const std::string& name, const void* data,
                                          std::size_t size, mode_t mode) {
    // mkostemp replaces the six X's with a unique suffix, so "notes.txt" in "/d" gives a name like
    // "/d/.notes.txt.a1B2c3". The leading dot hides it, and the same folder keeps the later rename
    // on one file system.
    std::string temporary = joinPath(folder, "." + name + ".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // fchmod is needed because mkostemp creates the file as 0600; the && chain stops at the first
    // failing step, leaving that step's errno.
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, std::string_view(static_cast<const char*>(data), size)) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it; if nothing set it, EIO is used so callers
    // still get a reason.
    const int writeError = errno;
    // A failed close can mean the data never reached the file, so it counts as a failed write.
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(temporary.c_str());
        errno = writeError != 0 ? writeError : EIO;
        return std::nullopt;
    }
    return temporary;
}

bool writeAtomically(const std::string& path, const void* data, std::size_t size) {
    const fs::path target(path);
    // A path ending in a slash, such as "dir/", has no file name to write to.
    if (!target.has_filename()) {
        return false;
    }
    const std::string folder = folderOf(target);
    const auto temporary = writeTemporary(folder, target.filename().string(), data, size, modeForReplacing(path));
    if (!temporary) {
        return false;
    }
    // rename replaces the target in one step, so readers see either the old content or the new,
    // never part of it.
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        ::unlink(temporary->c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

// Moves the file to `path` unless something is there already (EEXIST then). File systems without
// the kernel's no-replace rename get a hard link, and those without hard links a look first.
bool renameWithoutReplacing(const std::string& from, const std::string& path) {
    // RENAME_NOREPLACE fails with EEXIST instead of replacing. EINVAL or ENOSYS mean the file
    // system or kernel lacks it, and only those errors lead to the fallbacks.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // link also refuses a name that exists; once it succeeds the file has both names, and removing
    // the temporary name completes the move.
    if (::link(from.c_str(), path.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return false;
    }
    struct stat existing {};
    // lstat, so that even a dangling link at the path counts as taken.
    if (::lstat(path.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), path.c_str()) == 0;
}

}  // namespace

// Plain stat calls, cheap enough to ask often.
bool fileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool createDirectories(const std::string& path, std::string* error) {
    std::error_code code;
    // An empty path is refused as invalid before the library sees it.
    if (path.empty()) {
        code = std::make_error_code(std::errc::invalid_argument);
    } else {
        fs::create_directories(path, code);
        // The extra check turns something already at the path that is not a folder into
        // not_a_directory instead of success.
        if (!code && !isDirectory(path)) {
            code = std::make_error_code(std::errc::not_a_directory);
        }
    }
    if (code && error != nullptr) {
        *error = "cannot create folder " + path + ": " + code.message();
    }
    return !code;
}

std::optional<Bytes> readFile(const std::string& path, std::size_t limit, std::string* problem) {
    const auto fail = [problem](std::string reason) -> std::optional<Bytes> {
        if (problem != nullptr) {
            *problem = std::move(reason);
        }
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO never waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    // fstat on the open descriptor, so the checks apply to the file actually opened, whatever the
    // name points to later.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // The size is checked before any memory is reserved, so an oversized file costs no allocation.
    if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        ::close(fd);
        return fail("larger than " + std::to_string(limit) + " bytes");
    }
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    // A 64 KiB stack buffer per read; a read interrupted by a signal (EINTR) is simply retried.
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        if (count == 0) {
            break;
        }
        // The file may grow while it is read.
        if (static_cast<std::size_t>(count) > limit - bytes.size()) {
            ::close(fd);
            // Comparing with the room left cannot overflow, because bytes.size() never exceeds
            // limit: with limit 100, 90 bytes read and a 20-byte chunk, 20 > 10 fails.
            return fail("larger than " + std::to_string(limit) + " bytes");
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::string& path, const Bytes& bytes) {
    return writeAtomically(path, bytes.data(), bytes.size());
}

bool writeFileAtomically(const std::string& path, std::string_view text) {
    return writeAtomically(path, text.data(), text.size());
}

NewFileOutcome writeNewFileAtomically(const std::string& path, const Bytes& bytes, std::string* error) {
    // The lambda reads errno when it is called, so each failing path sets errno just before
    // calling it.
    const auto fail = [&](NewFileOutcome outcome) {
        if (error != nullptr) {
            *error = std::error_code(errno, std::generic_category()).message();
        }
        return outcome;
    };
    const fs::path target(path);
    if (!target.has_filename()) {
        errno = EINVAL;
        return fail(NewFileOutcome::Failed);
    }
    const std::string folder = folderOf(target);
    // A new file always gets 0644, since there is no earlier file whose mode could be kept.
    const auto temporary = writeTemporary(folder, target.filename().string(), bytes.data(), bytes.size(), 0644);
    if (!temporary) {
        return fail(NewFileOutcome::Failed);
    }
    if (!renameWithoutReplacing(*temporary, path)) {
        // The rename's errno is kept across unlink, so EEXIST still selects Exists and the error
        // text gives the rename's reason.
        const int renameError = errno;
        ::unlink(temporary->c_str());
        errno = renameError;
        return fail(renameError == EEXIST ? NewFileOutcome::Exists : NewFileOutcome::Failed);
    }
    syncFolder(folder);
    return NewFileOutcome::Written;
}

bool appendToFile(const std::string& path, std::string_view bytes) {
    return appendToExistingFile(path, bytes) == AppendOutcome::Appended;
}

AppendOutcome appendToExistingFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as missing; without O_CREAT the open never creates the file.
        return errno == ENOENT ? AppendOutcome::NoSuchFile : AppendOutcome::Failed;
    }
    const bool written = writeAll(fd, bytes);
    // close is checked as well as the write, since a failed close can lose written data.
    return (::close(fd) == 0) && written ? AppendOutcome::Appended : AppendOutcome::Failed;
}

bool removeItem(const std::string& path) {
    std::error_code error;
    // remove_all deletes a folder with its contents and returns how many entries it removed; a
    // path that did not exist gives 0, so the answer is false.
    const auto removed = fs::remove_all(path, error);
    return !error && removed > 0;
}

namespace {

// The names of the folder's entries that `keep` takes, in the order the file system gives them.
template <class Keep>
std::optional<std::vector<std::string>> listEntries(const std::string& path, const Keep& keep) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (;;) {
        // A null answer from readdir means either the end or an error, so errno is cleared before
        // each call and checked afterwards to tell them apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name(entry->d_name);
        // The filter gets the open DIR as well, so it can look an entry up relative to the folder.
        if (name != "." && name != ".." && keep(*folder, *entry)) {
            names.emplace_back(name);
        }
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
    return listEntries(path, [](DIR&, const dirent&) { return true; });
}

// The listing says what each entry is on most file systems; the others answer one look at it.
std::optional<std::vector<std::string>> listRealSubfolders(const std::string& path) {
    return listEntries(path, [](DIR& folder, const dirent& entry) {
        // readdir reports a symbolic link as DT_LNK, never as DT_DIR, so links are left out.
        if (entry.d_type != DT_UNKNOWN) {
            return entry.d_type == DT_DIR;
        }
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW keeps a link to a folder from passing as a folder.
        return ::fstatat(::dirfd(&folder), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    });
}

bool staysInsideFolder(std::string_view relativeName) {
    if (relativeName.empty() || relativeName.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // The loop runs once past the last slash so the final part is checked too. "a/.." splits into
    // "a" and "..", and fails. "a..b" and "..." pass.
    while (start <= relativeName.size()) {
        const std::size_t end = std::min(relativeName.find('/', start), relativeName.size());
        if (relativeName.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        // joinPath("", "x") is "x", and both "d/" and "d" with "x" give "d/x"; nothing is
        // normalized, and a name starting with "/" is still appended after the folder.
        return name;
    }
    if (name.empty()) {
        return folder;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

}  // namespace platform
