/*
 * Walks the pictures folder into a list of folders, each with its picture files sorted oldest
 * first. Scanner recurses depth-first with one photo count shared by the whole walk. It appends
 * each folder after its subfolders, so a parent comes after its children and the root comes last.
 * newestFirst then flattens such a list into a single list, newest first.
 */
#include "platform/photos/PhotoLibraryScan.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/image/PictureFileNames.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

double modifiedSeconds(const fs::directory_entry& entry) {
    std::error_code error;
    const auto written = entry.last_write_time(error);
    // An unreadable time counts as 0, so such a file sorts among the oldest.
    if (error) {
        return 0;
    }
    const auto system = fs::file_time_type::clock::to_sys(written);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

bool olderFirst(const PhotoFile& a, const PhotoFile& b) {
    // Equal times fall back to the path, so the order does not depend on listing order.
    return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
}

class Scanner {
public:
    // Nothing when the folder cannot be listed.
    bool scan(const fs::path& folder, int depth, std::vector<PhotoFolder>& found) {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error) {
            return false;
        }
        std::vector<fs::directory_entry> subfolders;
        PhotoFolder here{folder.filename().string(), folder.string(), {}};
        for (const fs::directory_entry& entry : entries) {
            const std::string name = entry.path().filename().string();
            // Names starting with a dot are skipped, whether files or folders.
            if (name.empty() || name.front() == '.') {
                continue;
            }
            std::error_code kind;
            // is_directory follows symlinks but is_symlink does not, so linked folders are not
            // entered, while a linked picture file still counts.
            if (entry.is_directory(kind) && !entry.is_symlink(kind)) {
                subfolders.push_back(entry);
            } else if (entry.is_regular_file(kind) && isPictureFileName(name) && listed_ < kMaxLibraryPhotos) {
                here.photos.push_back({entry.path().string(), modifiedSeconds(entry)});
                ++listed_;
            }
        }
        // Directory entries compare by path, so subfolders are scanned in path order.
        std::sort(subfolders.begin(), subfolders.end());
        if (depth < kMaxPhotoFolderDepth) {
            for (const fs::directory_entry& subfolder : subfolders) {
                // The + 1 leaves room in kMaxLibraryFolders for this folder, which is appended
                // after them. A subfolder that cannot be listed is skipped, so only the top
                // folder's failure reaches the caller.
                if (found.size() + 1 < kMaxLibraryFolders) {
                    scan(subfolder.path(), depth + 1, found);
                }
            }
        }
        std::sort(here.photos.begin(), here.photos.end(), olderFirst);
        found.push_back(std::move(here));
        return true;
    }

private:
    // A single Scanner serves the whole walk, so the kMaxLibraryPhotos cap counts the photos of
    // every folder together.
    std::size_t listed_ = 0;
};

}  // namespace

std::optional<std::vector<PhotoFolder>> scanPhotoLibrary(const std::string& folder) {
    std::error_code error;
    // A missing folder is an empty library, not a failure.
    if (!fs::exists(folder, error)) {
        return std::vector<PhotoFolder>{};
    }
    std::vector<PhotoFolder> found;
    if (!Scanner().scan(folder, 0, found)) {
        return std::nullopt;
    }
    return found;
}

std::vector<PhotoFile> newestFirst(const std::vector<PhotoFolder>& folders) {
    std::vector<PhotoFile> photos;
    for (const PhotoFolder& folder : folders) {
        photos.insert(photos.end(), folder.photos.begin(), folder.photos.end());
    }
    std::sort(photos.begin(), photos.end(), [](const PhotoFile& a, const PhotoFile& b) { return olderFirst(b, a); });
    return photos;
}

}  // namespace platform
