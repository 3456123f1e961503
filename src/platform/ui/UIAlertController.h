#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIViewController.h"

namespace platform {

enum class UIAlertActionStyle { Default, Cancel, Destructive };
enum class UIAlertControllerStyle { ActionSheet, Alert };

class UIAlertAction {
public:
    using Handler = std::function<void(const UIAlertAction&)>;

    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    UIAlertActionStyle style_;
    Handler handler_;
};

// An alert or action sheet shown as a screen: present it with presentViewController. It covers
// the window over its presenter, which stays in place. A touched action's button sends
// "alertButtonClicked:" as a control action; the alert is then dismissed, animated, and the
// action's handler runs once it is gone.
class UIAlertController : public UIViewController {
public:
    UIAlertController(std::string title, std::string message, UIAlertControllerStyle preferredStyle);

    std::string_view className() const override { return "UIAlertController"; }

    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    // When set, the message is shown as this text in its font and paragraph style instead.
    const std::optional<NSAttributedString>& attributedMessage() const { return attributedMessage_; }
    void setAttributedMessage(NSAttributedString message) { attributedMessage_ = std::move(message); }
    UIAlertControllerStyle preferredStyle() const { return preferredStyle_; }
    void addAction(UIAlertAction action) { actions_.push_back(std::move(action)); }
    const std::vector<UIAlertAction>& actions() const { return actions_; }

    // Lays the alert out with the title, message and actions it has now.
    void viewWillAppear(bool animated) override;

    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

protected:
    void loadView() override;

private:
    std::string message_;
    std::optional<NSAttributedString> attributedMessage_;
    UIAlertControllerStyle preferredStyle_;
    std::vector<UIAlertAction> actions_;
    bool answered_ = false;
};

}  // namespace platform
