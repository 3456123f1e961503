#pragma once

#include <memory>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIView.h"

namespace platform {

// The bar at the top of a navigation controller: the top screen's title in the middle, its left
// and right bar button items at the sides. Without a left item, and unless the item hides it, a
// back control names the screen below (its title, or "Back") and pops the top screen when tapped;
// like the platform's, it is no control, so its tap is no control action.
//
// An item with a custom view shows that view at its own size; an item with a title or an image
// shows a kItemWidth × kHeight button that sends the item's action to its target on touch-up-inside.
class UINavigationBar : public UIView {
public:
    static constexpr double kHeight = 44;
    static constexpr double kItemWidth = 60;
    static constexpr double kSideMargin = 8;

    UINavigationBar();

    std::string_view className() const override { return "UINavigationBar"; }

    // Shows `top`; `previous` is the item of the screen below, or null for the root. The back
    // control sends "popViewControllerAnimated:" to `backTarget`.
    void showItem(const UINavigationItem& top, const UINavigationItem* previous, std::weak_ptr<ActionTarget> backTarget);

    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    // The views showing the left side (an item's view or the back control) and the right item.
    const std::shared_ptr<UIView>& leftView() const { return leftView_; }
    const std::shared_ptr<UIView>& rightView() const { return rightView_; }

protected:
    void layoutSubviews() override;

private:
    void replaceSideView(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view);

    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIView> leftView_;
    std::shared_ptr<UIView> rightView_;
};

}  // namespace platform
