/*
 * Renders controls (buttons, a slider, switches, page controls, activity indicators, table rows
 * and a navigation bar) into a test window and checks the colours of chosen pixels and painted
 * boxes in the drawn frames. Each test adds its view through add(), changes the control's state,
 * then calls draw() once for each state it compares. Coordinates given to Frame::at are window
 * points, so positions that a control reports in its own bounds are shifted or converted into the
 * window first. Colours are matched exactly or within a per-channel tolerance given as the last
 * argument.
 */
#include "RenderTestSupport.h"
#include "platform/render/SystemColors.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;
using testing::near;
using testing::rgbaOf;

// Makes a width × height image in which every pixel is the given colour. cv::Mat takes rows
// (height) first, and the scalar's channels are read in RGBA order, as the tests' Rgba
// expectations show.
UIImagePtr solidImage(int width, int height, cv::Scalar rgba) {
    return UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, rgba));
}

// Fixture for the control tests, built on the shared RenderTest window, clock and renderer.
class ControlRendering : public testing::RenderTest {
protected:
    // Adds the view to the window and hands back the same pointer with its own type, so a test can
    // create, attach and go on configuring a control in one expression.
    template <class View>
    std::shared_ptr<View> add(std::shared_ptr<View> view) {
        window->addSubview(view);
        return view;
    }
};

TEST_F(ControlRendering, ButtonShowsTheBackgroundImageOfItsState) {
    const Rect frame(50, 50, 120, 40);
    auto button = add(std::make_shared<UIButton>(frame));
    // A 4 × 4 image is set for each state, so a correct result means the image was stretched over
    // the whole 120 × 40 frame.
    button->setBackgroundImage(solidImage(4, 4, {255, 0, 0, 255}), UIControlState::Normal);
    button->setBackgroundImage(solidImage(4, 4, {0, 255, 0, 255}), UIControlState::Highlighted);

    const Frame normal = draw();
    button->setHighlighted(true);
    const Frame highlighted = draw();

    // A tolerance of 0 means every pixel in the frame must be exactly the background image's
    // colour.
    EXPECT_EQ(normal.countDifferentIn(frame, Rgba{255, 0, 0, 255}, 0), 0);
    // The painted area must match the frame exactly: the background image covers all of it and
    // nothing spills past it.
    EXPECT_EQ(normal.paintedBox(kWhite), frame);
    EXPECT_EQ(highlighted.countDifferentIn(frame, Rgba{0, 255, 0, 255}, 0), 0);
}

TEST_F(ControlRendering, ButtonTitleAndImagePaintInsideIt) {
    const Rect frame(50, 50, 200, 60);
    auto button = add(std::make_shared<UIButton>(frame, UIButtonType::System));
    button->setTitle("Continue", UIControlState::Normal);

    const Frame titled = draw();
    // Clearing the title with nullopt leaves only the image, so the second frame shows the image
    // on its own.
    button->setTitle(std::nullopt, UIControlState::Normal);
    button->setImage(solidImage(20, 20, {0, 0, 255, 255}), UIControlState::Normal);
    const Frame imaged = draw();

    // A System button draws its title in the tint colour. More than 50 near-tint pixels means the
    // text was drawn, and the next check shows that none of it falls outside the frame.
    EXPECT_GT(titled.countIn(frame, [](const Rgba& p) { return near(p, rgbaOf(systemColors::tint()), 40); }), 50);
    EXPECT_EQ(titled.countDifferentOutside(frame, kWhite, 0), 0);
    // The 20 × 20 image is centred in the 200 × 60 frame: x = 50 + (200 − 20) / 2 = 140 and y = 50
    // + (60 − 20) / 2 = 70.
    EXPECT_EQ(imaged.paintedBox(kWhite), Rect(140, 70, 20, 20));
}

