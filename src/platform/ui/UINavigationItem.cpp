/*
 * Stores what a screen shows in the navigation bar. Each setter stores the new value first and
 * then calls the change observer, if one is set, so the observer sees the new value.
 */
#include "platform/ui/UINavigationItem.h"

#include <utility>

namespace platform {

void UINavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    left_ = std::move(item);
    changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    right_ = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

void UINavigationItem::changed() const {
    if (observer_) {
        observer_();
    }
}

}  // namespace platform
