/*
 * Image view constructors switch off user interaction, and setters store through assignVisible.
 * imageRectInBounds picks the displayed image, rejects one without area, and lets placeImage fit
 * it into the bounds by content mode.
 */
#include "platform/ui/UIImageView.h"

#include <algorithm>

namespace platform {

namespace {

// Where a picture of `size` lands in `area` for `mode`.
Rect placeImage(Size size, const Rect& area, UIViewContentMode mode) {
    // Scales the picture by `scale` and centres it on the area. For a 200x100 picture in a 100x100
    // area, fit takes min(0.5, 1) = 0.5 and gives 100x50 at y 25; fill takes max = 1 and gives
    // 200x100 at x -50.
    const auto sized = [&](double scale) {
        const Size scaled{size.width * scale, size.height * scale};
        return Rect({area.midX() - scaled.width / 2, area.midY() - scaled.height / 2}, scaled);
    };
    // Edges for the unscaled modes; right and bottom line the picture's far edge up with the
    // area's, so a picture larger than the area overhangs on the near side.
    const double left = area.minX();
    const double right = area.maxX() - size.width;
    const double top = area.minY();
    const double bottom = area.maxY() - size.height;
    const double middleX = area.midX() - size.width / 2;
    const double middleY = area.midY() - size.height / 2;
    switch (mode) {
        case UIViewContentMode::ScaleToFill:
        case UIViewContentMode::Redraw: return area;
        case UIViewContentMode::ScaleAspectFit:
            return sized(std::min(area.size.width / size.width, area.size.height / size.height));
        case UIViewContentMode::ScaleAspectFill:
            return sized(std::max(area.size.width / size.width, area.size.height / size.height));
        case UIViewContentMode::Center: return {{middleX, middleY}, size};
        case UIViewContentMode::Top: return {{middleX, top}, size};
        case UIViewContentMode::Bottom: return {{middleX, bottom}, size};
        case UIViewContentMode::Left: return {{left, middleY}, size};
        case UIViewContentMode::Right: return {{right, middleY}, size};
        case UIViewContentMode::TopLeft: return {{left, top}, size};
        case UIViewContentMode::TopRight: return {{right, top}, size};
        case UIViewContentMode::BottomLeft: return {{left, bottom}, size};
        case UIViewContentMode::BottomRight: return {{right, bottom}, size};
    }
    // A mode outside the listed cases fills the whole area.
    return area;
}

}  // namespace

UIImageView::UIImageView() { setUserInteractionEnabled(false); }

UIImageView::UIImageView(Rect frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(UIImagePtr image)
    : UIView(Rect({}, image ? image->size() : Size{})), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

void UIImageView::setImage(UIImagePtr image) { assignVisible(image_, image); }

void UIImageView::setHighlightedImage(UIImagePtr image) { assignVisible(highlightedImage_, image); }

void UIImageView::setHighlighted(bool highlighted) { assignVisible(highlighted_, highlighted); }

const UIImagePtr& UIImageView::displayedImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Rect UIImageView::imageRectInBounds() const {
    const auto& image = displayedImage();
    if (!image) {
        return {};
    }
    const Size size = image->size();
    // Stops before placeImage, whose fit and fill modes divide by the width and height.
    if (size.width <= 0 || size.height <= 0) {
        return {};
    }
    return placeImage(size, bounds(), contentMode());
}

}  // namespace platform
