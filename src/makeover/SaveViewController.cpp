/*
 * Runs the save-and-share popup: a rounded view smaller than the screen that shows the makeover
 * result, a cat sticker with a line of text for the current template, and the WeChat share buttons
 * handled in the share file. Interface files reach it by name: bindOutlet fills the weak outlets,
 * and saveActions maps selectors to member functions. Pan, pinch and rotation recognizers on the
 * whole popup move, scale and turn the sticker. A tap on the sticker opens a hidden table of three
 * cat pictures, and choosing a row sets the sticker's picture and hides the table again.
 */
#include "makeover/SaveViewController.h"

#include <array>

#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "makeover/StickerLimits.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIScreen.h"
#include "ui/LoadVoice.h"

namespace velorin {

namespace {

using Screen = SaveViewController;

const platform::ActionTable<Screen>& saveActions() {
    // Built once on first use and shared by every instance; respondsToAction and performAction
    // both look selectors up here, so a selector missing from it is neither reported nor run.
    static const platform::ActionTable<Screen> actions{
        {"clickImage:", &Screen::clickImage},
        {"weixinFriends:", &Screen::weixinFriends},
        {"weixinCircle:", &Screen::weixinCircle},
        {"clickCat:", &Screen::clickCat},
        {"catMoveView:", &Screen::catMoveView},
        {"catZoomView:", &Screen::catZoomView},
        {"catRotateView:", &Screen::catRotateView}};
    return actions;
}

bool isUnderWay(const platform::UIGestureRecognizer& recognizer) {
    // Only the Began and Changed states act on the sticker; ended, cancelled or possible gestures
    // leave it as it is.
    return recognizer.state() == platform::UIGestureRecognizerState::Began ||
           recognizer.state() == platform::UIGestureRecognizerState::Changed;
}

}  // namespace

platform::OutletBinding SaveViewController::bindOutlet(std::string_view name,
                                                       const std::shared_ptr<platform::UIView>& view) {
    // Each interface name maps to one weak outlet member, so something other than this screen must
    // keep the view alive.
    static const platform::OutletTable<Screen> outlets{
        {"imageView", &Screen::imageView_},   {"weixingFriendsBtn", &Screen::weixingFriendsBtn_},
        {"weixinCircleBtn", &Screen::weixinCircleBtn_}, {"bottonBack", &Screen::bottonBack_},
        {"catBtn", &Screen::catBtn_},         {"catTalkText", &Screen::catTalkText_},
        {"topBack", &Screen::topBack_},       {"topTextBtn", &Screen::topTextBtn_}};
    return outlets.bind(*this, name, view);
}

bool SaveViewController::respondsToAction(std::string_view selector) const { return saveActions().contains(selector); }

bool SaveViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                       const platform::UIEvent* event) {
    return saveActions().perform(*this, selector, sender, event);
}

void SaveViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const platform::Size screen = platform::UIScreen::mainScreen().bounds().size;
    // A 375×667 screen gives a 245×399 popup at the origin.
    view()->setFrame(platform::Rect(0, 0, screen.width - 130, screen.height - 268));
    view()->setCornerRadius(10);
    // This must be set before loadAllButton, which reads the result image and the template id
    // through it.
    delegateShareData_ = AppDelegate::shared();
    // When no parameters load, the table stays empty and the sticker text ends up empty.
    parameter_ = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    loadAllButton();
    loadVoice_ = LoadVoice::loadSaveImgSound("saveMusic");
}

void SaveViewController::loadAllButton() {
    const auto root = view();
    if (const auto text = catTalkText_.lock()) {
        text->setAdjustsFontSizeToFitWidth(true);
    }
    // Adding the outlets again stacks them in this order, bottom to top.
    const std::array<std::shared_ptr<platform::UIView>, 8> stacked{
        imageView_.lock(),       bottonBack_.lock(),      topBack_.lock(), topTextBtn_.lock(),
        weixingFriendsBtn_.lock(), weixinCircleBtn_.lock(), catBtn_.lock(), catTalkText_.lock()};
    for (const std::shared_ptr<platform::UIView>& outlet : stacked) {
        // Outlets the interface file did not bind are skipped.
        if (outlet) {
            root->addSubview(outlet);
        }
    }
    loadTableViewScore();
    // Added after the outlets, the table covers them when shown, and it starts hidden until the
    // sticker is tapped.
    root->addSubview(table_);
    table_->setHidden(true);
    tablePicName_ = {"btn_cat_0", "btn_cat_1", "btn_cat_2"};

    if (const auto image = imageView_.lock()) {
        const auto session = delegateShareData();
        // Without a delegate the image view is left empty.
        image->setImage(session ? session->makeUpImage() : nullptr);
        image->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    }
    if (const auto text = catTalkText_.lock()) {
        const platform::Value& words = parameter_.get("browToWords");
        // The text is looked up in the browToWords map under the current template id; a missing
        // map, id or entry leaves the label empty.
        const std::string* said = words.map() != nullptr ? words.map()->get(currentTemplateId()).text() : nullptr;
        text->setText(said != nullptr ? *said : std::string());
    }
    const auto cat = catBtn_.lock();
    if (cat) {
        cat->setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::UITapGestureRecognizer>(weak_from_this(), "clickCat:");
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        cat->addGestureRecognizer(tap);
    }
    root->setUserInteractionEnabled(true);
    // The move, zoom and rotate recognizers sit on the whole popup, not on the sticker, so a
    // gesture anywhere in it acts on the sticker.
    addGestureRecognizerToView(*root);
    if (cat) {
        // The loaded frame is kept as the base size, and a frame three times as wide and high
        // serves as the upper size; a 60×60 sticker gives (-60, -60, 180, 180), and both widths go
        // to stickerScale.
        catOldFrame_ = cat->frame();
        const platform::Size loaded = catOldFrame_.size;
        catLargeFrame_ = platform::Rect(-loaded.width, -loaded.height, 3 * loaded.width, 3 * loaded.height);
    }
}

