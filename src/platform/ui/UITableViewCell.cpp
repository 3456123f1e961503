/*
 * Builds and lays out one table row. The constructor makes the content view, and the label and
 * image accessors create their views inside it on first use. The accessory, background and
 * selection setters reorder the cell's subviews or show and hide the selected background.
 * arrangeSubviews keeps the background, the selected background and the content view at the bottom
 * of the cell's subviews, in that order, with the accessory view above them; it does nothing until
 * the cell is held by a shared_ptr. layoutSubviews stretches the backgrounds over the cell, puts
 * the accessory at the right edge and ends the content view where the accessory begins, then
 * layOutContent places the image and labels for the style.
 */
#include "platform/ui/UITableViewCell.h"

#include <algorithm>

namespace platform {
namespace {

// The class name lets screens tell a touch on a row's content from other touches.
class UITableViewCellContentView : public UIView {
public:
    std::string_view className() const override { return "UITableViewCellContentView"; }
};

// Gap in points at the content's left edge, between the image and the text, right of the text, and
// right of the accessory.
constexpr double kMargin = 15;
constexpr Size kAccessoryGlyphSize{20, 20};
constexpr Size kDetailButtonSize{22, 22};
// The Value2 title column gets a quarter of the text width: with 200 points the title is 50 wide
// and the detail 200 - 50 - 6 = 144.
constexpr double kValue2TitleShare = 0.25;
constexpr double kValue2Gap = 6;

// The glyph's size for each accessory type; the empty size for None is what accessoryRect and
// layoutSubviews treat as having no accessory. The final return covers values outside the listed
// enumerators.
Size glyphSize(UITableViewCellAccessoryType type) {
    switch (type) {
        case UITableViewCellAccessoryType::None:
            return {};
        case UITableViewCellAccessoryType::DetailDisclosureButton:
        case UITableViewCellAccessoryType::DetailButton:
            return kDetailButtonSize;
        case UITableViewCellAccessoryType::DisclosureIndicator:
        case UITableViewCellAccessoryType::Checkmark:
            return kAccessoryGlyphSize;
    }
    return {};
}

// The image at its own size, shrunk to the row's height keeping its proportions.
Size imageSizeIn(const UIImageView& imageView, double height) {
    if (!imageView.image()) {
        return {};
    }
    const Size natural = imageView.image()->size();
    // An image no taller than the row keeps its own size, and a zero height returns early so there
    // is no division by zero. Example: a 40x60 image in a 44-point row becomes about 29.3x44.
    if (natural.height <= height || natural.height <= 0) {
        return natural;
    }
    return {natural.width * height / natural.height, height};
}

}  // namespace

// The content view exists from construction on, but it only becomes a subview later, through
// arrangeSubviews.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<UITableViewCellContentView>()) {
    setBackgroundColor(UIColor::white());
}

std::shared_ptr<UIView> UITableViewCell::contentView() {
    // Arranging first means a caller who adds views to the content view gets one that is already
    // inside the cell, once the cell is shared.
    arrangeSubviews();
    return contentView_;
}

void UITableViewCell::arrangeSubviews() {
    // placeSubview records the parent through weak_from_this, so inserting the parts before the
    // cell is owned by a shared_ptr would leave them with no superview.
    if (weak_from_this().expired()) {
        return;
    }
    std::size_t index = 0;
    // index counts the parts placed so far. A part already at its slot is left alone; otherwise
    // insertSubviewAtIndex moves or inserts it there. Null parts are skipped, so with no
    // backgrounds the content view goes to index 0.
    for (const auto& part : {backgroundView_, selectedBackgroundView_, contentView_}) {
        if (!part) {
            continue;
        }
        const auto& current = subviews();
        if (index >= current.size() || current[index] != part) {
            insertSubviewAtIndex(part, index);
        }
        ++index;
    }
    // The accessory view is added only when it is not already a subview, so arranging again does
    // not move it above views added later.
    if (accessoryView_ && accessoryView_->superview().get() != this) {
        addSubview(accessoryView_);
    }
}

void UITableViewCell::didMoveToSuperview() {
    UIView::didMoveToSuperview();
    arrangeSubviews();
}

// Made on first call and added through contentView(), so the content view is placed in the cell
// before the label joins it. Value2 gets a small bold right-aligned title for its narrow column.
std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<UILabel>();
        if (style_ == UITableViewCellStyle::Value2) {
            textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
            textLabel_->setTextColor(UIColor::rgb(0.32, 0.4, 0.57));
            textLabel_->setTextAlignment(NSTextAlignment::Right);
        }
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    // Default never creates a detail label and returns null on every call.
    if (style_ == UITableViewCellStyle::Default) {
        return nullptr;
    }
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<UILabel>();
        switch (style_) {
            case UITableViewCellStyle::Value1:
                detailTextLabel_->setTextColor(UIColor::gray());
                detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
                break;
            case UITableViewCellStyle::Value2:
                detailTextLabel_->setFont(UIFont::boldSystemFontOfSize(15));
                break;
            case UITableViewCellStyle::Subtitle:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
                break;
            case UITableViewCellStyle::Default:
                break;
        }
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        // Index 0 puts the image behind any labels already in the content view.
        contentView()->insertSubviewAtIndex(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    // Layout is requested only when assignVisible returns true.
    if (assignVisible(accessoryType_, type)) {
        setNeedsLayout();
    }
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // Passing the current view does nothing. Passing null removes the old view, and accessoryRect
    // then falls back to the accessory type's glyph.
    if (view == accessoryView_) {
        return;
    }
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    arrangeSubviews();
    setNeedsLayout();
}

