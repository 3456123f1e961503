/*
 * Presents the pictures folder as a photo library of groups and assets. enumerateGroupsWithTypes
 * scans the folder on the global queue, wraps each folder's files as assets in a group, and hands
 * each group and then a null end marker to the main run loop. The destructor sets a flag that it
 * shares with that work through a shared_ptr, so the flag outlives the library. Setting it stops
 * the scan between folders and drops deliveries that are already queued.
 */
#include "platform/photos/ALAssetsLibrary.h"

#include <unistd.h>

#include "platform/photos/Thumbnails.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"

namespace platform {

ALAsset::ALAsset(PhotoFile file) : file_(std::move(file)) {}

UIImagePtr ALAsset::thumbnail() const { return ThumbnailCache::shared().thumbnail(file_); }

ALAssetsGroup::ALAssetsGroup(std::string name, std::string path, std::vector<std::shared_ptr<ALAsset>> assets)
    : name_(std::move(name)), path_(std::move(path)), assets_(std::move(assets)) {}

void ALAssetsGroup::enumerateAssetsUsingBlock(const std::function<void(const std::shared_ptr<ALAsset>&)>& block) const {
    for (const auto& asset : assets_) {
        block(asset);
    }
    // The null call marks the end, so a group with no assets gets exactly this one call.
    block(nullptr);
}

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() {
    const std::string folder = PicturesFolder::path();
    // A missing folder counts as not yet determined rather than denied.
    if (!fileExists(folder)) {
        return ALAuthorizationStatus::NotDetermined;
    }
    // A path that exists but is not a directory, or lacks read and search permission for this
    // process, counts as denied.
    const bool readable = isDirectory(folder) && ::access(folder.c_str(), R_OK | X_OK) == 0;
    return readable ? ALAuthorizationStatus::Authorized : ALAuthorizationStatus::Denied;
}

ALAssetsLibrary::ALAssetsLibrary() = default;

ALAssetsLibrary::~ALAssetsLibrary() { *ended_ = true; }

void ALAssetsLibrary::enumerateGroupsWithTypes(std::uint32_t, GroupBlock groupBlock, FailureBlock failureBlock) {
    DispatchQueue::global().async([ended = ended_, folder = PicturesFolder::path(), groupBlock = std::move(groupBlock),
                                   failureBlock = std::move(failureBlock)] {
        // Each main-thread delivery checks the flag again when it runs, so a library destroyed
        // after the delivery was queued gets nothing.
        const auto deliver = [&ended](std::function<void()> delivery) {
            dispatchToMain([ended, delivery = std::move(delivery)] {
                if (!*ended) {
                    delivery();
                }
            });
        };
        const std::optional<std::vector<PhotoFolder>> folders = scanPhotoLibrary(folder);
        if (!folders) {
            deliver([failureBlock, folder] { failureBlock("the pictures folder " + folder + " cannot be listed"); });
            return;
        }
        for (const PhotoFolder& found : *folders) {
            // The flag is checked only between folders. A folder already being wrapped is
            // finished, but its delivery is then dropped.
            if (*ended) {
                return;
            }
            std::vector<std::shared_ptr<ALAsset>> assets;
            for (const PhotoFile& photo : found.photos) {
                assets.push_back(std::make_shared<ALAsset>(photo));
            }
            // The newest is the one a thumbnail of the group is wanted for.
            if (!found.photos.empty()) {
                // The scan sorts each folder oldest first, so back() is the newest. Making its
                // JPEG here keeps that work off the main thread.
                ThumbnailCache::shared().thumbnailJpeg(found.photos.back());
            }
            auto group = std::make_shared<ALAssetsGroup>(found.name, found.path, std::move(assets));
            deliver([groupBlock, group] { groupBlock(group); });
        }
        deliver([groupBlock] { groupBlock(nullptr); });
    });
}

}  // namespace platform
