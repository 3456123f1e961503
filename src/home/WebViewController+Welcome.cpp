/*
 * Shows the welcome tour and the start-up advertisement over the home page. loadWelcomePage
 * decides, through user defaults keyed by the app version, whether the tour appears. The tour is a
 * paged scroll view for which this screen is both data source and delegate. Its pages come from
 * the "welcomePicName" list in the parameter table, and the start buttons appear only on the last
 * page. loadAdPage lays a full-screen picture and a skip button over the view, then counts down
 * from kAdSeconds with a repeating timer that calls timeFireMethod once a second until the views
 * are hidden.
 */
#include <memory>

#include "app/AppDelegate.h"
#include "home/HtmlBundleSlot.h"
#include "home/WebViewController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

namespace {

// Stores the app version for which the tour flag was last set.
constexpr const char* kDefaultVersionKey = "defaultVersion";
constexpr const char* kWelcomePageFlagKey = "welcomePageFlag";
constexpr const char* kHttpVersionKey = "httpVersion";

platform::Size screenSize() { return platform::UIScreen::mainScreen().bounds().size; }

void setHidden(const std::shared_ptr<platform::UIView>& view, bool hidden) {
    if (view) {
        view->setHidden(hidden);
    }
}

}  // namespace

// A missing or non-list entry yields an empty list, which means zero tour pages.
platform::List WebViewController::welcomePictureNames() const {
    const platform::List* names = parameter_.get("welcomePicName").list();
    return names != nullptr ? *names : platform::List{};
}

void WebViewController::loadWelcomePage() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const std::optional<std::string> stored = defaults.stringForKey(kDefaultVersionKey);
    const std::string app = platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    // A version change clears the flag so that the tour shows again. On the very first run the
    // stored value is absent, but the flag is also unset, so nothing is removed.
    if (stored != app && defaults.boolForKey(kWelcomePageFlagKey)) {
        defaults.removeObjectForKey(kWelcomePageFlagKey);
        defaults.synchronize();
    }
    // With the flag set, the tour is skipped and its layout buttons stay hidden.
    if (defaults.boolForKey(kWelcomePageFlagKey)) {
        setHidden(skipBtn(), true);
        setHidden(startBtn(), true);
        setHidden(startBtnBack(), true);
        return;
    }
    // The flag is set before the tour shows, so it is shown at most once per app version.
    defaults.setBool(kWelcomePageFlagKey, true);
    WelcomePageShow();
    // Copies the parameter table's HTML version into defaults only when the table has one.
    if (const platform::Value* version = parameter_.find(kHttpVersionKey)) {
        defaults.setObject(kHttpVersionKey, *version);
    }
    // The home page for this appearance has already been loaded in viewWillAppear, so this slot
    // takes effect from the next home-page load.
    setCurrentHtmlBundleSlot(HtmlBundleSlot::AppCopy);
    defaults.setString(kDefaultVersionKey, app);
}

// The pager is added first and the layout buttons are then raised above it, so the skip button
// stays tappable over the pictures.
void WebViewController::WelcomePageShow() {
    addWelcomePage();
    const auto root = view();
    for (const std::shared_ptr<platform::UIView>& layoutView : std::initializer_list<std::shared_ptr<platform::UIView>>{
             skipBtn(), startBtnBack(), startBtn()}) {
        if (layoutView) {
            root->bringSubviewToFront(layoutView.get());
        }
    }
    setHidden(startBtn(), true);
    setHidden(startBtnBack(), true);
}

void WebViewController::addWelcomePage() {
    const platform::Size size = screenSize();
    PScrollView_ = std::make_shared<platform::PagedScrollView>(platform::Rect(0, 0, size.width, size.height));
    PScrollView_->setBackgroundColor(platform::UIColor::black());
    PScrollView_->setSpaceBetweenPages(0);
    PScrollView_->setEdgeInset(0);
    PScrollView_->setBounces(false);
    PScrollView_->setDataSource(self());
    PScrollView_->setDelegate(self());
    PScrollView_->reloadData();
    view()->addSubview(PScrollView_);

    // Placed 50 points above the bottom edge, 30 tall, across the full width.
    pageCtrl_ = std::make_shared<platform::UIPageControl>(platform::Rect(0, size.height - 50, size.width, 30));
    pageCtrl_->setNumberOfPages(static_cast<int>(welcomePictureNames().size()));
    view()->addSubview(pageCtrl_);
}

// The names are read again from the parameter table on each call rather than cached.
int WebViewController::numberOfPagesInPagedScrollView(platform::PagedScrollView& /*pager*/) {
    return static_cast<int>(welcomePictureNames().size());
}

