#pragma once

#include <memory>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace velorin {

// The click extension of every image view: a near twin of ClickImage's zoom that nothing in the
// app turns on (ClickImage has its own). Its zoom is one for the whole process:
//
// - canClickIt: adds a one-tap recognizer calling tapIt: and lets the view take touches, whatever
//   its argument; once per view.
// - tapIt: shows the recognizer's view with showImage:.
// - showImage: puts a full-screen background (black at alpha 0.5, itself at opacity 0) on the key
//   window, holding a copy of the view's picture (tag 1) where the view lies; then over 0.5 s the
//   view fades out, the copy grows to the screen's width in the picture's proportions, centred on
//   the height, and the background fades in. A tap on the background calls hideImage:.
// - hideImage: over 0.3 s the copy goes back to where the view lies and the background fades out;
//   at the end the view is shown again and the background taken away.
//
// While it shows, the background keeps the view alive (see ZoomBackground).
class UIImageViewClick : public platform::ActionTarget {
public:
    static constexpr int kEnlargedCopyTag = 1;
    static constexpr double kGrowSeconds = 0.5;
    static constexpr double kShrinkSeconds = 0.3;

    static void canClickIt(platform::UIImageView& view, bool clickable);
    static void tapIt(platform::UITapGestureRecognizer& recognizer);
    static void showImage(platform::UIImageView& view);
    static void hideImage(platform::UITapGestureRecognizer& recognizer);

    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

private:
    // The target of every recognizer the extension adds: its operations belong to no view.
    static std::shared_ptr<UIImageViewClick> shared();
};

}  // namespace velorin
