#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

// An image view whose picture, once tapping is turned on, zooms to the screen's full width over a
// dimmed background on the key window when it is tapped, and shrinks back into place at the next
// tap anywhere on the screen. The zoom's background is one for the whole process, replaced at
// each tap; while it shows, it keeps the tapped view alive (see ZoomBackground).
//
// Its second use: with a screen set, a tap grows a picture of that screen out of the view and then
// presents the screen; dismissClickView ends it.
//
// A tap on a view without a picture (or with a picture of no width) does nothing.
class ClickImage : public platform::UIImageView, public platform::ActionTarget {
public:
    static constexpr int kEnlargedCopyTag = 1;
    static constexpr float kTapDuration = 0.3f;

    using UIImageView::UIImageView;

    std::string_view className() const override { return "ClickImage"; }

    // Seconds of the grow and of the shrink.
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }

    // YES makes one tap on the view zoom it, with the duration kTapDuration; NO does nothing, and
    // nothing turns tapping off again. YES again changes nothing.
    void canClickIt(bool clickable);

    // The recognizer's view zooms.
    void tapIt(platform::UITapGestureRecognizer& recognizer);
    // Grows `tapped` (this view when tapped) into the screen: a copy of its picture moves from its
    // place to (0, (H − h·W/w) / 2, W, h·W/w) on a W × H screen for a w × h picture, while the
    // background darkens to black at alpha 0.5 and the view itself is invisible.
    void showImage(platform::UIImageView& tapped);
    // Shrinks the copy back to where the view is and, at the end, shows the view again and takes
    // the zoom away.
    void hideImage(platform::UITapGestureRecognizer& recognizer);

    // Switches taps to the second use.
    void setClickToViewController(std::shared_ptr<platform::UIViewController> controller);
    // Shrinks the picture of the screen that a second use presented back into its view, after
    // dismissing the screen.
    static void dismissClickView();

    // The view's bounds in the key window's coordinates at the last tap.
    platform::Rect defaultRect() const { return defaultRect_; }

    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

private:
    static const platform::ActionTable<ClickImage>& actions();

    void openScreen(const std::shared_ptr<platform::UIView>& background,
                    const std::shared_ptr<platform::UIImageView>& copy,
                    const std::shared_ptr<platform::UIImageView>& screenPicture, platform::Rect screen);
    std::shared_ptr<platform::UIViewController> owningScreen() const;

    float duration_ = 0;
    platform::Rect defaultRect_;
    std::shared_ptr<platform::UIViewController> clickViewController_;
    std::shared_ptr<platform::UIView> snapView_;
    std::weak_ptr<platform::UITapGestureRecognizer> zoomTap_;
};

}  // namespace velorin
