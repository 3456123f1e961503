#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

enum class UITableViewCellStyle {
    // One left-aligned text and an optional image; no detail text.
    Default,
    // The text on the left, the detail right-aligned on the right.
    Value1,
    // A short right-aligned text in a narrow column, the detail left-aligned after it.
    Value2,
    // The text on top, the detail below it, both left-aligned.
    Subtitle,
};

enum class UITableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };

enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };

// One row of a table. What the row shows goes into the content view (the text and detail labels and
// the image view live there, made when first asked for); the background views fill the cell behind
// it. The selected background view shows while the cell is selected or highlighted, unless the
// selection style is None. The accessory sits at the right edge: the accessory view when there is
// one, else the renderer draws the accessory type's glyph in accessoryRect(); the content view
// leaves room for it.
//
// The cell's own views join its subviews once the cell is shared (std::make_shared): when one of
// them is first asked for or set, at layout, or when the cell moves into a superview.
class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default,
                             std::string reuseIdentifier = {});

    std::string_view className() const override { return "UITableViewCell"; }

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    std::shared_ptr<UIView> contentView();
    std::shared_ptr<UILabel> textLabel();
    // None for the Default style, which has no detail text.
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Replaces the accessory type's glyph; keeps its own size.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    // Where the accessory goes, in the cell's coordinates; empty when there is none.
    Rect accessoryRect() const;

    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);
    // Whether the selection look (selected background) is on now.
    bool showsSelection() const;

    // Called by the table before it hands the cell out again: the cell is neither selected nor
    // highlighted any more. Subclasses reset their own state here.
    virtual void prepareForReuse();

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    // Background, selected background and content view at the back, in that order; the accessory
    // view above them.
    void arrangeSubviews();
    void refreshSelectionLook();
    void layOutContent(Rect area);

    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> accessoryView_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
