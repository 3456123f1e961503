#pragma once

#include "platform/geometry/Geometry.h"

namespace platform {

// The display the app runs on. The desktop host sets its size and scale before the first window
// is made; tests may change them.
class UIScreen {
public:
    static UIScreen& mainScreen();

    // In points; (0, 0, 375, 667) unless the host says otherwise.
    Rect bounds() const { return bounds_; }
    void setBounds(Rect bounds) { bounds_ = bounds; }
    // Pixels per point; 2 unless the host says otherwise.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

private:
    UIScreen() = default;

    Rect bounds_{0, 0, 375, 667};
    double scale_ = 2;
};

}  // namespace platform
