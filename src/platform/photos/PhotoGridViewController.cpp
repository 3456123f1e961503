/*
 * Drives the picker's photo grid: a table whose rows each hold kColumns square thumbnail views.
 * viewDidLoad builds the table and scans the library on the global queue, then hands the
 * newest-first list to listed on the main thread, which reloads the table. cellForRowAtIndexPath
 * stores each place's photo index as the view's tag. showThumbnail loads the image in the
 * background and sets it only while the tag still matches. Taps and the cancel button reach
 * photoTapped and cancelPressed by selector through the action table and report to the enclosing
 * UIImagePickerController.
 */
#include "platform/photos/PhotoGridViewController.h"

#include "platform/photos/Thumbnails.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"

namespace platform {

namespace {

// Space between neighbouring thumbnails: each one is inset by half of it on every side of its
// square place.
constexpr double kGap = 2;
constexpr const char* kCellIdentifier = "photos";

// Maps the selector strings given to the bar button and the tap recognizers onto members; the
// table is built once, on first use, and shared by every grid.
const ActionTable<PhotoGridViewController>& gridActions() {
    static const ActionTable<PhotoGridViewController> actions{
        {"photoTapped:", &PhotoGridViewController::photoTapped},
        {"cancelPressed:", &PhotoGridViewController::cancelPressed}};
    return actions;
}

}  // namespace

bool PhotoGridViewController::respondsToAction(std::string_view selector) const {
    return gridActions().contains(selector);
}

bool PhotoGridViewController::performAction(std::string_view selector, NSObject& sender, const UIEvent* event) {
    return gridActions().perform(*this, selector, sender, event);
}

void PhotoGridViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // shared_from_this needs the screen to be owned by a shared_ptr already; the table keeps it as
    // data source and delegate, and the cancel button keeps it as target.
    const auto self = std::static_pointer_cast<PhotoGridViewController>(shared_from_this());
    setTitle("照片");
    navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>("取消", UIBarButtonItemStyle::Plain, self, "cancelPressed:"));
    view()->setBackgroundColor(UIColor::white());
    grid_ = std::make_shared<UITableView>(view()->bounds());
    grid_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    grid_->setAllowsSelection(false);
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
    // The scan holds only a weak reference, so a screen released before the listing ends is not
    // kept alive and receives nothing. A folder that cannot be listed shows as an empty grid.
    DispatchQueue::global().async([screen = std::weak_ptr<PhotoGridViewController>(self), folder = PicturesFolder::path()] {
        std::vector<PhotoFile> photos = newestFirst(scanPhotoLibrary(folder).value_or(std::vector<PhotoFolder>{}));
        dispatchToMain([screen, photos = std::move(photos)]() mutable {
            if (const auto alive = screen.lock()) {
                alive->listed(std::move(photos));
            }
        });
    });
}

void PhotoGridViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The grid starts below the navigation bar, which lies over the screen's view.
    const auto stack = navigationController();
    // For example, a 600-high view under a bar ending at y 64 gives a grid at y 64 that is 536
    // high. A hidden bar, or no navigation controller, leaves the grid at the top.
    const double top = stack && !stack->isNavigationBarHidden() ? stack->navigationBar()->frame().maxY() : 0;
    const Rect bounds = view()->bounds();
    grid_->setFrame({0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)});
}

void PhotoGridViewController::listed(std::vector<PhotoFile> photos) {
    photos_ = std::move(photos);
    listed_ = true;
    grid_->reloadData();
}

// Rounds up so that a partial last row is shown: 10 photos give (10 + 3) / 4 = 3 rows, the last
// holding two.
int PhotoGridViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>((photos_.size() + kColumns - 1) / kColumns);
}

double PhotoGridViewController::heightForRowAtIndexPath(UITableView& tableView, const IndexPath&) {
    // Rows are as high as one column is wide, so places are square: a 320-wide table gives 80.
    return tableView.bounds().size.width / kColumns;
}

std::shared_ptr<UITableViewCell> PhotoGridViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell already holds its kColumns image views in column order, and the loop below
    // reads them by position.
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        const double side = tableView.bounds().size.width / kColumns;
        for (int column = 0; column < kColumns; ++column) {
            // With side 80, column 1 starts at x 81, y 1 and is 78 by 78.
            auto thumbnail = std::make_shared<UIImageView>(Rect(column * side + kGap / 2, kGap / 2, side - kGap, side - kGap));
            thumbnail->setContentMode(UIViewContentMode::ScaleAspectFill);
            thumbnail->setClipsToBounds(true);
            thumbnail->setUserInteractionEnabled(true);
            thumbnail->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
                std::static_pointer_cast<PhotoGridViewController>(shared_from_this()), "photoTapped:"));
            cell->contentView()->addSubview(thumbnail);
        }
    }
    const auto& places = cell->contentView()->subviews();
    for (int column = 0; column < kColumns; ++column) {
        const auto thumbnail = std::static_pointer_cast<UIImageView>(places.at(static_cast<std::size_t>(column)));
        // Row 2, column 3 is photo 11; with 10 photos that place gets -1 and stays empty.
        const int index = indexPath.row * kColumns + column;
        showThumbnail(thumbnail, index < static_cast<int>(photos_.size()) ? index : -1);
    }
    return cell;
}

void PhotoGridViewController::showThumbnail(const std::shared_ptr<UIImageView>& view, int index) {
    // The tag is set and the old image cleared before the background load, so a reused view does
    // not keep showing its previous photo while the new one loads.
    view->setTag(index);
    view->setImage(nullptr);
    view->setBackgroundColor(index < 0 ? UIColor::clear() : UIColor::rgb(0.92, 0.92, 0.93));
    if (index < 0) {
        return;
    }
    // The photo is captured by value, so a later listed call that replaces photos_ does not affect
    // this load.
    DispatchQueue::global().async([view = std::weak_ptr<UIImageView>(view), index, photo = photos_[static_cast<std::size_t>(index)]] {
        // A place scrolled away meanwhile shows another picture: its thumbnail is not made for it.
        UIImagePtr thumbnail = ThumbnailCache::shared().thumbnail(photo);
        dispatchToMain([view, index, thumbnail = std::move(thumbnail)] {
            // The check runs on the main thread, where tags are set, so it compares against the
            // view's current place. A released view is skipped.
            if (const auto place = view.lock(); place && place->tag() == index) {
                place->setImage(thumbnail);
            }
        });
    });
}

std::vector<std::shared_ptr<UIImageView>> PhotoGridViewController::visibleThumbnailViews() {
    std::vector<std::shared_ptr<UIImageView>> views;
    for (const auto& cell : grid_->visibleCells()) {
        for (const auto& place : cell->contentView()->subviews()) {
            if (auto thumbnail = std::dynamic_pointer_cast<UIImageView>(place)) {
                views.push_back(std::move(thumbnail));
            }
        }
    }
    return views;
}

void PhotoGridViewController::photoTapped(UITapGestureRecognizer& tap) {
    const auto place = tap.view();
    const auto picker = std::dynamic_pointer_cast<UIImagePickerController>(navigationController());
    // Ignores empty places (-1), tags past the current list, and screens that are not inside a
    // UIImagePickerController.
    if (!place || !picker || place->tag() < 0 || place->tag() >= static_cast<int>(photos_.size())) {
        return;
    }
    picker->didPick(photos_[static_cast<std::size_t>(place->tag())]);
}

void PhotoGridViewController::cancelPressed() {
    if (const auto picker = std::dynamic_pointer_cast<UIImagePickerController>(navigationController())) {
        picker->didCancel();
    }
}

}  // namespace platform