TEST_F(ControlRendering, ButtonThatShowsTouchesGlowsWhileHighlighted) {
    const Rect frame(50, 50, 100, 100);
    auto button = add(std::make_shared<UIButton>(frame));
    // A black background lets the bright glow show up as a large rise in red at the centre (100,
    // 100).
    button->setBackgroundColor(UIColor::black());
    button->setShowsTouchWhenHighlighted(true);

    // Sampled before highlighting, so the same point can be compared in both states.
    const Rgba resting = draw().at({100, 100});
    button->setHighlighted(true);

    EXPECT_EQ(resting, (Rgba{0, 0, 0, 255}));
    EXPECT_GT(draw().at({100, 100}).red, 200);
}

TEST_F(ControlRendering, SliderTrackIsTintedUpToTheThumb) {
    auto slider = add(std::make_shared<UISlider>(Rect(20, 100, 300, 34)));
    slider->setValue(0.5);
    // thumbRect is in the slider's own coordinates, so the slider's x of 20 is added to get the
    // window position. At value 0.5 the thumb sits near the middle of the 300-point track.
    const double thumbX = 20 + slider->thumbRect().midX();
    const Rgba tint = rgbaOf(systemColors::tint());

    const Frame drawn = draw();

    // y 116.5 lies inside the track, just above the slider's vertical middle at 100 + 34 / 2 =
    // 117. Points 20 to the left of the thumb show the tint, and points 20 to its right show the
    // unfilled track colour.
    EXPECT_TRUE(near(drawn.at({40, 116.5}), tint, 2)) << drawn.at({40, 116.5});
    EXPECT_TRUE(near(drawn.at({thumbX - 20, 116.5}), tint, 2));
    EXPECT_TRUE(near(drawn.at({thumbX + 20, 116.5}), rgbaOf(systemColors::track()), 2));
    // The thumb's centre is pure white.
    EXPECT_EQ(drawn.at({thumbX, 117}), kWhite);
}

// One switch state: the colour expected beside the knob and a point that must fall on the white
// knob.
struct SwitchCase {
    bool on;
    // Where the track shows beside the knob, and where the knob is.
    Point trackPoint;
    Point knobPoint;
    // Colour expected at trackPoint, within 2 per channel.
    Rgba track;
};

// Runs the switch test once for each SwitchCase in the States instantiation.
class SwitchRendering : public ControlRendering, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchRendering, ShowsItsStateByColourAndKnob) {
    // The frame is given zero size. The last check still expects a painted box of kWidth ×
    // kHeight, so the switch keeps its own fixed size.
    auto control = add(std::make_shared<UISwitch>(Rect(100, 100, 0, 0)));
    control->setOn(GetParam().on);

    const Frame drawn = draw();

    EXPECT_TRUE(near(drawn.at(GetParam().trackPoint), GetParam().track, 2)) << drawn.at(GetParam().trackPoint);
    EXPECT_EQ(drawn.at(GetParam().knobPoint), kWhite);
    // A tolerance of 20 counts faintly shaded pixels at the rim as white, so only the switch's
    // solid body makes up the box.
    EXPECT_EQ(drawn.paintedBox(kWhite, 20).size, (Size{UISwitch::kWidth, UISwitch::kHeight}));
}

// On, the knob is at the right (x 135) and the track to its left shows green. Off, the knob is at
// the left (x 115.5), and the track is sampled half a point below the top edge, where it shows the
// hairline colour.
INSTANTIATE_TEST_SUITE_P(States, SwitchRendering,
                         ::testing::Values(SwitchCase{true, {108, 115.5}, {135, 115.5}, rgbaOf(systemColors::green())},
                                           SwitchCase{false, {130, 100.5}, {115.5, 115.5}, rgbaOf(systemColors::hairline())}));

