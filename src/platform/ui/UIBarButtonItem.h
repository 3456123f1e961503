#pragma once

#include <memory>
#include <string>

#include "platform/image/UIImage.h"
#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIView.h"

namespace platform {

enum class UIBarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar: a title or an image with a target action, or a view of the
// screen's own (a custom view, which handles its touches itself). The navigation bar shows it as a
// button whose touch sends the item's action as a control action.
class UIBarButtonItem : public NSObject {
public:
    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::weak_ptr<ActionTarget> target,
                    std::string action);
    UIBarButtonItem(UIImagePtr image, UIBarButtonItemStyle style, std::weak_ptr<ActionTarget> target,
                    std::string action);
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);

    std::string_view className() const override { return "UIBarButtonItem"; }

    const std::string& title() const { return title_; }
    const UIImagePtr& image() const { return image_; }
    UIBarButtonItemStyle style() const { return style_; }
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    std::shared_ptr<ActionTarget> target() const { return target_.lock(); }
    const std::string& action() const { return action_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    std::string title_;
    UIImagePtr image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    std::shared_ptr<UIView> customView_;
    std::weak_ptr<ActionTarget> target_;
    std::string action_;
    int tag_ = 0;
};

}  // namespace platform
