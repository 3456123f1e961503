#pragma once

#include "platform/geometry/AffineTransform.h"
#include "platform/geometry/Geometry.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"

namespace platform {

// The properties of a view that animations move, as they are to be seen at one moment.
struct PresentedAppearance {
    Point center;
    Rect bounds;
    AffineTransform transform;
    Point anchorPoint;
    double alpha = 1;
    UIColor backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    UIColor borderColor;
    // Whether an animation of the view is still running at that moment.
    bool animating = false;
};

// The model's values (which are the final ones) with every animation of the view's layer applied
// as it stands at `now`, in the order they were added.
PresentedAppearance presentedAppearance(const UIView& view, TimePoint now);

}  // namespace platform
