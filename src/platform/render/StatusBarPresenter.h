#pragma once

#include "platform/render/DrawContext.h"
#include "platform/ui/UIApplication.h"

namespace platform {

// The status bar over the top of the screen: signal dots, the clock's time and a battery, in black
// on the app's own background. It follows the application's hidden flag, fading or sliding over
// kTransitionDuration when the flag changed with that animation since the frame before.
class StatusBarPresenter {
public:
    static constexpr double kTransitionDuration = 0.35;

    // Draws in the window's coordinates (its top left at the origin).
    void draw(DrawContext& context, double width);

private:
    // How much of the bar shows at `now`, from 0 (gone) to 1.
    double shownFraction(TimePoint now) const;
    void noteFlag(bool hidden, TimePoint now);

    bool seen_ = false;
    bool hidden_ = false;
    TimePoint changedAt_ = 0;
    UIStatusBarAnimation animation_ = UIStatusBarAnimation::None;
};

}  // namespace platform
