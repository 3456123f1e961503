#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

class ProgressOverlay;

class ProgressOverlayDelegate {
public:
    virtual ~ProgressOverlayDelegate() = default;
    // When a hide has finished and the overlay has left its view.
    virtual void hudWasHidden(ProgressOverlay&) {}
};

// A waiting overlay: a spinning wheel and one line of text on a dark rounded box, centred on a
// clear layer that covers the whole of its view. While shown it is that view's top-most subview,
// as large as the view's bounds, and it takes every touch that lands on it: nothing under it sees
// them. (Gesture recognizers of the view and the views around it still see touches, as they see
// every touch in their view.)
//
// Showing puts the overlay into its view at once, fading in over kFadeDuration when animated.
// Hiding fades it out (its alpha is 0 at once, so touches pass again) and takes it out of the view
// when the fade is over; a later show puts it back into the same view. An overlay that was never
// shown stays hidden where it is.
class ProgressOverlay : public UIView {
public:
    static constexpr double kFadeDuration = 0.3;

    // For `view`, sized to its bounds; hidden and not yet in it.
    explicit ProgressOverlay(const std::shared_ptr<UIView>& view);
    // For the view it will be added to; hidden.
    explicit ProgressOverlay(Rect frame);

    std::string_view className() const override { return "ProgressOverlay"; }

    // A new overlay for `view`, shown.
    static std::shared_ptr<ProgressOverlay> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // Hides the top-most overlay shown in `view`; answers whether there was one.
    static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
    // The top-most overlay shown in `view`.
    static std::shared_ptr<ProgressOverlay> HUDForView(const UIView& view);

    // Puts the overlay on top of its view (its superview, else the view it was made for).
    void show(bool animated);
    void hide(bool animated);
    bool isShown() const { return shown_; }

    const std::string& labelText() const { return label_->text(); }
    void setLabelText(std::string text);

    std::shared_ptr<ProgressOverlayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ProgressOverlayDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<UIView>& bezelView() const { return bezel_; }
    const std::shared_ptr<UIActivityIndicatorView>& activityIndicator() const { return spinner_; }
    const std::shared_ptr<UILabel>& label() const { return label_; }

    void touchesBegan(const UITouchSet&, const UIEvent&) override {}
    void touchesMoved(const UITouchSet&, const UIEvent&) override {}
    void touchesEnded(const UITouchSet&, const UIEvent&) override {}
    void touchesCancelled(const UITouchSet&, const UIEvent&) override {}

protected:
    void layoutSubviews() override;

private:
    void buildContent();
    void attachBezel();
    void finishHiding();

    std::weak_ptr<UIView> host_;
    std::shared_ptr<UIView> bezel_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
    std::shared_ptr<UILabel> label_;
    std::weak_ptr<ProgressOverlayDelegate> delegate_;
    bool shown_ = false;
    // Tells a fade's end whether the overlay has been shown or hidden again since it began.
    std::uint64_t visibilityChanges_ = 0;
};

}  // namespace platform
