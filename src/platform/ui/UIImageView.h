#pragma once

#include "platform/image/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

// Shows an image fitted into its bounds by its content mode (ScaleToFill by default). Takes no
// touches unless told to.
class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(Rect frame);
    // Sized to the image, at the origin.
    explicit UIImageView(UIImagePtr image);

    std::string_view className() const override { return "UIImageView"; }

    const UIImagePtr& image() const { return image_; }
    void setImage(UIImagePtr image);
    const UIImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(UIImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The highlighted image while highlighted and there is one, else the image.
    const UIImagePtr& displayedImage() const;

    // Where the displayed image lands in the bounds' coordinates for the content mode; an empty
    // rectangle when there is no image or it has no area.
    Rect imageRectInBounds() const;

private:
    UIImagePtr image_;
    UIImagePtr highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace platform
