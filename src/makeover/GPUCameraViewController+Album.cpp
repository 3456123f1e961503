/*
 * Gives the camera screen its album button. albumAccess checks the photo-library permission: on
 * refusal it shows a placeholder whose tap explains the setting, otherwise it enumerates groups,
 * and albumGroupArrived puts each group's newest thumbnail on the button. A tap then opens the
 * system picker, whose delegate callbacks hand the chosen photo to getImage. library_, lastGroup_,
 * lastThumbnail_ and picturesGathered_ carry state across group callbacks.
 */
#include <cstdio>

#include "makeover/GPUCameraViewController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIAlertController.h"

namespace velorin {

// %g drops trailing zeros, so a size of 375 by 667.5 prints as {375, 667.5}.
std::string sizeText(platform::Size size) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", size.width, size.height);
    return text;
}

void GPUCameraViewController::albumAccess(platform::UIImageView& album) {
    const platform::ALAuthorizationStatus status = platform::ALAssetsLibrary::authorizationStatus();
    if (status == platform::ALAuthorizationStatus::Restricted || status == platform::ALAuthorizationStatus::Denied) {
        platform::systemLog("相册访问受限");
        album.setImage(platform::UIImage::imageNamed("photoAccess.png"));
        // The tap sends photoAccessAlert: through the screen's action table.
        album.addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(self(), "photoAccessAlert:"));
        return;
    }
    // library_ holds the library while it enumerates; albumGroupArrived releases it on a null
    // group.
    library_ = std::make_unique<platform::ALAssetsLibrary>();
    // The block holds only a weak pointer, so groups arriving after the screen is gone are
    // dropped.
    const std::weak_ptr<GPUCameraViewController> screen = self();
    library_->enumerateGroupsWithTypes(
        platform::ALAssetsGroupAll,
        [screen](const std::shared_ptr<platform::ALAssetsGroup>& group) {
            if (const auto alive = screen.lock()) {
                alive->albumGroupArrived(group);
            }
        },
        [](const std::string& error) { platform::systemLog("error --- " + error); });
    // Logs whatever lastGroup_ holds when enumerateGroupsWithTypes returns, or (null).
    platform::systemLog("group -----" + (lastGroup_ ? lastGroup_->name() : std::string("(null)")) + " **");
    album.addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(self(), "clickPhotoImage:"));
}

void GPUCameraViewController::albumGroupArrived(const std::shared_ptr<platform::ALAssetsGroup>& group) {
    // A null group releases the library and changes nothing else.
    if (!group) {
        library_.reset();
        return;
    }
    lastGroup_ = group;
    std::vector<std::shared_ptr<platform::ALAsset>> assets;
    group->enumerateAssetsUsingBlock([&assets](const std::shared_ptr<platform::ALAsset>& asset) {
        if (asset) {
            assets.push_back(asset);
        }
    });
    // The album shows the last thumbnail gathered: that of the group's newest picture that has one.
    // Looked for from the end, a library of thousands of pictures costs one thumbnail per group.
    for (auto asset = assets.rbegin(); asset != assets.rend(); ++asset) {
        // Pictures without a thumbnail are skipped. If none in the group has one, lastThumbnail_
        // keeps an earlier group's.
        if (platform::UIImagePtr thumbnail = (*asset)->thumbnail()) {
            lastThumbnail_ = std::move(thumbnail);
            break;
        }
    }
    // The count adds up over every group of every call.
    picturesGathered_ += assets.size();
    platform::systemLog("photos --- " + std::to_string(picturesGathered_) + " pictures, the last of " + group->name());
    // albumBtn_ is weak, so a button that is gone is simply not updated.
    if (const auto album = albumBtn_.lock()) {
        album->setImage(lastThumbnail_);
    }
}

void GPUCameraViewController::photoAccessAlert() {
    auto alert = std::make_shared<platform::UIAlertController>(
        "无法打开相册", "请为Velorin开启访问相册权限：\n“设置>隐私>照片>Velorin”", platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction("确定", platform::UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void GPUCameraViewController::clickPhotoImage() {
    auto picker = platform::UIImagePickerController::imagePickerController();
    picker->setSourceType(platform::UIImagePickerControllerSourceType::PhotoLibrary);
    // Editing is off, and the delegate reads the original image.
    picker->setAllowsEditing(false);
    picker->setDelegate(self());
    presentViewController(picker, true);
}

void GPUCameraViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::UIImagePickerController& picker, const platform::UIImagePickerMediaInfo& info) {
    const platform::UIImagePtr& photo = info.UIImagePickerControllerOriginalImage;
    // A result without an original image logs {0, 0} and still passes null on to getImage.
    platform::systemLog("originImage:" + sizeText(photo ? photo->size() : platform::Size{}));
    getImage(photo);
    // Dismisses only after getImage has pushed the course screen.
    picker.dismissViewControllerAnimated(true);
}

void GPUCameraViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

}  // namespace velorin