Rect UITableViewCell::accessoryRect() const {
    // An accessory view keeps the frame size it was given. Example: a 320x44 cell with a 20x20
    // glyph gives x = 320 - 15 - 20 = 285 and y = (44 - 20) / 2 = 12.
    const Size size = accessoryView_ ? accessoryView_->frame().size : glyphSize(accessoryType_);
    if (size == Size{}) {
        return {};
    }
    const Rect cell = bounds();
    return {cell.size.width - kMargin - size.width, (cell.size.height - size.height) / 2, size.width, size.height};
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (view == backgroundView_) {
        return;
    }
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    arrangeSubviews();
    // A new selected background is shown or hidden at once to match the current selected and
    // highlighted state.
    refreshSelectionLook();
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (view == selectedBackgroundView_) {
        return;
    }
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    arrangeSubviews();
    refreshSelectionLook();
    setNeedsLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    if (assignVisible(selectionStyle_, style)) {
        refreshSelectionLook();
    }
}

// The animated flag is not used, and the change takes effect at once.
void UITableViewCell::setSelected(bool selected, bool) {
    if (assignVisible(selected_, selected)) {
        refreshSelectionLook();
    }
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    if (assignVisible(highlighted_, highlighted)) {
        refreshSelectionLook();
    }
}

bool UITableViewCell::showsSelection() const {
    // With selection style None, the selection look stays off even while the cell is selected or
    // highlighted.
    return selectionStyle_ != UITableViewCellSelectionStyle::None && (selected_ || highlighted_);
}

void UITableViewCell::refreshSelectionLook() {
    // Only the selected background's hidden flag changes; without a selected background, selection
    // changes nothing visible.
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setHidden(!showsSelection());
    }
}

void UITableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void UITableViewCell::layoutSubviews() {
    // Arranging first makes sure every part is a subview before it is given a frame.
    arrangeSubviews();
    const Rect cell = bounds();
    const Rect whole(0, 0, cell.size.width, cell.size.height);
    if (backgroundView_) {
        backgroundView_->setFrame(whole);
    }
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(whole);
    }
    const Rect accessory = accessoryRect();
    if (accessoryView_) {
        accessoryView_->setFrame(accessory);
    }
    // Example: an accessory at x = 285 leaves a content view 285 points wide; with no accessory,
    // it spans the whole cell.
    const double contentWidth = accessory.size == Size{} ? whole.size.width : accessory.minX();
    contentView_->setFrame({0, 0, contentWidth, whole.size.height});
    // Content is laid out in the content view's own coordinates.
    layOutContent(contentView_->bounds());
}

void UITableViewCell::layOutContent(Rect area) {
    const double height = area.size.height;
    double left = kMargin;
    if (imageView_) {
        const Size image = imageSizeIn(*imageView_, height);
        imageView_->setFrame({left, (height - image.height) / 2, image.width, image.height});
        // An image view with no image gets an empty frame and does not push the text right.
        if (image.width > 0) {
            left += image.width + kMargin;
        }
    }
    // Example: 285 points of content and a 30-point image give left = 15 + 30 + 15 = 60 and width
    // = 285 - 15 - 60 = 210; the width never goes below 0.
    const double width = std::max(0.0, area.size.width - kMargin - left);
    const Rect line(left, 0, width, height);
    switch (style_) {
        case UITableViewCellStyle::Default:
        // Both labels share one full-width line; in Value1 the detail shows on the right because
        // of the right alignment set when it was made.
        case UITableViewCellStyle::Value1:
            if (textLabel_) {
                textLabel_->setFrame(line);
            }
            if (detailTextLabel_) {
                detailTextLabel_->setFrame(line);
            }
            break;
        case UITableViewCellStyle::Value2: {
            const double titleWidth = width * kValue2TitleShare;
            if (textLabel_) {
                textLabel_->setFrame({left, 0, titleWidth, height});
            }
            if (detailTextLabel_) {
                const double detailLeft = left + titleWidth + kValue2Gap;
                // The detail starts 6 points after the title column, and its width is clamped at 0
                // for very narrow cells.
                detailTextLabel_->setFrame({detailLeft, 0, std::max(0.0, width - titleWidth - kValue2Gap), height});
            }
            break;
        }
        case UITableViewCellStyle::Subtitle:
            if (textLabel_) {
                // Subtitle splits the height evenly, with the title in the top half and the detail
                // in the bottom half.
                textLabel_->setFrame({left, 0, width, height / 2});
            }
            if (detailTextLabel_) {
                detailTextLabel_->setFrame({left, height / 2, width, height / 2});
            }
            break;
    }
}

}  // namespace platform
