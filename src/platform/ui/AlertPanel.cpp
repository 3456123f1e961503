/*
 * Builds an alert panel's view tree. build removes any old subviews, dims the panel and stacks
 * title and message labels in a box, with heights estimated from character counts. It then makes
 * one button per choice, in choice order. placeButtons orders and frames the buttons and sets the
 * box's height, and only after that does build position the box. visibleAlert walks a window's
 * subviews from the front to report the top-most panel on show.
 */
#include "platform/ui/AlertPanel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

constexpr double kTitleSize = 17;
constexpr double kMessageSize = 13;
constexpr double kLineSpacing = 1.3;
// Inset of an action sheet from the window's sides and bottom. For both styles, twice this comes
// off the window height to give the tallest text allowed.
constexpr double kSheetGap = 8;

// No text is measured in this model: a Latin character takes about half the font size, any other
// (CJK) the full size.
int estimatedLines(const std::string& text, double fontSize, double width) {
    double lineWidth = 0;
    int lines = 1;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        if (byte == '\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        const double advance = byte < 0x80 ? fontSize * 0.55 : fontSize;
        if (lineWidth + advance > width) {
            ++lines;
            lineWidth = 0;
        }
        lineWidth += advance;
    }
    return lines;
}

// Two choices of an alert share one row; anything else gets a row per button.
bool buttonsSideBySide(AlertPanelStyle style, std::size_t count) { return style == AlertPanelStyle::Alert && count == 2; }

}  // namespace

NSAttributedString AlertPanel::plainMessage(std::string text) {
    return {std::move(text), UIFont{kMessageSize, false}, NSParagraphStyle{NSTextAlignment::Center, 0}};
}

void AlertPanel::build(Rect area, std::string title, std::string message, const std::vector<AlertButton>& choices,
                       AlertPanelStyle style, std::weak_ptr<ActionTarget> target, std::string_view selector) {
    build(area, std::move(title), plainMessage(std::move(message)), choices, style, std::move(target), selector);
}

void AlertPanel::build(Rect area, std::string title, NSAttributedString message, const std::vector<AlertButton>& choices,
                       AlertPanelStyle style, std::weak_ptr<ActionTarget> target, std::string_view selector) {
    // Removing from the back empties the list, so build can be called again on the same panel.
    while (!subviews().empty()) {
        subviews().back()->removeFromSuperview();
    }
    title_ = std::move(title);
    message_ = std::move(message);
    setFrame(area);
    setBackgroundColor(UIColor::black().withAlpha(0.4));

    const double width = style == AlertPanelStyle::Alert ? kAlertWidth : area.size.width - 2 * kSheetGap;
    // Height stays 0 until placeButtons sets the real one.
    auto box = std::make_shared<UIView>(Rect(0, 0, width, 0));
    box->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    box->setCornerRadius(13);
    box->setClipsToBounds(true);
    const bool sideBySide = buttonsSideBySide(style, choices.size());
    const double buttonsHeight = (sideBySide ? 1.0 : static_cast<double>(choices.size())) * kButtonHeight;
    const double tallest = area.size.height - 2 * kSheetGap;
    double top = kMargin;
    // The title may use the whole height; the message gets what is left after it and the buttons.
    top = addText(*box, NSAttributedString{title_, UIFont{kTitleSize, true}, {NSTextAlignment::Center, 0}}, top,
                  tallest);
    // A long message is cut off rather than pushing the buttons off the window.
    top = addText(*box, message_, top, tallest - top - kMargin / 2 - buttonsHeight) + kMargin / 2;

    buttons_.clear();
    for (std::size_t index = 0; index < choices.size(); ++index) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(choices[index].title, UIControlState::Normal);
        if (choices[index].isDestructive) {
            // Destructive choices get a red title. Every other choice keeps the system button's
            // colour.
            button->setTitleColor(UIColor::rgb(1, 59.0 / 255, 48.0 / 255), UIControlState::Normal);
        }
        // The cancel choice's title is bold.
        button->titleLabel()->setFont(UIFont{kTitleSize, choices[index].isCancel});
        // The tag is the choice's index, not the button's position on screen, which placeButtons
        // may reorder.
        button->setTag(static_cast<int>(index));
        // Every button sends the same selector to the same target. The receiver tells them apart
        // by tag or by indexOfButton().
        button->addTarget(target, std::string(selector), UIControlEvents::TouchUpInside);
        buttons_.push_back(button);
    }
    placeButtons(*box, top, width, style, choices);

    const double boxHeight = box->frame().size.height;
    // Alerts are centred vertically; sheets sit kSheetGap above the bottom.
    const double boxTop = style == AlertPanelStyle::Alert ? (area.size.height - boxHeight) / 2
                                                          : area.size.height - boxHeight - kSheetGap;
    box->setFrame(Rect((area.size.width - width) / 2, boxTop, width, boxHeight));
    addSubview(box);
}

