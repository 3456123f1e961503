/*
 * Tests UITableViewCell's view tree and layout. It checks the content view holding the labels and
 * image, the detail label that each style adds, accessory placement that narrows the content view,
 * background ordering, selection display, and reuse reset. cellOfSize builds every cell with the
 * reuse identifier Cell and a given frame, and tests that check frames call layoutIfNeeded first.
 * The expected numbers follow a 15-point side inset, with each accessory's right edge at 320 - 15
 * = 305 and centred vertically.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UITableViewCell.h"

namespace platform {
namespace {

using testing::imageOfSize;

// Setting the frame does not run layout here; callers that check subview frames must call
// layoutIfNeeded.
std::shared_ptr<UITableViewCell> cellOfSize(double width, double height,
                                            UITableViewCellStyle style = UITableViewCellStyle::Default) {
    auto cell = std::make_shared<UITableViewCell>(style, "Cell");
    cell->setFrame({0, 0, width, height});
    return cell;
}

// The labels and the image view sit inside the content view, and the content view's superview is
// the cell itself.
TEST(TableViewCell, ContentViewIsNamedForRowContentAndHoldsTheLabels) {
    const auto cell = cellOfSize(320, 44);
    const auto content = cell->contentView();
    EXPECT_EQ(content->className(), "UITableViewCellContentView");
    EXPECT_EQ(content->superview(), cell);
    EXPECT_EQ(cell->textLabel()->superview(), content);
    EXPECT_EQ(cell->imageView()->superview(), content);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
}

TEST(TableViewCell, ContentViewFillsTheCellWithoutAccessory) {
    const auto cell = cellOfSize(320, 80);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, 320, 80));
    // With no accessory, accessoryRect is the empty Rect and the content view spans the full 320 x
    // 80.
    EXPECT_EQ(cell->accessoryRect(), Rect());
}

struct StyleCase {
    const char* name;
    UITableViewCellStyle style;
    bool hasDetail;

    friend void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }
};

class CellStyle : public ::testing::TestWithParam<StyleCase> {};

// The Default style has no detail label (nullptr). Every other style adds one inside the content
// view.
TEST_P(CellStyle, HasADetailTextLabelInItsContentUnlessDefault) {
    const auto cell = cellOfSize(320, 44, GetParam().style);
    const auto detail = cell->detailTextLabel();
    EXPECT_EQ(detail != nullptr, GetParam().hasDetail);
    if (detail) {
        EXPECT_EQ(detail->superview(), cell->contentView());
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, CellStyle,
                         ::testing::Values(StyleCase{"default", UITableViewCellStyle::Default, false},
                                           StyleCase{"value1", UITableViewCellStyle::Value1, true},
                                           StyleCase{"value2", UITableViewCellStyle::Value2, true},
                                           StyleCase{"subtitle", UITableViewCellStyle::Subtitle, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableViewCell, SubtitleSitsUnderTheText) {
    const auto cell = cellOfSize(320, 60, UITableViewCellStyle::Subtitle);
    cell->textLabel()->setText("title");
    cell->detailTextLabel()->setText("subtitle");
    cell->layoutIfNeeded();
    // Each label takes half of the 60-point height. Both are inset 15 on each side, giving a width
    // of 320 - 15 - 15 = 290.
    EXPECT_EQ(cell->textLabel()->frame(), Rect(15, 0, 290, 30));
    EXPECT_EQ(cell->detailTextLabel()->frame(), Rect(15, 30, 290, 30));
}

struct AccessoryCase {
    const char* name;
    UITableViewCellAccessoryType type;
    Rect accessory;

    friend void PrintTo(const AccessoryCase& c, std::ostream* out) { *out << c.name; }
};

class CellAccessory : public ::testing::TestWithParam<AccessoryCase> {};

// The content view ends where the accessory begins, so its width equals the accessory's minX.
TEST_P(CellAccessory, SitsAtTheRightEdgeAndNarrowsTheContentView) {
    const auto cell = cellOfSize(320, 44);
    cell->setAccessoryType(GetParam().type);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->accessoryRect(), GetParam().accessory);
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, GetParam().accessory.minX(), 44));
}

// A 20-point glyph sits at 320 - 15 - 20 = 285, y = (44 - 20) / 2 = 12. The 22-point detail button
// sits at 283, y = (44 - 22) / 2 = 11.
INSTANTIATE_TEST_SUITE_P(
    Types, CellAccessory,
    ::testing::Values(AccessoryCase{"disclosure", UITableViewCellAccessoryType::DisclosureIndicator, {285, 12, 20, 20}},
                      AccessoryCase{"checkmark", UITableViewCellAccessoryType::Checkmark, {285, 12, 20, 20}},
                      AccessoryCase{"detailButton", UITableViewCellAccessoryType::DetailButton, {283, 11, 22, 22}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableViewCell, AccessoryViewTakesThePlaceOfTheGlyphAtItsOwnSize) {
    const auto cell = cellOfSize(320, 44);
    cell->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
    const auto accessory = std::make_shared<UIView>(Rect(0, 0, 50, 30));
    cell->setAccessoryView(accessory);
    cell->layoutIfNeeded();
    EXPECT_EQ(accessory->superview(), cell);
    // The 50 x 30 view keeps its size and replaces the checkmark: x = 320 - 15 - 50 = 255, y = (44
    // - 30) / 2 = 7. The content view narrows to 255.
    EXPECT_EQ(accessory->frame(), Rect(255, 7, 50, 30));
    EXPECT_EQ(cell->contentView()->frame().size.width, 255);
}

TEST(TableViewCell, BackgroundViewsFillTheCellBehindTheContent) {
    const auto cell = cellOfSize(320, 80);
    const auto content = cell->contentView();
    const auto background = std::make_shared<UIImageView>(imageOfSize(10, 10));
    const auto selectedBackground = std::make_shared<UIView>();
    // The selected background is set before the plain one, yet the plain background ends up
    // lowest. The order is fixed by role, not by call order, and the content view is always on
    // top.
    cell->setSelectedBackgroundView(selectedBackground);
    cell->setBackgroundView(background);
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->subviews().size(), 3U);
    EXPECT_EQ(cell->subviews()[0], background);
    EXPECT_EQ(cell->subviews()[1], selectedBackground);
    EXPECT_EQ(cell->subviews()[2], content);
    EXPECT_EQ(background->frame(), Rect(0, 0, 320, 80));
    EXPECT_EQ(selectedBackground->frame(), Rect(0, 0, 320, 80));
}

struct SelectionLookCase {
    const char* name;
    UITableViewCellSelectionStyle style;
    bool selected;
    bool highlighted;
    bool shows;

    friend void PrintTo(const SelectionLookCase& c, std::ostream* out) { *out << c.name; }
};

class CellSelectionLook : public ::testing::TestWithParam<SelectionLookCase> {};

// The selected background shows only when the cell is selected or highlighted and the style is not
// None. Its hidden flag must agree with showsSelection.
TEST_P(CellSelectionLook, SelectedBackgroundShowsOnlyWhileSelectedOrHighlightedWithAStyle) {
    const auto cell = cellOfSize(320, 44);
    const auto selectedBackground = std::make_shared<UIView>();
    cell->setSelectedBackgroundView(selectedBackground);
    cell->setSelectionStyle(GetParam().style);
    cell->setSelected(GetParam().selected);
    cell->setHighlighted(GetParam().highlighted);
    EXPECT_EQ(cell->showsSelection(), GetParam().shows);
    EXPECT_EQ(selectedBackground->isHidden(), !GetParam().shows);
}

// Any style other than None counts, so the Gray style shows while only highlighted. None hides the
// background even when the cell is both selected and highlighted.
INSTANTIATE_TEST_SUITE_P(
    Looks, CellSelectionLook,
    ::testing::Values(SelectionLookCase{"plain", UITableViewCellSelectionStyle::Default, false, false, false},
                      SelectionLookCase{"selected", UITableViewCellSelectionStyle::Default, true, false, true},
                      SelectionLookCase{"highlighted", UITableViewCellSelectionStyle::Gray, false, true, true},
                      SelectionLookCase{"selectedWithoutStyle", UITableViewCellSelectionStyle::None, true, true,
                                        false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableViewCell, ImageStandsBeforeTheTextShrunkToTheRowHeight) {
    const auto cell = cellOfSize(320, 44);
    cell->imageView()->setImage(imageOfSize(88, 88));
    cell->textLabel()->setText("row");
    cell->layoutIfNeeded();
    // The 88 x 88 image is shrunk to the 44-point row height and placed at the 15-point inset. The
    // text then starts at 15 + 44 + 15 = 74 and keeps a 15-point right margin.
    EXPECT_EQ(cell->imageView()->frame(), Rect(15, 0, 44, 44));
    EXPECT_EQ(cell->textLabel()->frame(), Rect(74, 0, 320 - 74 - 15, 44));
}

TEST(TableViewCell, ReuseClearsSelectionAndHighlight) {
    const auto cell = cellOfSize(320, 44);
    cell->setSelected(true);
    cell->setHighlighted(true);
    // Reuse must clear both flags so a recycled cell does not show the previous row's selection.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());
}

}  // namespace
}  // namespace platform
