#pragma once

namespace platform {

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// Picks a photo from a source.
class UIImagePickerController {
public:
    // The camera is there when the machine has one (a picture camera included); the photo library
    // and the saved photos always.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);
};

}  // namespace platform
