#pragma once

#include <memory>

#include "platform/ui/UIView.h"

namespace velorin {

// The dimmed full-screen background of a tap-to-zoom on the key window. It keeps the view that
// was tapped alive while it shows: the screen that held the view may go (an alert answered while
// the photo is zoomed), and the next tap on the background must still shrink the zoom and take
// it away rather than leave a dead overlay swallowing every touch.
class ZoomBackground : public platform::UIView {
public:
    ZoomBackground(platform::Rect frame, std::shared_ptr<platform::UIView> tapped)
        : UIView(frame), tapped_(std::move(tapped)) {}

    const std::shared_ptr<platform::UIView>& tappedView() const { return tapped_; }

private:
    std::shared_ptr<platform::UIView> tapped_;
};

}  // namespace velorin
