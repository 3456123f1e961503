/*
 * Turns an alert's title, message and actions into an AlertPanel each time it is about to appear,
 * and answers the panel's button action by dismissing itself and then running the touched action's
 * handler.
 */
#include "platform/ui/UIAlertController.h"

#include <utility>

#include "platform/ui/AlertPanel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

constexpr std::string_view kButtonSelector = "alertButtonClicked:";

}  // namespace

UIAlertController::UIAlertController(std::string title, std::string message, UIAlertControllerStyle preferredStyle)
    : message_(std::move(message)), preferredStyle_(preferredStyle) {
    setTitle(std::move(title));
    // Over full screen, so the presenter's view stays beneath it.
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void UIAlertController::loadView() { setView(std::make_shared<AlertPanel>()); }

void UIAlertController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Built in the order of actions_, so a button's index is also its action's index in
    // performAction.
    std::vector<AlertButton> choices;
    for (const UIAlertAction& action : actions_) {
        choices.push_back({action.title(), action.style() == UIAlertActionStyle::Cancel,
                           action.style() == UIAlertActionStyle::Destructive});
    }
    auto& panel = static_cast<AlertPanel&>(*view());
    const auto window = panel.window();
    const NSAttributedString message = attributedMessage_.value_or(AlertPanel::plainMessage(message_));
    // Before the panel is in a window, it is laid out for the main screen's bounds.
    panel.build(window ? window->bounds() : UIScreen::mainScreen().bounds(), title(), message, choices,
                preferredStyle_ == UIAlertControllerStyle::Alert ? AlertPanelStyle::Alert : AlertPanelStyle::ActionSheet,
                std::static_pointer_cast<UIViewController>(shared_from_this()), kButtonSelector);
}

bool UIAlertController::respondsToAction(std::string_view selector) const { return selector == kButtonSelector; }

bool UIAlertController::performAction(std::string_view selector, NSObject& sender, const UIEvent*) {
    const auto index = static_cast<AlertPanel&>(*view()).indexOfButton(sender);
    if (selector != kButtonSelector || !index) {
        return false;
    }
    // Only the first touched button counts; later ones are reported as handled but do nothing.
    if (answered_) {
        return true;
    }
    answered_ = true;
    // A copy, so the handler still runs from the dismissal's completion.
    const UIAlertAction action = actions_[static_cast<std::size_t>(*index)];
    dismissViewControllerAnimated(true, [action] {
        if (action.handler()) {
            action.handler()(action);
        }
    });
    return true;
}

}  // namespace platform
