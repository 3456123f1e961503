#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/UIImage.h"
#include "platform/photos/PhotoLibraryScan.h"
#include "platform/values/Value.h"

namespace platform {

enum class ALAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// Every kind of group; the library has one kind, its folders.
inline constexpr std::uint32_t ALAssetsGroupAll = 0xFFFFFFFF;

// A picture of the photo library.
class ALAsset {
public:
    explicit ALAsset(PhotoFile file);

    const PhotoFile& file() const { return file_; }
    // From the process's thumbnail cache, made on the calling thread when it is not there yet (the
    // library makes each group's newest one in the background). None for a picture that does not
    // decode.
    UIImagePtr thumbnail() const;

private:
    PhotoFile file_;
};

// A folder of the photo library with its pictures, oldest first.
class ALAssetsGroup {
public:
    ALAssetsGroup(std::string name, std::string path, std::vector<std::shared_ptr<ALAsset>> assets);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    std::size_t numberOfAssets() const { return assets_.size(); }
    // Each asset in turn, then once with none; on the calling thread.
    void enumerateAssetsUsingBlock(const std::function<void(const std::shared_ptr<ALAsset>&)>& block) const;

private:
    std::string name_;
    std::string path_;
    std::vector<std::shared_ptr<ALAsset>> assets_;
};

// The photo library: the user's pictures folder (PicturesFolder), whose folders are its groups.
class ALAssetsLibrary {
public:
    // The group, or none once every group has come.
    using GroupBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group)>;
    using FailureBlock = std::function<void(const std::string& error)>;

    // A folder the user can read: authorised; one that is there but cannot be read as a folder:
    // denied; no folder yet: not determined.
    static ALAuthorizationStatus authorizationStatus();

    ALAssetsLibrary();
    // Nothing more is delivered, and the work in the background stops.
    ~ALAssetsLibrary();
    ALAssetsLibrary(const ALAssetsLibrary&) = delete;
    ALAssetsLibrary& operator=(const ALAssetsLibrary&) = delete;

    // Reads the library on a background queue, making each group's newest thumbnail there, and
    // delivers each group on the main run loop (see scanPhotoLibrary for their order), then the
    // end; or the failure when the folder cannot be listed.
    void enumerateGroupsWithTypes(std::uint32_t types, GroupBlock groupBlock, FailureBlock failureBlock);

private:
    std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace platform
