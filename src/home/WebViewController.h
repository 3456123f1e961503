#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/ParameterTable.h"
#include "platform/net/HttpRequest.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

namespace velorin {

class AppDelegate;
class SendLogFile;
class UpdateMainHtml;

// The home screen: the home page of the active HTML bundle in a web view that fills the screen.
// While the home page itself shows, the status bar and the navigation bar are hidden; once the user
// has followed a link, the bar offers "返回" and "首页". Addresses "command:<name>" are the page's
// commands and never load; "command:startMakeUp" opens the start page. A page whose address carries
// "product_device_id" with the value "iPhone" is reported to the analytics client as a shop visit,
// and a page that fails to load raises an alert.
//
// Its first load creates the session's device identity record, starts the HTML bundle check and
// then logs in (registering when no id is stored) or, once a makeover has been entered in this run,
// uploads the finished log files instead. Every appearance builds a fresh web view, loads the home
// page from its start and then shows the welcome tour (once per app version) and the start-up
// advertisement (until a makeover has been entered in this run).
class WebViewController : public platform::UIViewController,
                          public platform::UIWebViewDelegate,
                          public platform::UIAlertViewDelegate,
                          public platform::HttpRequestDelegate,
                          public platform::PagedScrollViewDataSource,
                          public platform::PagedScrollViewDelegate {
public:
    static constexpr int kNetworkAlertTag = 2;
    static constexpr int kAdPictureTag = 103;
    static constexpr int kAdSkipButtonTag = 104;
    static constexpr std::int64_t kAdSeconds = 3;

    ~WebViewController() override;

    std::string_view className() const override { return "WebViewController"; }
    std::string_view layoutName() const override { return "WebViewController"; }

    // The home screen's appearance never reaches the platform's will-appear step, so no page line
    // is written for it.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The page.
    void loadExamplePage(platform::UIWebView& webView);
    void hiddenStatusBar(bool hide);
    void initNaviBar();
    void clickedBackItem();
    void clickedCloseItem();
    void alertLogin(const std::string& message);

    bool shouldStartLoadWithRequest(platform::UIWebView& webView, const std::string& url,
                                    platform::UIWebViewNavigationType type) override;
    void webViewDidStartLoad(platform::UIWebView& webView) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void didFailLoadWithError(platform::UIWebView& webView, int errorCode) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // The account.
    void loadUserLogin(bool forceNew);
    void MakeNewUser(const std::string& address, const std::optional<std::string>& name,
                     const std::optional<std::string>& phone, const std::optional<std::string>& passwd,
                     const std::optional<std::string>& hw, const std::optional<std::string>& sw);
    void UserLogIn(const std::string& address, const std::string& uuid, const std::optional<std::string>& passwd);
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    // The welcome tour and the advertisement.
    void loadWelcomePage();
    void WelcomePageShow();
    void addWelcomePage();
    void startBtnPressed();
    void loadAdPage();
    platform::UIImagePtr loadWelcomeAdImg() const;
    void timeFireMethod();
    void hiddenWelcomeAd();

    int numberOfPagesInPagedScrollView(platform::PagedScrollView& pager) override;
    std::shared_ptr<platform::UIView> viewForPageAtIndex(platform::PagedScrollView& pager, int index) override;
    platform::Size pageSizeInPagedScrollView(platform::PagedScrollView& pager) override;
    void didTapPageAtIndex(platform::PagedScrollView& pager, int index) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

    const std::shared_ptr<platform::UIWebView>& webView() const { return webView_; }
    std::shared_ptr<platform::UIActivityIndicatorView> activityView() const { return activityView_.lock(); }
    std::int64_t webLoadCount() const { return webLoadCount_; }
    bool goBackFlag() const { return goBackFlag_; }
    std::shared_ptr<platform::UIButton> backItem() const { return backItem_.lock(); }
    std::shared_ptr<platform::UIButton> closeItem() const { return closeItem_.lock(); }
    std::int64_t tryLogin() const { return tryLogin_; }
    // The latest registration or login request.
    const std::shared_ptr<platform::HttpRequest>& accountRequest() const { return accountRequest_; }
    const ParameterTable& parameter() const { return parameter_; }
    std::shared_ptr<UpdateMainHtml> updateMainHtml() const { return updateMainHtml_.load(); }
    std::shared_ptr<SendLogFile> sendLog() const { return sendLog_.load(); }
    const std::shared_ptr<platform::PagedScrollView>& PScrollView() const { return PScrollView_; }
    const std::shared_ptr<platform::UIPageControl>& pageCtrl() const { return pageCtrl_; }
    std::shared_ptr<platform::UIButton> skipBtn() const { return skipBtn_.lock(); }
    std::shared_ptr<platform::UIButton> startBtn() const { return startBtn_.lock(); }
    std::shared_ptr<platform::UIImageView> startBtnBack() const { return startBtnBack_.lock(); }
    std::int64_t secondsCountDown() const { return secondsCountDown_; }
    const std::shared_ptr<platform::Timer>& countDownTimer() const { return countDownTimer_; }
    const std::shared_ptr<platform::UILabel>& timeCountLabel() const { return timeCountLabel_; }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<WebViewController> self();
    void startBundleCheck();
    void startLogUpload();
    void sendAccountRequest(std::shared_ptr<platform::HttpRequest> request);
    void retryLogin();
    void registrationAnswered(const std::string& body);
    void loginAnswered(const std::string& body);
    void reportShopVisit(const std::string& href);
    void hideAdvertisementOnShow();
    platform::List welcomePictureNames() const;

    // Set at the first load.
    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    ParameterTable parameter_;
    std::atomic<std::shared_ptr<UpdateMainHtml>> updateMainHtml_;
    std::atomic<std::shared_ptr<SendLogFile>> sendLog_;
    std::int64_t tryLogin_ = 0;
    std::shared_ptr<platform::HttpRequest> accountRequest_;

    // The page of the latest appearance.
    std::shared_ptr<platform::UIWebView> webView_;
    std::weak_ptr<platform::UIActivityIndicatorView> activityView_;
    std::int64_t webLoadCount_ = 0;
    bool goBackFlag_ = false;
    std::weak_ptr<platform::UIButton> backItem_;
    std::weak_ptr<platform::UIButton> closeItem_;

    // The tour.
    std::shared_ptr<platform::PagedScrollView> PScrollView_;
    std::shared_ptr<platform::UIPageControl> pageCtrl_;
    std::weak_ptr<platform::UIButton> skipBtn_;
    std::weak_ptr<platform::UIButton> startBtn_;
    std::weak_ptr<platform::UIImageView> startBtnBack_;

    // The advertisement on show and its countdown.
    std::int64_t secondsCountDown_ = 0;
    std::shared_ptr<platform::Timer> countDownTimer_;
    std::shared_ptr<platform::UILabel> timeCountLabel_;
    std::weak_ptr<platform::UIImageView> adPicture_;
    std::weak_ptr<platform::UIButton> adSkipButton_;
};

}  // namespace velorin