std::shared_ptr<platform::UIView> WebViewController::viewForPageAtIndex(platform::PagedScrollView& /*pager*/,
                                                                        int index) {
    const platform::Size size = screenSize();
    const platform::Rect frame(0, 0, size.width, size.height);
    auto page = std::make_shared<platform::UIView>(frame);
    auto picture = std::make_shared<platform::UIImageView>(frame);
    const platform::List names = welcomePictureNames();
    // An index outside the list, or an entry with no text, gives a page with no image instead of
    // failing.
    const std::string* name = index >= 0 && static_cast<std::size_t>(index) < names.size()
                                  ? names[static_cast<std::size_t>(index)].text()
                                  : nullptr;
    picture->setImage(name != nullptr ? platform::UIImage::imageNamed(*name) : nullptr);
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    page->addSubview(picture);
    return page;
}

platform::Size WebViewController::pageSizeInPagedScrollView(platform::PagedScrollView& /*pager*/) {
    return screenSize();
}

void WebViewController::didTapPageAtIndex(platform::PagedScrollView& /*pager*/, int index) {
    platform::systemLog("1click cell at " + std::to_string(index));
}

void WebViewController::scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) {
    const double width = scrollView.frame().size.width;
    // The page index is the offset divided by the width. For example, width 320 and offset 640
    // give page 2. A zero width gives page 0.
    const auto page = width > 0 ? static_cast<std::int64_t>(scrollView.contentOffset().x / width) : 0;
    platform::systemLog("2click cell at " + std::to_string(page));
    // With three names, page 2 is last and the start buttons appear. With an empty list, last
    // would need page -1, so the buttons stay hidden.
    const bool last = page == static_cast<std::int64_t>(welcomePictureNames().size()) - 1;
    setHidden(startBtn(), !last);
    setHidden(startBtnBack(), !last);
    if (pageCtrl_) {
        pageCtrl_->setCurrentPage(static_cast<int>(page));
    }
}

void WebViewController::startBtnPressed() {
    if (PScrollView_) {
        // Removing the pager and dropping the only strong reference ends the tour. The tip image
        // is then added on top.
        PScrollView_->removeFromSuperview();
        PScrollView_ = nullptr;
    }
    setHidden(startBtn(), true);
    setHidden(startBtnBack(), true);
    setHidden(skipBtn(), true);
    view()->addSubview(std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed("home_tip_1")));
}

void WebViewController::loadAdPage() {
    // No advertisement is shown once the session's makeover flag is set.
    if (const auto session = delegateShareData(); session && session->ReMakeUpFlag()) {
        return;
    }
    // A countdown left over from an earlier appearance is stopped, so that two timers never run at
    // once.
    if (countDownTimer_) {
        countDownTimer_->invalidate();
    }
    const auto root = view();
    auto picture = std::make_shared<platform::UIImageView>(root->bounds());
    picture->setImage(loadWelcomeAdImg());
    picture->setTag(kAdPictureTag);
    root->addSubview(picture);
    adPicture_ = picture;

    auto skip = std::make_shared<platform::UIButton>(platform::Rect(screenSize().width - 70, 10, 70, 46));
    skip->setImage(platform::UIImage::imageNamed("wel_tiaoguo"), platform::UIControlState::Normal);
    skip->imageView()->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    // The target is held weakly and the action is found by name through performAction.
    skip->addTarget(weak_from_this(), "hiddenWelcomeAd", platform::UIControlEvents::TouchUpInside);
    skip->setTag(kAdSkipButtonTag);
    root->addSubview(skip);
    adSkipButton_ = skip;

    secondsCountDown_ = kAdSeconds;
    // The timer holds the screen until the countdown ends.
    countDownTimer_ = platform::RunLoop::main().scheduleTimer(1.0, [screen = self()] { screen->timeFireMethod(); }, true);

    // The label sits inside the skip button at x 45, so the seconds show beside its image.
    timeCountLabel_ = std::make_shared<platform::UILabel>(platform::Rect(45, 0, 10, 46));
    timeCountLabel_->setTextColor(platform::UIColor::white());
    timeCountLabel_->setFont(platform::UIFont::systemFontOfSize(14));
    timeCountLabel_->setText(std::to_string(secondsCountDown_));
    skip->addSubview(timeCountLabel_);
}

// The picture comes from the currently selected HTML bundle slot.
platform::UIImagePtr WebViewController::loadWelcomeAdImg() const {
    return htmlBundleImage(currentHtmlBundleSlot(), "welcomeAD/welcome_ad");
}

void WebViewController::timeFireMethod() {
    // The count goes 3, 2, 1, 0. At zero the timer is stopped and the views are hidden, after
    // about three seconds.
    --secondsCountDown_;
    if (timeCountLabel_) {
        timeCountLabel_->setText(std::to_string(secondsCountDown_));
    }
    if (secondsCountDown_ == 0) {
        countDownTimer_->invalidate();
        hideAdvertisementOnShow();
    }
}

// Skipping hides the views but leaves the countdown running until it reaches zero.
void WebViewController::hiddenWelcomeAd() { hideAdvertisementOnShow(); }

void WebViewController::hideAdvertisementOnShow() {
    // Both views are held weakly; if either is already gone, lock() gives null and setHidden does
    // nothing.
    setHidden(adPicture_.lock(), true);
    setHidden(adSkipButton_.lock(), true);
}

}  // namespace velorin
