#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ParameterTable.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/geometry/Geometry.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace platform {
class UINavigationController;
}

namespace velorin {

class AppDelegate;

// The result screen of a makeover: the result image of the current template across the screen
// (pinch, pan and double tap zoom it), below it the strip of every template of the user's gender
// with the best recommendation marked, the score, the brow-now labels (template, size, colour), a
// compare button that shows the photo as taken while it is held and a brow-line button. Its two
// panels change colour and density, or size; every change asks the makeover server for a new
// result, and result images are kept per template until colour, density or size change.
//
// The upload screen presents it as the root of a new navigation stack once the first result image
// is there; it stays for the rest of the run, with whatever it presents or pushes over it.
class ResultViewController : public platform::UIViewController,
                             public platform::UITableViewDataSource,
                             public platform::UITableViewDelegate,
                             public platform::HttpRequestDelegate,
                             public platform::UIAlertViewDelegate,
                             public platform::UIGestureRecognizerDelegate {
public:
    static constexpr int kNetFailedAlertTag = 1112;
    static constexpr int kUnsavedAlertTag = 1113;

    ResultViewController() = default;
    ~ResultViewController() override;

    std::string_view className() const override { return "ResultViewController"; }
    std::string_view layoutName() const override { return "ResultViewController"; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The control groups and the operations the panels and the save entry use.
    void mainPageButtonHidden(bool hidden);
    void ThicknessAdjustBtnHidden(bool hidden);
    void BrowAdjustBtnHidden(bool hidden);
    void touchAction(bool enabled);
    void loadRecommendBrowScore();
    void showBrowNowInfo();
    void getAllCoursePic();

    // Actions of the main controls.
    void ReTakePhoto();
    void browLineBtnPressed();
    void productIntroduce();
    void adviseView();
    void compareTouchDown();
    void compareTouchUpInside();
    void compareTouchUpOutside();
    void browNowBtnPressed();
    void navHomeBtnPressed();
    void clickCommunity();

    // Saving and the popup (ResultViewController+Save.cpp): the save button writes the result (and,
    // with the second settings switch on, the photo as taken first) to the photo album and shows
    // the save-and-share popup; a tap beside the popup closes it, and 3 s later the rating prompt
    // may follow.
    void SaveAndShareBtn();
    void loadExitSavePageTouch();
    bool gestureRecognizerShouldReceiveTouch(platform::UIGestureRecognizer& recognizer,
                                             const platform::UITouch& touch) override;
    void dismissPopup();
    void evaluationPopup();
    platform::PopupPresenter& popupPresenter() { return *popupPresenter_; }

    // The image view's gestures.
    void pinchView(platform::UIPinchGestureRecognizer& recognizer);
    void panView(platform::UIPanGestureRecognizer& recognizer);
    void doubleClickImage();

    // The panels (ResultViewController+Adjust.cpp).
    void AdjustBrow();
    void ThicknessBtn();
    void AdjustBrownSelect();
    void AdjustBlackSelect();
    void SliderMove();
    void btn_S_pressed();
    void btn_M_pressed();
    void btn_X_pressed();
    void AdjustBrowCancleBtn();
    void AdjustBrowCheckBtn();
    void AdjustBrowRequest();
    bool AdjustKeyDicChanged();
    void alertNetFailed(const std::string& message);

    // The template strip.
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, const platform::IndexPath& indexPath) override;

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

    // What a user and the tests see.
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::UITableView>& table() const { return table_; }
    const std::shared_ptr<platform::ProgressOverlay>& HUD() const { return HUD_; }
    const std::vector<std::string>& allBrowInfoList() const { return allBrowInfoList_; }
    const std::shared_ptr<platform::AudioPlayer>& loadVoice() const { return loadVoice_; }
    const std::shared_ptr<platform::UIViewController>& communityViewController() const {
        return communityViewController_;
    }
    const std::shared_ptr<platform::UINavigationController>& navController() const { return navController_; }
    platform::Rect oldFrame() const { return oldFrame_; }
    platform::Rect largeFrame() const { return largeFrame_; }
    bool browNowShowFlag() const { return browNowShowFlag_; }
    bool readyBrowLineFlag() const { return readyBrowLineFlag_; }
    bool showBrowLineFlag() const { return showBrowLineFlag_; }
    bool makeupSaveFlag() const { return makeupSaveFlag_; }
    const platform::Map& lastAdjustKeyDic() const { return lastAdjustKeyDic_; }
    // The screen's requests whose answer has not been handled yet.
    std::size_t runningRequests() const { return running_.size(); }

    std::shared_ptr<platform::UIImageView> firstButtonBackground() const { return firstButtonBackground_.lock(); }
    std::shared_ptr<platform::UIButton> ReTakePhotoBtn() const { return ReTakePhotoBtn_.lock(); }
    std::shared_ptr<platform::UIButton> BrowThickness() const { return BrowThickness_.lock(); }
    std::shared_ptr<platform::UIButton> AdjustBrowBtn() const { return AdjustBrowBtn_.lock(); }
    std::shared_ptr<platform::UIButton> SaveAndShare() const { return SaveAndShare_.lock(); }
    std::shared_ptr<platform::UIButton> browLineBtn() const { return browLineBtn_.lock(); }
    std::shared_ptr<platform::UIButton> BrowScore() const { return BrowScore_.lock(); }
    std::shared_ptr<platform::UIButton> productBtn() const { return productBtn_.lock(); }
    std::shared_ptr<platform::UIButton> adviseBtn() const { return adviseBtn_.lock(); }
    std::shared_ptr<platform::UIButton> compareImg() const { return compareImg_.lock(); }
    std::shared_ptr<platform::UIButton> browNowBtn() const { return browNowBtn_.lock(); }
    std::shared_ptr<platform::UIButton> browNowNameBtn() const { return browNowNameBtn_.lock(); }
    std::shared_ptr<platform::UIButton> browNowSizeBtn() const { return browNowSizeBtn_.lock(); }
    std::shared_ptr<platform::UIButton> browNowColorBtn() const { return browNowColorBtn_.lock(); }
    std::shared_ptr<platform::UIImageView> secondButtonBackground() const { return secondButtonBackground_.lock(); }
    std::shared_ptr<platform::UIButton> btn_S() const { return btn_S_.lock(); }
    std::shared_ptr<platform::UIButton> btn_M() const { return btn_M_.lock(); }
    std::shared_ptr<platform::UIButton> btn_X() const { return btn_X_.lock(); }
    std::shared_ptr<platform::UISlider> AdjustSliderBtn() const { return AdjustSliderBtn_.lock(); }
    std::shared_ptr<platform::UIButton> AdjustBlackBtn() const { return AdjustBlackBtn_.lock(); }
    std::shared_ptr<platform::UIButton> AdjustBrownBtn() const { return AdjustBrownBtn_.lock(); }
    std::shared_ptr<platform::UIButton> AdjustBrowCancle() const { return AdjustBrowCancle_.lock(); }
    std::shared_ptr<platform::UIButton> AdjustBrowCheck() const { return AdjustBrowCheck_.lock(); }
    std::shared_ptr<platform::UIButton> navHomeBtn() const { return navHomeBtn_.lock(); }
    std::shared_ptr<platform::UIImageView> communityBtn() const { return communityBtn_.lock(); }

protected:
    void viewDidLoad() override;

private:
    // Loading, step by step.
    void loadMainImg();
    void addGestureRecognizerToView(platform::UIView& view);
    void loadMainButton();
    void loadTableViewScore();
    void showProgressHUD();

    // The text under the key of a map; empty for anything else.
    static std::string textIn(const platform::Map* map, std::string_view key);
    static void setBackgroundImage(const std::weak_ptr<platform::UIButton>& outlet, const std::string& name);
    std::string currentTemplateId() const;
    // recommendBrow[0], or nothing.
    std::string bestRecommendation() const;
    const platform::Map* templateInfo(const std::string& templateId) const;
    // A new result on show: the image, with the sound, the score, the labels and the brow line of it.
    void showResult(const platform::UIImagePtr& image);
    void presentInNewStack(std::shared_ptr<platform::UIViewController> root);
    void goHome(bool keepStack);
    void sendAnalyticsEvent(std::string_view name);
    void playSound(std::string_view name);

    // The brow line (its download notice comes through the request callbacks).
    void getBrowLinePicture(const std::string& path);
    void browLineArrived(platform::HttpRequest& request, const std::string& templateId);
    bool browLineDownloadRunning(const std::string& templateId) const;
    void showImage(const platform::UIImagePtr& image);

    // The adjustments (ResultViewController+Adjust.cpp).
    void takeUndoPoint();
    void chooseColour(const std::string& colour);
    void chooseSize(const std::string& size);
    // Sets a brow setting and asks for its result; nothing when it holds that value already.
    bool changeSetting(const char* key, const std::string& value);
    void setColourButtonImages();
    void setSizeButtonImages();
    // Confirm: colour, density and size become the stored choices for the user's gender.
    void storeAdjustments();
    void makeoverAnswered(platform::HttpRequest& request);
    void resultImageArrived(platform::HttpRequest& request);

    // Starts a request of this screen, which cancels it when it goes; a brow-line download names
    // the template it is for. Forgetting a request answers that template.
    void start(const std::shared_ptr<platform::HttpRequest>& request, std::string browLineTemplateId = {});
    std::string forget(const platform::HttpRequest& request);

    std::shared_ptr<platform::ProgressOverlay> HUD_;
    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    ParameterTable parameter_;
    std::vector<std::string> allBrowInfoList_;
    std::shared_ptr<platform::UITableView> table_;
    std::shared_ptr<platform::UIImageView> imageView_;
    bool browNowShowFlag_ = false;
    platform::Rect oldFrame_;
    platform::Rect largeFrame_;
    bool readyBrowLineFlag_ = false;
    bool showBrowLineFlag_ = false;
    bool makeupSaveFlag_ = false;
    std::shared_ptr<platform::AudioPlayer> loadVoice_;
    std::shared_ptr<platform::UIViewController> communityViewController_;
    std::shared_ptr<platform::UINavigationController> navController_;
    std::unique_ptr<platform::PopupPresenter> popupPresenter_;
    std::shared_ptr<platform::UIAlertView> netFailedAlert_;
    // The undo point of a panel: the brow settings and the result image on show when it opened.
    struct TempleInfo {
        platform::Map adjustKeyDic;
        platform::UIImagePtr makeUpImage;
    };
    TempleInfo templeInfo_;
    platform::Map lastAdjustKeyDic_;

    // Every request still running, and for each brow-line download the template it was asked for.
    struct RunningRequest {
        std::shared_ptr<platform::HttpRequest> request;
        std::string browLineTemplateId;
    };
    std::vector<RunningRequest> running_;

    std::weak_ptr<platform::UIImageView> firstButtonBackground_;
    std::weak_ptr<platform::UIButton> ReTakePhotoBtn_;
    std::weak_ptr<platform::UIButton> BrowThickness_;
    std::weak_ptr<platform::UIButton> AdjustBrowBtn_;
    std::weak_ptr<platform::UIButton> SaveAndShare_;
    std::weak_ptr<platform::UIButton> browLineBtn_;
    std::weak_ptr<platform::UIButton> BrowScore_;
    std::weak_ptr<platform::UIButton> productBtn_;
    std::weak_ptr<platform::UIButton> adviseBtn_;
    std::weak_ptr<platform::UIButton> compareImg_;
    std::weak_ptr<platform::UIButton> browNowBtn_;
    std::weak_ptr<platform::UIButton> browNowNameBtn_;
    std::weak_ptr<platform::UIButton> browNowSizeBtn_;
    std::weak_ptr<platform::UIButton> browNowColorBtn_;
    std::weak_ptr<platform::UIImageView> secondButtonBackground_;
    std::weak_ptr<platform::UIButton> btn_S_;
    std::weak_ptr<platform::UIButton> btn_M_;
    std::weak_ptr<platform::UIButton> btn_X_;
    std::weak_ptr<platform::UISlider> AdjustSliderBtn_;
    std::weak_ptr<platform::UIButton> AdjustBlackBtn_;
    std::weak_ptr<platform::UIButton> AdjustBrownBtn_;
    std::weak_ptr<platform::UIButton> AdjustBrowCancle_;
    std::weak_ptr<platform::UIButton> AdjustBrowCheck_;
    std::weak_ptr<platform::UIButton> navHomeBtn_;
    std::weak_ptr<platform::UIImageView> communityBtn_;
};

}  // namespace velorin