// Answers the top for the next item: the label's bottom plus 4. Empty text or no room leaves top
// unchanged and adds no label.
double AlertPanel::addText(UIView& box, const NSAttributedString& text, double top, double maxHeight) {
    if (text.string.empty() || maxHeight <= 0) {
        return top;
    }
    const double width = box.bounds().size.width - 2 * kMargin;
    const double fontSize = text.font.pointSize;
    const int lines = estimatedLines(text.string, fontSize, width);
    const double lineHeight = fontSize * kLineSpacing + text.paragraphStyle.lineSpacing;
    // Example: 2 lines at 13 points with no extra spacing make 2 × 16.9 = 33.8, ceiled to 34, then
    // capped at the floor of maxHeight.
    const double height = std::min(std::ceil(lines * lineHeight), std::floor(maxHeight));
    auto label = std::make_shared<UILabel>(Rect(kMargin, top, width, height));
    label->setText(text.string);
    label->setFont(text.font);
    label->setTextAlignment(text.paragraphStyle.alignment);
    label->setLineSpacing(text.paragraphStyle.lineSpacing);
    label->setNumberOfLines(0);
    box.addSubview(label);
    return label->frame().maxY() + 4;
}

void AlertPanel::placeButtons(UIView& box, double top, double width, AlertPanelStyle style,
                              const std::vector<AlertButton>& choices) {
    // Non-cancel choices first, in index order. Only the first choice marked cancel is then put in
    // its place.
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        if (!choices[index].isCancel) {
            order.push_back(index);
        }
    }
    const auto cancel = std::find_if(choices.begin(), choices.end(), [](const AlertButton& choice) { return choice.isCancel; });
    const bool sideBySide = buttonsSideBySide(style, choices.size());
    if (cancel != choices.end()) {
        const auto cancelIndex = static_cast<std::size_t>(cancel - choices.begin());
        if (sideBySide) {
            // Side by side, cancel goes on the left; stacked, it goes at the bottom.
            order.insert(order.begin(), cancelIndex);
        } else {
            order.push_back(cancelIndex);
        }
    }
    for (std::size_t position = 0; position < order.size(); ++position) {
        const auto& button = buttons_[order[position]];
        if (sideBySide) {
            // Example: at width 270, positions 0 and 1 get x 0 and 135, each 135 wide.
            button->setFrame(Rect(position * width / 2, top, width / 2, kButtonHeight));
        } else {
            button->setFrame(Rect(0, top + position * kButtonHeight, width, kButtonHeight));
        }
        box.addSubview(button);
    }
    const double rows = sideBySide ? 1 : static_cast<double>(order.size());
    // The origin set here is a placeholder; build moves the box once this height is known.
    box.setFrame(Rect(0, 0, width, top + rows * kButtonHeight));
}

// Matches by object identity, so only this panel's own buttons are found.
std::optional<int> AlertPanel::indexOfButton(const NSObject& sender) const {
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        if (buttons_[index].get() == &sender) {
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

std::optional<VisibleAlert> visibleAlert(const UIWindow& window) {
    const auto& subviews = window.subviews();
    // Walks from the front-most subview back. Hidden panels are skipped, and the first shown one
    // is answered.
    for (auto view = subviews.rbegin(); view != subviews.rend(); ++view) {
        const auto* panel = dynamic_cast<const AlertPanel*>(view->get());
        if (panel == nullptr || panel->isHidden()) {
            continue;
        }
        VisibleAlert alert{panel->alertTitle(), panel->alertMessage(), {}, {}};
        for (const auto& button : panel->buttons()) {
            alert.buttonTitles.push_back(button->currentTitle().value_or(""));
            // A nullptr target view converts the frame into window coordinates.
            alert.buttonFrames.push_back(button->convertRectToView(button->bounds(), nullptr));
        }
        return alert;
    }
    return std::nullopt;
}

std::optional<VisibleAlert> visibleAlert() {
    const auto window = UIWindow::keyWindow();
    // Without a key window there is no alert to report.
    return window ? visibleAlert(*window) : std::nullopt;
}

}  // namespace platform
