#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIWindow;

enum class AlertPanelStyle { Alert, ActionSheet };

struct AlertButton {
    std::string title;
    bool isCancel = false;
    bool isDestructive = false;
};

// What alerts look like: a view that dims the whole window and takes its touches, holding a box
// with the title, the message and a button per choice. An alert box sits in the middle with two
// buttons side by side (the cancel one on the left) or any other number stacked (the cancel one at
// the bottom); an action sheet's box sits at the bottom with its buttons stacked, the cancel one
// last. Each button sends the panel's selector to its target on touch-up-inside, as a control
// action; the button's tag is its index among the choices.
class AlertPanel : public UIView {
public:
    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kMargin = 16;

    std::string_view className() const override { return "AlertPanel"; }

    // Lays the panel out over `area` (the window's bounds) with the choices in index order.
    void build(Rect area, std::string title, std::string message, const std::vector<AlertButton>& choices,
               AlertPanelStyle style, std::weak_ptr<ActionTarget> target, std::string_view selector);
    // The same with a message in a font and paragraph style of its own.
    void build(Rect area, std::string title, NSAttributedString message, const std::vector<AlertButton>& choices,
               AlertPanelStyle style, std::weak_ptr<ActionTarget> target, std::string_view selector);
    // A message as alerts show it by default: centred, in the small system font.
    static NSAttributedString plainMessage(std::string text);

    const std::string& alertTitle() const { return title_; }
    const std::string& alertMessage() const { return message_.string; }
    const NSAttributedString& alertAttributedMessage() const { return message_; }
    // In index order.
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }
    // The index of the choice whose button sent an action; nothing for another sender.
    std::optional<int> indexOfButton(const NSObject& sender) const;

private:
    double addText(UIView& box, const NSAttributedString& text, double top, double maxHeight);
    void placeButtons(UIView& box, double top, double width, AlertPanelStyle style,
                      const std::vector<AlertButton>& choices);

    std::string title_;
    NSAttributedString message_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
};

// The top-most alert on show in a window, as a test or the host sees it.
struct VisibleAlert {
    std::string title;
    std::string message;
    // In index order, with each button's frame in window coordinates.
    std::vector<std::string> buttonTitles;
    std::vector<Rect> buttonFrames;

    Point buttonCentre(std::size_t index) const { return {buttonFrames.at(index).midX(), buttonFrames.at(index).midY()}; }
};

std::optional<VisibleAlert> visibleAlert(const UIWindow& window);
// In the key window.
std::optional<VisibleAlert> visibleAlert();

}  // namespace platform
