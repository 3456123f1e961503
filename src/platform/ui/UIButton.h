#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/UIImage.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {

enum class UIButtonType { Custom, System };

// A control with a title, an image and a background image for each state. A state without its own
// value uses the Normal state's. The title and image are shown by the button's own titleLabel and
// imageView subviews, made when first needed and kept below any subview the screens add: the image
// at its own size (shrunk on an axis where it is larger than the bounds) and centred, the title
// label filling the bounds with centred text. The background image fills the bounds.
class UIButton : public UIControl {
public:
    explicit UIButton(UIButtonType type = UIButtonType::Custom);
    explicit UIButton(Rect frame, UIButtonType type = UIButtonType::Custom);

    std::string_view className() const override { return "UIButton"; }

    UIButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> color, UIControlState state);
    std::optional<UIColor> titleColorForState(UIControlState state) const;
    void setImage(UIImagePtr image, UIControlState state);
    UIImagePtr imageForState(UIControlState state) const;
    void setBackgroundImage(UIImagePtr image, UIControlState state);
    UIImagePtr backgroundImageForState(UIControlState state) const;

    // For the current state, falling back to Normal.
    std::optional<std::string> currentTitle() const;
    // Falling back to white for a custom button and the system blue for a system one.
    UIColor currentTitleColor() const;
    UIImagePtr currentImage() const;
    UIImagePtr currentBackgroundImage() const;

    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows);

protected:
    void stateDidChange() override;
    void layoutSubviews() override;

private:
    template <class Value>
    static std::optional<Value> lookUp(const std::map<UIControlState, Value>& values, UIControlState state);
    void refreshContent();

    UIButtonType type_;
    std::map<UIControlState, std::string> titles_;
    std::map<UIControlState, UIColor> titleColors_;
    std::map<UIControlState, UIImagePtr> images_;
    std::map<UIControlState, UIImagePtr> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    bool showsTouchWhenHighlighted_ = false;
};

}  // namespace platform
