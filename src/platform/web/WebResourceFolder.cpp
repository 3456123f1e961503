/*
 * Confines a page's file reads to the folder of the page and what lies below it. Each request is
 * turned from an address into a path and resolved on the file system; the folder is resolved too,
 * and the two are compared as paths. An empty folder path refuses everything, and that is what
 * ofPageAt gives for an address that is not a file address. allows and read share the one check in
 * allowedPath.
 */
#include "platform/web/WebResourceFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/storage/FileSystem.h"
#include "platform/web/WebAddress.h"

namespace platform {
namespace {

// The path as the file system resolves it (links followed where they exist), or nothing.
std::optional<std::filesystem::path> resolvedPath(const std::string& path) {
    std::error_code error;
    // lexically_normal collapses "a/../b" first. weakly_canonical then follows links along the
    // part that exists, so a missing file still resolves and is refused later by the read.
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(path).lexically_normal(), error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // lexically_relative is empty when the paths share no root. "." is the folder itself. A first
    // part ".." means outside: folder /a/b and file /a/c/x give "../c/x".
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

WebResourceFolder WebResourceFolder::ofPageAt(const std::string& pageAddress) {
    const auto path = filePathOfAddress(pageAddress);
    // A page that is not a file gets an empty folder path, which allowedPath refuses.
    return WebResourceFolder(path ? std::filesystem::path(*path).parent_path().string() : std::string{});
}

WebResourceFolder::WebResourceFolder(std::string folderPath) : folderPath_(std::move(folderPath)) {}

bool WebResourceFolder::allows(const std::string& fileAddress) const {
    return allowedPath(fileAddress).has_value();
}

std::optional<Bytes> WebResourceFolder::read(const std::string& fileAddress) const {
    const auto path = allowedPath(fileAddress);
    return path ? readFile(*path) : std::nullopt;
}

std::optional<std::string> WebResourceFolder::allowedPath(const std::string& fileAddress) const {
    if (folderPath_.empty()) {
        return std::nullopt;
    }
    // The fragment is dropped so "page.html#top" names the same file as "page.html".
    const auto path = filePathOfAddress(addressWithoutFragment(fileAddress));
    if (!path) {
        return std::nullopt;
    }
    const auto file = resolvedPath(*path);
    // The folder is resolved on each call, so a link that changes is followed as it stands at the
    // time of the read.
    const auto folder = resolvedPath(folderPath_);
    if (!file || !folder || !liesInside(*file, *folder)) {
        return std::nullopt;
    }
    return file->string();
}

}  // namespace platform