TEST_F(ControlRendering, PageControlMarksTheCurrentPage) {
    auto control = add(std::make_shared<UIPageControl>(Rect(0, 100, 375, 30)));
    // Without the black background the white current-page dot could not be told apart from the
    // white window.
    control->setBackgroundColor(UIColor::black());
    control->setNumberOfPages(3);
    // Page indices start at 0, so page 2 is the last of three dots. The dots are 16 points apart
    // and centred on x 187.5, which puts them at centre − 16, centre and centre + 16.
    control->setCurrentPage(2);
    const double centre = 375.0 / 2;

    const Frame drawn = draw();

    EXPECT_EQ(drawn.at({centre + 16, 115}), kWhite);
    EXPECT_TRUE(near(drawn.at({centre, 115}), Rgba{51, 51, 51, 255}, 2)) << drawn.at({centre, 115});
    EXPECT_TRUE(near(drawn.at({centre - 16, 115}), Rgba{51, 51, 51, 255}, 2));
    // Halfway between two dots only the black background shows.
    EXPECT_EQ(drawn.at({centre + 8, 115}), (Rgba{0, 0, 0, 255}));
}

TEST_F(ControlRendering, PageControlForASinglePageCanHide) {
    auto control = add(std::make_shared<UIPageControl>(Rect(0, 100, 375, 30)));
    control->setNumberOfPages(1);
    // A black dot is drawn on the white window, so a single-page indicator shows up as pixels that
    // differ from white.
    control->setCurrentPageIndicatorTintColor(UIColor::black());
    // Counted before hiding is turned on, so both states come from the same control.
    const int shown = draw().countDifferentIn(Rect(0, 100, 375, 30), kWhite);
    control->setHidesForSinglePage(true);

    EXPECT_GT(shown, 50);
    EXPECT_EQ(draw().countDifferentIn(Rect(0, 100, 375, 30), kWhite), 0);
}

TEST_F(ControlRendering, SpinningIndicatorStepsWithTheClockAndSaysWhenItStepsNext) {
    // The indicator is built from a style alone and then centred at (100, 100), so its frame is
    // only known once that is done.
    auto indicator = add(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray));
    indicator->setCenter({100, 100});
    const Rect frame = indicator->frame();

    // Before startAnimating nothing is drawn, as the first expectation checks.
    const Frame stopped = draw();
    indicator->startAnimating();
    // The clock is set to a whole number of seconds plus 0.02. That whole number is a multiple of
    // 1/12, so the time lies 0.02 s into a step and the next step comes 1/12 − 0.02 s later.
    clock->setNow(1'700'000'000.02);
    // Copied, so the later draw cannot change the pixels this frame is compared with.
    const cv::Mat first = draw().pixels().clone();
    const double untilNextStep = renderer.secondsUntilChange();
    // Half a second is six steps of 1/12 s, so the wheel has moved by the next frame and the L1
    // norm between the two frames is above zero.
    clock->advanceBy(0.5);
    const Frame later = draw();

    EXPECT_EQ(stopped.countDifferentIn(frame, kWhite), 0);
    EXPECT_GT(Frame(first).countDifferentIn(frame, kWhite), 50);
    EXPECT_EQ(Frame(first).countDifferentOutside(frame, kWhite, 0), 0);
    EXPECT_NEAR(untilNextStep, 1.0 / 12 - 0.02, 1e-6);
    EXPECT_GT(cv::norm(first, later.pixels(), cv::NORM_L1), 0);
}

TEST_F(ControlRendering, StoppedIndicatorThatStaysShownDrawsItsWheel) {
    auto indicator = add(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray));
    // With hidesWhenStopped off, a stopped indicator stays visible and draws a still wheel.
    // Nothing moves, so the renderer must report that the frame does not change with time.
    indicator->setHidesWhenStopped(false);
    indicator->setHidden(false);

    EXPECT_GT(draw().countDifferentIn(indicator->frame(), kWhite), 50);
    EXPECT_FALSE(renderer.lastFrameMovesWithTime());
}

// Table data source with three rows. Each row's text is "Row n" and its accessory comes from
// accessories by row index, so the row count must not go above the array's three entries.
class Rows : public UITableViewDataSource {
public:
    // Returns 3 for every section, matching the size of accessories.
    int numberOfRowsInSection(UITableView&, int) override { return 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const IndexPath& indexPath) override {
        auto cell = std::make_shared<UITableViewCell>();
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        cell->setAccessoryType(accessories[indexPath.row]);
        return cell;
    }
    UITableViewCellAccessoryType accessories[3] = {UITableViewCellAccessoryType::DisclosureIndicator,
                                                   UITableViewCellAccessoryType::Checkmark,
                                                   UITableViewCellAccessoryType::None};
};

