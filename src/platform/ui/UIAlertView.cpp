/*
 * Builds a modal alert from a title, a message and an ordered list of button titles, and shows it
 * as an alert panel over the key window. The constructor puts the cancel title first, so its index
 * is 0. show turns each title into an AlertButton and builds the panel with this alert as the
 * action target. A touched button comes back through performAction, which maps the sender to its
 * index, tells the delegate and removes the alert. show calls shared_from_this, so the alert must
 * already be owned by a shared_ptr.
 */
#include "platform/ui/UIAlertView.h"

#include <utility>

#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// The one selector the panel's buttons send; performAction turns down any other.
constexpr std::string_view kButtonSelector = "alertButtonClicked:";

}  // namespace

UIAlertView::UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        // Pushed before the other titles so that cancelButtonIndex's 0 names it.
        buttonTitles_.push_back(std::move(*cancelButtonTitle));
        hasCancelButton_ = true;
    }
    for (std::string& other : otherButtonTitles) {
        buttonTitles_.push_back(std::move(other));
    }
}

int UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    // With a cancel button and two others, the next added button gets index 3.
    return numberOfButtons() - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttonTitles_[static_cast<std::size_t>(index)] : std::string();
}

void UIAlertView::show() {
    const auto window = UIWindow::keyWindow();
    if (!window) {
        systemLog("UIAlertView \"" + title_ + "\" not shown: there is no key window");
        return;
    }
    std::vector<AlertButton> choices;
    for (std::size_t index = 0; index < buttonTitles_.size(); ++index) {
        // Only index 0 is flagged as cancel, and only when a cancel title was given.
        choices.push_back({buttonTitles_[index], hasCancelButton_ && index == 0, false});
    }
    // The panel gets only a weak reference; the window's addSubview is what keeps the alert alive.
    const auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    build(window->bounds(), title_, message_, choices, AlertPanelStyle::Alert, std::weak_ptr<ActionTarget>(self),
          kButtonSelector);
    window->addSubview(self);
}

void UIAlertView::dismissWithClickedButtonIndex(int, bool) { removeFromSuperview(); }

bool UIAlertView::performAction(std::string_view selector, NSObject& sender, const UIEvent*) {
    const auto index = indexOfButton(sender);
    if (selector != kButtonSelector || !index) {
        return false;
    }
    // The delegate or removeFromSuperview may drop the last other owner, so this holds the alert
    // until return.
    const auto keepAlive = shared_from_this();
    if (const auto listener = delegate()) {
        listener->alertViewClickedButtonAtIndex(*this, *index);
    }
    removeFromSuperview();
    return true;
}

}  // namespace platform
