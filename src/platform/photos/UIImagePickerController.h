#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/image/UIImage.h"
#include "platform/photos/PhotoLibraryScan.h"
#include "platform/ui/UINavigationController.h"

namespace platform {

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

class UIImagePickerController;

// What the picker hands back.
struct UIImagePickerMediaInfo {
    // The picture as it is in the library, decoded upright (its EXIF orientation applied).
    UIImagePtr UIImagePickerControllerOriginalImage;
    // Its file.
    std::string UIImagePickerControllerReferenceURL;
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    // A picture was chosen; the picker stays until its presenter dismisses it.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                    const UIImagePickerMediaInfo& info) = 0;
    // The user cancelled; the picker stays until its presenter dismisses it.
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

// Picks a photo of the photo library: a navigation stack whose screen shows every picture of the
// pictures folder as a grid of thumbnails, newest first, with a cancel button. Present it; the
// delegate hears the outcome and dismisses it.
class UIImagePickerController : public UINavigationController {
public:
    // The camera is there when the machine has one (a picture camera included); the photo library
    // and the saved photos always.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);

    // A new picker on the photo library.
    static std::shared_ptr<UIImagePickerController> imagePickerController();

    std::string_view className() const override { return "UIImagePickerController"; }

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // The library is the one source this picker shows.
    void setSourceType(UIImagePickerControllerSourceType sourceType) { sourceType_ = sourceType; }
    bool allowsEditing() const { return allowsEditing_; }
    // Pictures are handed back as they are: there is no editing step.
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The grid's side: a picture chosen (decoded here), or cancel.
    void didPick(const PhotoFile& photo);
    void didCancel();

private:
    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