TEST_F(ControlRendering, TableRowsShowTextAccessoriesAndSeparators) {
    auto rows = std::make_shared<Rows>();
    // The table is created before the data source is set. layoutIfNeeded then makes the cells, so
    // visibleCells is filled before anything is drawn.
    auto table = add(std::make_shared<UITableView>(Rect(0, 0, 375, 300)));
    table->setDataSource(rows);
    table->layoutIfNeeded();
    const auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 3U);
    // Cell rectangles are in the cell's own coordinates. This converts them into the window
    // coordinates that drawn frames use.
    const auto inWindow = [&](const std::shared_ptr<UITableViewCell>& cell, const Rect& rect) {
        return cell->convertRectToView(rect, nullptr);
    };

    const Frame drawn = draw();

    // Row 0 has a disclosure indicator, so its accessory area has non-white pixels. Row 1's
    // checkmark is drawn in the tint colour. Row 2 has no accessory, so only its text label is
    // checked.
    EXPECT_GT(drawn.countDifferentIn(inWindow(cells[0], cells[0]->accessoryRect()), kWhite), 10);
    EXPECT_GT(drawn.countIn(inWindow(cells[1], cells[1]->accessoryRect()),
                            [](const Rgba& p) { return near(p, rgbaOf(systemColors::tint()), 40); }),
              10);
    EXPECT_GT(drawn.countDifferentIn(inWindow(cells[2], cells[2]->textLabel()->frame()), kWhite), 50);
    const Rect firstRow = cells[0]->frame();
    // The separator runs along the first row's bottom pixel row, half a point above maxY. At x 200
    // it shows the separator colour. At x 5 it is white, because the separator is inset from the
    // left edge.
    EXPECT_TRUE(near(drawn.at({200, firstRow.maxY() - 0.5}), rgbaOf(table->separatorColor()), 2));
    EXPECT_EQ(drawn.at({5, firstRow.maxY() - 0.5}), kWhite);
}

TEST_F(ControlRendering, TableWithoutSeparatorsDrawsNone) {
    auto rows = std::make_shared<Rows>();
    auto table = add(std::make_shared<UITableView>(Rect(0, 0, 375, 300)));
    // The style is set before the data source and layout, so the cells are made with separators
    // already off.
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setDataSource(rows);
    table->layoutIfNeeded();

    // The same point where the previous test finds a separator stays white.
    EXPECT_EQ(draw().at({200, table->visibleCells()[0]->frame().maxY() - 0.5}), kWhite);
}

TEST_F(ControlRendering, NavigationBarShowsItsTitleAndBackControl) {
    auto bar = add(std::make_shared<UINavigationBar>());
    // The bar is placed 20 points down, and the checks below use that offset.
    bar->setFrame(Rect(0, 20, 375, UINavigationBar::kHeight));
    UINavigationItem top;
    top.setTitle("Result");
    UINavigationItem below;
    below.setTitle("Home");
    // below is the item under top. The bar shows top's title and, on the left, a control back to
    // below.
    bar->showItem(top, &below, {});

    const Frame drawn = draw();

    // Title glyphs must differ from the bar's own background colour by more than 60 per channel in
    // over 50 pixels.
    EXPECT_GT(drawn.countDifferentIn(bar->convertRectToView(bar->titleLabel()->frame(), nullptr), rgbaOf(bar->backgroundColor()), 60), 50);
    // The back control on the left is drawn in the tint colour.
    EXPECT_GT(drawn.countIn(bar->convertRectToView(bar->leftView()->frame(), nullptr),
                            [](const Rgba& p) { return near(p, rgbaOf(systemColors::tint()), 60); }),
              20);
    // The bar's bottom pixel row is darker than white, so a bottom edge is drawn there.
    EXPECT_LT(drawn.at({200, 20 + UINavigationBar::kHeight - 0.5}).red, 200);
}

}  // namespace
}  // namespace platform
