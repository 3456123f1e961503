#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertPanel.h"

namespace platform {

class UIAlertView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    // A button was touched; the alert goes away right after.
    virtual void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) = 0;
};

// A modal message with buttons, shown over the key window until a button is touched. The cancel
// button, when there is one, has index 0 and the other buttons follow in order. Create it with
// std::make_shared; the window keeps it while it is shown. An alert shown while another one is up
// goes on top of it.
//
// A touched button sends "alertButtonClicked:" as a control action (so the action hook sees it),
// then the delegate gets the button's index, then the alert leaves the window.
class UIAlertView : public AlertPanel, public ActionTarget {
public:
    UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    std::string_view className() const override { return "UIAlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // Empty for an index without a button.
    std::string buttonTitleAtIndex(int index) const;
    // -1 without a cancel button.
    int cancelButtonIndex() const { return hasCancelButton_ ? 0 : -1; }

    // Puts the alert on top of the key window (nothing, apart from a system-log line, without one).
    void show();
    bool isVisible() const { return superview() != nullptr; }
    // Takes the alert away without telling the delegate.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

private:
    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancelButton_ = false;
};

}  // namespace platform
