#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A picture of the photo library: its file and when it was last changed (seconds since 1970).
struct PhotoFile {
    std::string path;
    double modified = 0;

    friend bool operator==(const PhotoFile&, const PhotoFile&) = default;
};

// A folder of the photo library with its pictures, oldest first (then by name).
struct PhotoFolder {
    std::string name;
    std::string path;
    std::vector<PhotoFile> photos;

    friend bool operator==(const PhotoFolder&, const PhotoFolder&) = default;
};

// The deepest sub-folder looked into, and the most folders and pictures listed in all: a library
// larger than that shows what was found first.
inline constexpr int kMaxPhotoFolderDepth = 4;
inline constexpr std::size_t kMaxLibraryFolders = 1'000;
inline constexpr std::size_t kMaxLibraryPhotos = 20'000;

// The folders of a pictures folder, each a group of the library, empty ones included: its
// sub-folders, depth first in the order of their names, then the folder itself (the camera roll,
// so that its newest picture comes last).
// Hidden files and folders and symbolic links to folders are left out. A missing folder is an
// empty library; nothing when the folder exists but cannot be listed.
std::optional<std::vector<PhotoFolder>> scanPhotoLibrary(const std::string& folder);

// Every picture of the library, newest first.
std::vector<PhotoFile> newestFirst(const std::vector<PhotoFolder>& folders);

}  // namespace platform
