#pragma once

#include "platform/image/UIImage.h"
#include "platform/ui/UIView.h"

namespace velorin {

// What the view and everything inside it look like, as drawn on a transparent bitmap of the view's
// frame size at the main screen's scale; nothing for a view without area.
platform::UIImagePtr pictureOfView(platform::UIView& view);
// The same picture with only the part inside `clip` painted (in the bitmap's points, its top left
// corner at the view's); the rest stays transparent.
platform::UIImagePtr pictureOfView(platform::UIView& view, const platform::Rect& clip);

}  // namespace velorin
