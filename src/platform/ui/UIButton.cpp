/*
 * Keeps a title, title colour, image and background image for each exact UIControlState in maps,
 * and finds the current value by falling back to the Normal entry. Every setter and every state
 * change runs refreshContent. refreshContent makes the title label or image view when first
 * needed, pushes the current title, colour and image into them, and marks layout and display as
 * needed. layoutSubviews then fills the bounds with the label and centres the image.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>

namespace platform {

namespace {

// Point size of the title label's font when the label is first made.
constexpr double kDefaultTitleSize = 15;

template <class Value>
void store(std::map<UIControlState, Value>& values, UIControlState state, std::optional<Value> value) {
    // A nullopt erases the state's entry, so that state falls back to Normal again.
    if (value) {
        values[state] = std::move(*value);
    } else {
        values.erase(state);
    }
}

void storeImage(std::map<UIControlState, UIImagePtr>& images, UIControlState state, UIImagePtr image) {
    // A null image erases the entry the same way, since images are pointers rather than optionals.
    if (image) {
        images[state] = std::move(image);
    } else {
        images.erase(state);
    }
}

template <class Value>
std::optional<Value> exactly(const std::map<UIControlState, Value>& values, UIControlState state) {
    const auto found = values.find(state);
    return found != values.end() ? std::optional<Value>(found->second) : std::nullopt;
}

}  // namespace

UIButton::UIButton(UIButtonType type) : type_(type) {}

UIButton::UIButton(Rect frame, UIButtonType type) : UIControl(frame), type_(type) {}

template <class Value>
std::optional<Value> UIButton::lookUp(const std::map<UIControlState, Value>& values, UIControlState state) {
    // Keys are whole combined states, not bits. With only Normal and Highlighted set, state
    // Highlighted|Selected finds no entry and gets Normal's.
    if (auto value = exactly(values, state)) {
        return value;
    }
    return exactly(values, UIControlState::Normal);
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    store(titles_, state, std::move(title));
    refreshContent();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const { return exactly(titles_, state); }

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
    store(titleColors_, state, color);
    refreshContent();
}

std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const { return exactly(titleColors_, state); }

void UIButton::setImage(UIImagePtr image, UIControlState state) {
    storeImage(images_, state, std::move(image));
    refreshContent();
}

UIImagePtr UIButton::imageForState(UIControlState state) const { return exactly(images_, state).value_or(nullptr); }

void UIButton::setBackgroundImage(UIImagePtr image, UIControlState state) {
    storeImage(backgroundImages_, state, std::move(image));
    refreshContent();
}

UIImagePtr UIButton::backgroundImageForState(UIControlState state) const {
    return exactly(backgroundImages_, state).value_or(nullptr);
}

std::optional<std::string> UIButton::currentTitle() const { return lookUp(titles_, state()); }

UIColor UIButton::currentTitleColor() const {
    // The system colour is red 0, green 122/255, blue 1.
    const UIColor fallback = type_ == UIButtonType::System ? UIColor::rgb(0, 122.0 / 255, 1) : UIColor::white();
    return lookUp(titleColors_, state()).value_or(fallback);
}

UIImagePtr UIButton::currentImage() const { return lookUp(images_, state()).value_or(nullptr); }

UIImagePtr UIButton::currentBackgroundImage() const { return lookUp(backgroundImages_, state()).value_or(nullptr); }

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        // Starts at the bounds' size; layoutSubviews sets its frame again later.
        titleLabel_ = std::make_shared<UILabel>(Rect({}, bounds().size));
        titleLabel_->setFont(UIFont::systemFontOfSize(kDefaultTitleSize));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        // Index 1 puts the label above an existing image view; an image view made later goes in at
        // 0, below it. Both stay below subviews the screens add.
        insertSubviewAtIndex(titleLabel_, imageView_ ? 1 : 0);
        // titleLabel_ is already set, so the titleLabel call inside refreshContent returns at once
        // instead of recursing.
        refreshContent();
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        insertSubviewAtIndex(imageView_, 0);
        refreshContent();
    }
    return imageView_;
}

void UIButton::setShowsTouchWhenHighlighted(bool shows) { assignVisible(showsTouchWhenHighlighted_, shows); }

void UIButton::stateDidChange() { refreshContent(); }

void UIButton::refreshContent() {
    // Subviews are made only once a title or image exists; background images never make a subview.
    if (!titleLabel_ && !titles_.empty()) {
        titleLabel();
    }
    if (!imageView_ && !images_.empty()) {
        imageView();
    }
    if (titleLabel_) {
        // With no title for the state and none for Normal, the label shows an empty string.
        titleLabel_->setText(currentTitle().value_or(""));
        titleLabel_->setTextColor(currentTitleColor());
    }
    if (imageView_) {
        imageView_->setImage(currentImage());
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void UIButton::layoutSubviews() {
    const Rect area = bounds();
    if (titleLabel_) {
        titleLabel_->setFrame(area);
    }
    if (imageView_) {
        const auto image = imageView_->image();
        // Without an image the view gets zero size, at the centre point.
        const Size natural = image ? image->size() : Size{};
        // Each axis is clamped on its own, so the aspect ratio is not kept. A 40×40 image in 30×50
        // bounds shows at 30×40, centred.
        const Size shown{std::min(natural.width, area.size.width), std::min(natural.height, area.size.height)};
        imageView_->setFrame(Rect({area.midX() - shown.width / 2, area.midY() - shown.height / 2}, shown));
    }
}

}  // namespace platform
