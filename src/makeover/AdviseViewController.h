#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ParameterTable.h"
#include "makeover/MakeoverRequests.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The advice screen the result screen pushes: an advice tab with a header picture of the template
// and the five advice texts of its makeover answer, and a course tab with a pager of six course
// pages above a picture area. For the page on screen the area shows one of the two course pictures
// the makeover server hands out (asked for by path first, then fetched, and kept in the session's
// brow-line images as "bheadPic" and "btailPic"), the template's brow line or the result. The last
// page opens the product link.
class AdviseViewController : public platform::UIViewController,
                             public platform::HttpRequestDelegate,
                             public platform::PagedScrollViewDataSource,
                             public platform::PagedScrollViewDelegate,
                             public platform::ProgressOverlayDelegate {
public:
    static constexpr int kCoursePages = 6;
    static constexpr double kPagerHeight = 110;

    AdviseViewController() = default;
    ~AdviseViewController() override;

    std::string_view className() const override { return "AdviseViewController"; }
    std::string_view layoutName() const override { return "AdviseViewController"; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showAdvise();
    void hiddenAdviseWords(bool hidden);
    void hiddenMakeUpCourse(bool hidden);
    void getAllCoursePic();

    // The four actions of the layout file.
    void makeUpBrowCoursePic();
    void advisePressed();
    void clickImage();
    void returnToMakeUpBrow();

    // The pager.
    int numberOfPagesInPagedScrollView(platform::PagedScrollView& pager) override;
    std::shared_ptr<platform::UIView> viewForPageAtIndex(platform::PagedScrollView& pager, int index) override;
    platform::Size pageSizeInPagedScrollView(platform::PagedScrollView& pager) override;
    void didTapPageAtIndex(platform::PagedScrollView& pager, int index) override;
    void didEndScrollingAtPage(platform::PagedScrollView& pager, int index) override;
    // The page is the content offset over the frame's width, cut toward zero.
    void scrollViewDidEndScrolling(platform::UIScrollView& scrollView);

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

    // What a user and the tests see.
    const std::shared_ptr<platform::ProgressOverlay>& HUD() const { return HUD_; }
    const std::shared_ptr<platform::PagedScrollView>& PScrollView() const { return PScrollView_; }
    bool makeUpBrowCourseFlag() const { return makeUpBrowCourseFlag_; }
    bool readyBheadFlag() const { return readyBheadFlag_; }
    bool readyBtailFlag() const { return readyBtailFlag_; }
    bool bheadBtailFlag() const { return bheadBtailFlag_; }
    bool exchangesRunning() const { return !running_.empty(); }
    std::shared_ptr<platform::UIImageView> topPic() const { return topPic_.lock(); }
    std::shared_ptr<platform::UILabel> faceTypeText() const { return faceTypeText_.lock(); }
    std::shared_ptr<platform::UILabel> faceFeatureText() const { return faceFeatureText_.lock(); }
    std::shared_ptr<platform::UILabel> differenceText() const { return differenceText_.lock(); }
    std::shared_ptr<platform::UILabel> browHeightText() const { return browHeightText_.lock(); }
    std::shared_ptr<platform::UILabel> browThicknessText() const { return browThicknessText_.lock(); }
    std::shared_ptr<platform::UIImageView> browLineImg() const { return browLineImg_.lock(); }
    std::shared_ptr<platform::UIButton> courseBtn() const { return courseBtn_.lock(); }
    std::shared_ptr<platform::UIButton> adviseBtn() const { return adviseBtn_.lock(); }
    // The advice group, in its order: the header picture, the headings, the titles and the texts.
    std::vector<std::shared_ptr<platform::UIView>> adviceGroup() const;

protected:
    void viewDidLoad() override;

private:
    void showProgressHUD();
    void loadPageScrollView();
    void getCoursePic(CoursePicture picture);
    void askAgainForMissingCoursePictures();
    void getBrowLinePicture(const std::string& path, CoursePicture picture);
    void coursePictureArrived(const platform::HttpRequest& request, CoursePicture picture);
    void start(const std::shared_ptr<platform::HttpRequest>& request);
    void forget(const platform::HttpRequest& request);
    void showCoursePicture(const std::string& key);
    std::string currentTemplateId() const;
    void sendAnalyticsEvent(std::string_view name);

    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    ParameterTable parameter_;
    std::shared_ptr<platform::ProgressOverlay> HUD_;
    std::shared_ptr<platform::PagedScrollView> PScrollView_;
    bool makeUpBrowCourseFlag_ = false;
    bool readyBheadFlag_ = false;
    bool readyBtailFlag_ = false;
    bool bheadBtailFlag_ = false;
    // Cancelled when the screen goes.
    std::vector<std::shared_ptr<platform::HttpRequest>> running_;

    std::weak_ptr<platform::UIImageView> topPic_;
    std::weak_ptr<platform::UILabel> faceAnalysize_;
    std::weak_ptr<platform::UILabel> browAnalysize_;
    std::weak_ptr<platform::UILabel> faceTypeTytle_;
    std::weak_ptr<platform::UILabel> faceFeatureTytle_;
    std::weak_ptr<platform::UILabel> differenceTytle_;
    std::weak_ptr<platform::UILabel> browHeightTytle_;
    std::weak_ptr<platform::UILabel> browThicknessTytle_;
    std::weak_ptr<platform::UILabel> faceTypeText_;
    std::weak_ptr<platform::UILabel> faceFeatureText_;
    std::weak_ptr<platform::UILabel> differenceText_;
    std::weak_ptr<platform::UILabel> browHeightText_;
    std::weak_ptr<platform::UILabel> browThicknessText_;
    std::weak_ptr<platform::UIImageView> browLineImg_;
    std::weak_ptr<platform::UIButton> courseBtn_;
    std::weak_ptr<platform::UIButton> adviseBtn_;
};

}  // namespace velorin
