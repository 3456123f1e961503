/*
 * Fixed colours shared by the control drawers. All are opaque except the shadow, which is black at
 * 0.2 alpha so it darkens whatever lies under it.
 */
#pragma once

#include "platform/ui/UIColor.h"

namespace platform::systemColors {

inline UIColor tint() { return UIColor::rgb(0, 122.0 / 255, 1); }
inline UIColor green() { return UIColor::rgb(76.0 / 255, 217.0 / 255, 100.0 / 255); }
inline UIColor track() { return UIColor::rgb(0.72, 0.72, 0.72); }
inline UIColor hairline() { return UIColor::rgb(0.9, 0.9, 0.9); }
inline UIColor chevron() { return UIColor::rgb(0.78, 0.78, 0.8); }
inline UIColor shadow() { return UIColor::rgba(0, 0, 0, 0.2); }

}  // namespace platform::systemColors