void SaveViewController::loadTableViewScore() {
    const platform::Size popup = popupSize();
    table_ = std::make_shared<platform::UITableView>(platform::Rect(0, 0, popup.width, popup.height));
    table_->setBackgroundColor(platform::UIColor::clear());
    table_->setAnchorPoint(platform::Point(0, 0));
    table_->setShowsVerticalScrollIndicator(false);
    table_->setFrame(platform::Rect(0, 0, popup.width, popup.height));
    table_->setRowHeight(kChooserRowHeight);
    // shared_from_this needs the controller to be owned by a shared_ptr when the view loads, and
    // throws std::bad_weak_ptr otherwise.
    const auto self = std::static_pointer_cast<SaveViewController>(shared_from_this());
    table_->setDelegate(self);
    table_->setDataSource(self);
    // This last colour wins over the clear one set above: black at 80% opacity over the whole
    // popup.
    table_->setBackgroundColor(platform::UIColor::colorWithWhite(0.0, 0.8));
}

void SaveViewController::addGestureRecognizerToView(platform::UIView& target) {
    target.addGestureRecognizer(std::make_shared<platform::UIPanGestureRecognizer>(weak_from_this(), "catMoveView:"));
    target.addGestureRecognizer(std::make_shared<platform::UIPinchGestureRecognizer>(weak_from_this(), "catZoomView:"));
    target.addGestureRecognizer(
        std::make_shared<platform::UIRotationGestureRecognizer>(weak_from_this(), "catRotateView:"));
}

platform::Size SaveViewController::popupSize() { return view()->frame().size; }

std::string SaveViewController::currentTemplateId() const {
    const auto session = delegateShareData();
    // The id is empty when the delegate, its key map or a templateID text is missing.
    const platform::SharedMap keys = session ? session->adjustKeyDic() : nullptr;
    const std::string* id = keys ? keys->get("templateID").text() : nullptr;
    return id != nullptr ? *id : std::string();
}

void SaveViewController::clickCat() {
    platform::systemLog("click-cat");
    table_->setHidden(false);
}

void SaveViewController::catMoveView(platform::UIPanGestureRecognizer& recognizer) {
    const auto cat = catBtn_.lock();
    if (!cat || !isUnderWay(recognizer)) {
        return;
    }
    const auto superview = cat->superview();
    // stickerMove gets the raw drag, the sticker's frame and the popup size, and its result is the
    // step added to the centre.
    const platform::Point translation =
        stickerMove(recognizer.translationInView(superview.get()), cat->frame(), popupSize());
    cat->setCenter(platform::Point(cat->center().x + translation.x, cat->center().y + translation.y));
    // Resetting to zero makes each callback deliver only the drag since the last one; otherwise
    // earlier movement would be added to the centre again.
    recognizer.setTranslation(platform::Point(0, 0), superview.get());
}

void SaveViewController::catZoomView(platform::UIPinchGestureRecognizer& recognizer) {
    const auto cat = catBtn_.lock();
    if (!cat || !isUnderWay(recognizer)) {
        return;
    }
    const double scale =
        stickerScale(recognizer.scale(), cat->frame().size.width, catOldFrame_.size.width, catLargeFrame_.size.width);
    cat->setTransform(cat->transform().scaled(scale, scale));
    // Resetting the scale to 1 means each callback multiplies in only the change since the last
    // one.
    recognizer.setScale(1.0);
    if (stickerCrossesEdge(cat->frame(), popupSize())) {
        // Back to the popup's top left corner, at the size it has now.
        cat->setCenter(platform::Point(0.5 * catOldFrame_.size.width, 0.5 * catOldFrame_.size.height));
    }
}

void SaveViewController::catRotateView(platform::UIRotationGestureRecognizer& recognizer) {
    const auto cat = catBtn_.lock();
    if (!cat || !isUnderWay(recognizer)) {
        return;
    }
    cat->setTransform(cat->transform().rotated(recognizer.rotation()));
    // Rotation is likewise applied as an increment and then reset to 0.
    recognizer.setRotation(0);
}

int SaveViewController::numberOfRowsInSection(platform::UITableView&, int) {
    // One row per picture name, so three.
    return static_cast<int>(tablePicName_.size());
}

std::shared_ptr<platform::UITableViewCell> SaveViewController::cellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::IndexPath& indexPath) {
    tableView.setSeparatorColor(platform::UIColor::clear());
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        // Only new cells get the style and the clear background; the border and the picture are
        // set on reused cells too.
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "Cell");
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::UIColor::clear());
    }
    cell->setBorderWidth(3);
    cell->setBorderColor(platform::UIColor::white());
    // A reused cell gets a new background image view each time, so its picture always matches its
    // row; at throws std::out_of_range for a row outside the three names.
    auto picture = std::make_shared<platform::UIImageView>(
        platform::UIImage::imageNamed(tablePicName_.at(static_cast<std::size_t>(indexPath.row))));
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    cell->setBackgroundView(picture);
    return cell;
}

void SaveViewController::didSelectRowAtIndexPath(platform::UITableView&, const platform::IndexPath& indexPath) {
    platform::systemLog("--------->" + std::to_string(indexPath.row));
    if (const auto cat = catBtn_.lock()) {
        cat->setImage(platform::UIImage::imageNamed(tablePicName_.at(static_cast<std::size_t>(indexPath.row))));
    }
    // Closing the table after a choice shows the popup again with the new sticker.
    table_->setHidden(true);
}

}  // namespace velorin
