#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIBarButtonItem.h"

namespace platform {

// What a screen shows in the navigation bar while it is on top of its stack.
class UINavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return left_; }
    // Takes the place of the back button.
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // Told after every change; set by the navigation bar that shows the item.
    void setChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    void changed() const;

    std::string title_;
    std::shared_ptr<UIBarButtonItem> left_;
    std::shared_ptr<UIBarButtonItem> right_;
    bool hidesBackButton_ = false;
    std::function<void()> observer_;
};

}  // namespace platform
