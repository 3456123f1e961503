/*
 * Builds the template strip: a table turned a quarter counter-clockwise so its rows run along the
 * bottom, one row per id in allBrowInfoList_. Each cell shows its template's pictures turned back
 * upright, and the first recommended template carries a badge. Selecting a row writes its id into
 * the shared settings as templateID. It then shows the cached made-up image for that template, or
 * requests a new one. The screen itself serves as the table's data source and delegate.
 */
#include <cstdio>
#include <numbers>

#include "app/AppDelegate.h"
#include "diagnostics/LogWithJson.h"
#include "makeover/ResultViewController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

namespace {

constexpr const char* kCellIdentifier = "Cell";
// Lets a reused cell find the badge it already carries.
constexpr int kBestBadgeTag = 4201;
constexpr double kRowHeight = 90;

// A picture of the strip, turned a quarter clockwise so that the turned strip shows it upright.
std::shared_ptr<platform::UIImageView> turnedPicture(const std::string& name) {
    auto picture = std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed(name));
    picture->setTransform(platform::AffineTransform::makeRotation(std::numbers::pi / 2));
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    return picture;
}

}  // namespace

// Empty when the recommendation list is missing or empty, or its first entry is not text.
std::string ResultViewController::bestRecommendation() const {
    const platform::SharedList& recommended = delegateShareData()->recommendBrow();
    const std::string* best = recommended && !recommended->empty() ? recommended->front().text() : nullptr;
    return best != nullptr ? *best : std::string();
}

void ResultViewController::loadTableViewScore() {
    const platform::Rect screen = platform::UIScreen::mainScreen().bounds();
    const double W = screen.size.width;
    const double H = screen.size.height;
    table_ = std::make_shared<platform::UITableView>(platform::Rect(0, 60, 60, 480));
    table_->setBackgroundColor(platform::UIColor::clear());
    // With the anchor at the top-left corner, the turn of -π/2 lays the rows across the screen.
    // The frame set after the turn gives the strip its place on screen.
    table_->setAnchorPoint({0, 0});
    table_->setTransform(platform::AffineTransform::makeRotation(-std::numbers::pi / 2));
    table_->setShowsVerticalScrollIndicator(false);
    // Turned, the strip's rows run from left to right along the bottom of the image.
    table_->setFrame(platform::Rect(0, H - 40, W, 80));
    // After the turn, the row height becomes each picture's width along the strip.
    table_->setRowHeight(kRowHeight);
    table_->setSeparatorColor(platform::UIColor::clear());
    const platform::Rect frame = table_->frame();
    char line[128];
    std::snprintf(line, sizeof line, "%f,%f,%f,%f", frame.origin.x, frame.origin.y, frame.size.width,
                  frame.size.height);
    platform::systemLog(line);

    const auto self = std::static_pointer_cast<ResultViewController>(shared_from_this());
    table_->setDataSource(std::weak_ptr<platform::UITableViewDataSource>(self));
    table_->setDelegate(std::weak_ptr<platform::UITableViewDelegate>(self));
    // With no templates, nothing is preselected.
    if (allBrowInfoList_.empty()) {
        return;
    }
    const std::string best = bestRecommendation();
    // Selects the recommended template's row without scrolling to it.
    for (std::size_t row = 0; row < allBrowInfoList_.size(); ++row) {
        if (allBrowInfoList_[row] == best) {
            table_->selectRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row)), false,
                                         platform::UITableViewScrollPosition::None);
        }
    }
}

int ResultViewController::numberOfRowsInSection(platform::UITableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(allBrowInfoList_.size());
}

std::shared_ptr<platform::UITableViewCell> ResultViewController::cellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::IndexPath& indexPath) {
    // A reused cell keeps its badge, so the badge is removed or added below on every call.
    std::shared_ptr<platform::UITableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
        cell->setBackgroundColor(platform::UIColor::clear());
    }
    // at() throws for a row outside the list.
    const std::string& templateId = allBrowInfoList_.at(static_cast<std::size_t>(indexPath.row));
    // Null for a template missing from the configuration; textIn then gives empty picture names.
    const platform::Map* info = templateInfo(templateId);
    cell->setBackgroundView(turnedPicture(textIn(info, "browPicKey")));
    cell->setSelectedBackgroundView(turnedPicture(textIn(info, "browSelectedKey")));

    const auto content = cell->contentView();
    const auto badge = content->viewWithTag(kBestBadgeTag);
    // Only the recommended template carries the badge, and it is added at most once per cell.
    if (templateId != bestRecommendation()) {
        if (badge) {
            badge->removeFromSuperview();
        }
    } else if (!badge) {
        // The frame is in the content view's coordinates, and the badge is turned upright like the
        // pictures.
        auto best = std::make_shared<platform::UIImageView>(platform::Rect(52, -5, 25, 28));
        best->setImage(platform::UIImage::imageNamed("i_best"));
        best->setTransform(platform::AffineTransform::makeRotation(std::numbers::pi / 2));
        best->setTag(kBestBadgeTag);
        content->addSubview(best);
    }
    return cell;
}

// Every selection marks the photo unsaved, even a tap on the current template, which returns after
// logging. A new template resets both brow-line flags, so its outline must be ready again before
// it shows. A cached made-up image is shown without a request.
void ResultViewController::didSelectRowAtIndexPath(platform::UITableView& /*tableView*/,
                                                   const platform::IndexPath& indexPath) {
    platform::systemLog("--------->" + std::to_string(indexPath.row));
    makeupSaveFlag_ = false;
    const std::string templateId = allBrowInfoList_.at(static_cast<std::size_t>(indexPath.row));
    LogWithJson::actionToLog("Action:browTableView:" + templateId);
    if (templateId == currentTemplateId()) {
        return;
    }
    // Stored before the request, so the answer handlers read the new id through currentTemplateId.
    delegateShareData()->adjustKeyDic()->set("templateID", templateId);
    readyBrowLineFlag_ = false;
    showBrowLineFlag_ = false;
    const SessionState::ImageMap& cache = delegateShareData()->allMadeUpImage();
    if (const auto cached = cache->find(templateId); cached != cache->end()) {
        showResult(cached->second);
    } else {
        AdjustBrowRequest();
    }
}

}  // namespace velorin
