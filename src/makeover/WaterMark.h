#pragma once

#include <string>

#include "platform/geometry/Geometry.h"
#include "platform/image/UIImage.h"

namespace velorin {

// Picture operations for marking and framing photos: find the faces, cut an elliptical portrait
// around a rectangle, and put a caption, a text or a logo onto a picture. Each returns a new image
// of scale 1, or nothing when given no image or when no bitmap can be made for the result. The
// operations that work on "the stored pixels" read them as they are kept, without turning them by
// the orientation flag. Main thread only (the face classifier is shared with the face check).
class WaterMark {
public:
    // The union of the faces the face check's classifier finds in the stored pixels, in their pixel
    // coordinates; with no face, the empty rectangle (width / 2, height / 2, 0, 0) at the centre of
    // the image's size in points.
    static platform::Rect rectWithFaces(const platform::UIImage& image);

    // An elliptical portrait around the rectangle (in the stored pixels' coordinates): the crop
    // reaches a quarter of the rectangle's width out on each side and half its height above it,
    // clamped at the left and top edges; a rectangle without width or height crops the whole
    // image. The ellipse inscribed in the crop keeps the picture, with a red rim 1 point wide inside
    // its edge; the corners are transparent.
    static platform::UIImagePtr circleImage(const platform::UIImagePtr& image, const platform::Rect& param);

    // A red bold caption (20 points) below the stored pixels, in a box as wide as the text is tall
    // when wrapped at 100 points and as tall as one line of it; the bitmap grows by those two.
    static platform::UIImagePtr addTextC(const platform::UIImagePtr& image, const std::string& text);

    // The stored pixels in a bitmap 200 points wide (a wider picture is cut there) with a red bold
    // text (16 points) over its top left, within 200 × 80.
    static platform::UIImagePtr addText(const platform::UIImagePtr& image, const std::string& text);

    // The stored pixels of the logo at the lower right corner of those of the image, each at its
    // size in whole points (fractions dropped); `text` is the logo image.
    static platform::UIImagePtr addImageLogo(const platform::UIImagePtr& image, const platform::UIImagePtr& text);

    // The image as shown with the mark as shown over it, 100 × 25 points at its bottom edge, 10
    // points in from the right edge.
    static platform::UIImagePtr addImage(const platform::UIImagePtr& image, const platform::UIImagePtr& addMsakImage);
};

}  // namespace velorin
