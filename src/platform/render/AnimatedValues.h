#pragma once

#include <string_view>

#include "platform/render/PresentedAppearance.h"
#include "platform/ui/CAAnimation.h"

namespace platform {

// The value a key path names in the appearance ("position", "bounds.size", "opacity",
// "transform.rotation.z", …); empty for a key path this renderer does not animate.
AnimationValue valueForKeyPath(const PresentedAppearance& look, std::string_view keyPath);
// Sets it; a sub-key of "transform" replaces that part of the transform (its rotation, scale or
// translation) and keeps the rest. Values of another type than the key path's are ignored.
void setValueForKeyPath(PresentedAppearance& look, std::string_view keyPath, const AnimationValue& value);

// The value `progress` of the way from `from` to `to` (both of one type). Affine transforms move
// through their translation, rotation (the short way round), scale and shear, as layers do; a 3-D
// transform is flattened to the plane first.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double progress);

// `value` moved on by `times` × (to − from), for cumulative repetitions; unchanged for values that
// do not add up.
AnimationValue accumulate(const AnimationValue& value, const AnimationValue& from, const AnimationValue& to, int times);

}  // namespace platform
