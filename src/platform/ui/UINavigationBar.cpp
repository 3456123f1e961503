/*
 * Builds the navigation bar's contents from navigation items: a centred bold title, an optional
 * left view, either an item's view or a back control, and an optional right view. showItem picks
 * the side views, swaps them in through replaceSideView and forces a layout pass. layoutSubviews
 * centres the side views vertically at the margins and gives the title the widest span, centred on
 * the bar, that they leave free.
 */
#include "platform/ui/UINavigationBar.h"

#include <algorithm>
#include <utility>

#include "platform/ui/UIButton.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace platform {

namespace {

constexpr char kBackSelector[] = "popViewControllerAnimated:";

// A custom view is used as it is; otherwise a new System button of item size, showing the image in
// preference to the title. The action is wired to TouchUpInside only while the item's target is
// alive.
std::shared_ptr<UIView> viewForItem(const UIBarButtonItem& item) {
    if (item.customView()) {
        return item.customView();
    }
    auto button = std::make_shared<UIButton>(Rect(0, 0, UINavigationBar::kItemWidth, UINavigationBar::kHeight),
                                             UIButtonType::System);
    if (item.image()) {
        button->setImage(item.image(), UIControlState::Normal);
    } else {
        button->setTitle(item.title(), UIControlState::Normal);
    }
    if (const auto target = item.target()) {
        button->addTarget(target, item.action(), UIControlEvents::TouchUpInside);
    }
    return button;
}

// A tappable label rather than a button, titled with the previous item's title or "Back" when that
// is empty. Its tap goes from the gesture recognizer straight to the target with kBackSelector,
// not through UIControl's sendAction or action hook.
std::shared_ptr<UIView> backControl(const UINavigationItem& previous, std::weak_ptr<ActionTarget> target) {
    auto label = std::make_shared<UILabel>(Rect(0, 0, UINavigationBar::kItemWidth, UINavigationBar::kHeight));
    label->setText(previous.title().empty() ? "Back" : previous.title());
    label->setTextColor(UIColor::rgb(0, 122.0 / 255, 1));
    // Labels take no touches by default; without this the tap recognizer would never see one.
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(std::move(target), kBackSelector));
    return label;
}

}  // namespace

UINavigationBar::UINavigationBar() : titleLabel_(std::make_shared<UILabel>()) {
    setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
}

void UINavigationBar::showItem(const UINavigationItem& top, const UINavigationItem* previous,
                               std::weak_ptr<ActionTarget> backTarget) {
    // Added here rather than in the constructor, where the bar is not yet shared and its subviews
    // could not know their superview.
    if (titleLabel_->superview().get() != this) {
        addSubview(titleLabel_);
    }
    titleLabel_->setText(top.title());
    std::shared_ptr<UIView> left;
    // An explicit left item wins; the back control appears only with a previous item and when the
    // top item does not hide it.
    if (top.leftBarButtonItem()) {
        left = viewForItem(*top.leftBarButtonItem());
    } else if (previous != nullptr && !top.hidesBackButton()) {
        left = backControl(*previous, std::move(backTarget));
    }
    replaceSideView(leftView_, std::move(left));
    replaceSideView(rightView_, top.rightBarButtonItem() ? viewForItem(*top.rightBarButtonItem()) : nullptr);
    setNeedsLayout();
    layoutIfNeeded();
}

void UINavigationBar::replaceSideView(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view) {
    // Only the same shared view, such as a custom view shown again, stays in place; built buttons
    // and back controls are new on each call, so they are always swapped.
    if (slot == view) {
        return;
    }
    // Removes the old view only while it is still this bar's subview.
    if (slot && slot->superview().get() == this) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
    if (slot) {
        addSubview(slot);
    }
}

void UINavigationBar::layoutSubviews() {
    const Rect area = bounds();
    const auto centreVertically = [&](const std::shared_ptr<UIView>& view, double x) {
        const Size size = view->frame().size;
        view->setFrame(Rect(x, (area.size.height - size.height) / 2, size.width, size.height));
    };
    double leftEdge = kSideMargin;
    double rightEdge = area.size.width - kSideMargin;
    if (leftView_) {
        centreVertically(leftView_, kSideMargin);
        leftEdge = leftView_->frame().maxX();
    }
    if (rightView_) {
        centreVertically(rightView_, area.size.width - kSideMargin - rightView_->frame().size.width);
        rightEdge = rightView_->frame().minX();
    }
    // Centred on the bar, as wide as both sides leave free.
    const double halfWidth = std::max(0.0, std::min(area.size.width / 2 - leftEdge, rightEdge - area.size.width / 2));
    titleLabel_->setFrame(Rect(area.size.width / 2 - halfWidth, 0, 2 * halfWidth, area.size.height));
}

}  // namespace platform
