#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ParameterTable.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/clients/WeChatMessages.h"
#include "platform/geometry/Geometry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The popup the result screen shows once the result is saved: the result image with a cat sticker
// and the speech text of the template. A gesture anywhere on the popup moves, scales or turns the
// sticker (at most 30 % of it beyond an edge, between half and three times its width); a tap on it
// opens a chooser of three sticker pictures. The user shares a picture of the popup as it looks to
// a WeChat chat or the timeline, or a link card of the app's store page to a chat. The outcome
// comes back to the app's WeChat response handler; the popup stores nothing.
class SaveViewController : public platform::UIViewController,
                           public platform::UITableViewDataSource,
                           public platform::UITableViewDelegate,
                           public platform::WeChatResponseReceiver {
public:
    // The app's store page that the link card opens.
    static constexpr const char* kStorePageAddress = "https://apps.velorin.app/velorin";
    static constexpr double kChooserRowHeight = 80;

    std::string_view className() const override { return "SaveViewController"; }
    std::string_view layoutName() const override { return "SaveViewController"; }

    // The sticker and its chooser.
    void clickCat();
    void catMoveView(platform::UIPanGestureRecognizer& recognizer);
    void catZoomView(platform::UIPinchGestureRecognizer& recognizer);
    void catRotateView(platform::UIRotationGestureRecognizer& recognizer);
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, const platform::IndexPath& indexPath) override;

    // Sharing (SaveViewController+Share.cpp).
    void weixinFriends();
    void weixinCircle();
    void sharePrepare(bool toChat);
    void clickImage();
    void shareImgAndLinking();
    // The popup as it looks, without the top text and the share buttons; its top 10 points are
    // left transparent.
    platform::UIImagePtr getCappureImg();
    static platform::UIImagePtr imageFromView(platform::UIView& view, const platform::Rect& frame);
    // The image itself when it fits the limit; else a copy at scale 1 that just fits, proportions kept.
    static platform::UIImagePtr thumbImageWithImage(const platform::UIImagePtr& image, platform::Size limitSize);
    static platform::Size thumbSize(platform::Size imageSize, platform::Size limitSize);
    void alertView();

    // Hands an address to the WeChat client with the popup as the receiver; the application's
    // delegate does this for the app, so the popup's own receiver takes no part in the outcome.
    bool handleOpenURL(const std::string& url);
    void onResp(const platform::WeChatResponse& response) override;

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

    // What a user and the tests see.
    platform::Rect catOldFrame() const { return catOldFrame_; }
    platform::Rect catLargeFrame() const { return catLargeFrame_; }
    const std::shared_ptr<platform::UITableView>& table() const { return table_; }
    const std::vector<std::string>& tablePicName() const { return tablePicName_; }
    const std::shared_ptr<platform::AudioPlayer>& loadVoice() const { return loadVoice_; }
    std::shared_ptr<platform::UIImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<platform::UIButton> weixingFriendsBtn() const { return weixingFriendsBtn_.lock(); }
    std::shared_ptr<platform::UIButton> weixinCircleBtn() const { return weixinCircleBtn_.lock(); }
    std::shared_ptr<platform::UIImageView> bottonBack() const { return bottonBack_.lock(); }
    std::shared_ptr<platform::UIImageView> catBtn() const { return catBtn_.lock(); }
    std::shared_ptr<platform::UILabel> catTalkText() const { return catTalkText_.lock(); }
    std::shared_ptr<platform::UIImageView> topBack() const { return topBack_.lock(); }
    std::shared_ptr<platform::UIButton> topTextBtn() const { return topTextBtn_.lock(); }

protected:
    void viewDidLoad() override;

private:
    void loadAllButton();
    void loadTableViewScore();
    void addGestureRecognizerToView(platform::UIView& view);
    std::string currentTemplateId() const;
    platform::Size popupSize();
    void sendAnalyticsEvent(std::string_view name);
    // Shows the install alert when WeChat is not there.
    bool weChatIsThere();
    void sendToWeChat(platform::WeChatMediaMessage message, platform::WeChatScene scene);

    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    ParameterTable parameter_;
    platform::Rect catOldFrame_;
    platform::Rect catLargeFrame_;
    std::shared_ptr<platform::UITableView> table_;
    std::vector<std::string> tablePicName_;
    std::shared_ptr<platform::AudioPlayer> loadVoice_;

    std::weak_ptr<platform::UIImageView> imageView_;
    std::weak_ptr<platform::UIButton> weixingFriendsBtn_;
    std::weak_ptr<platform::UIButton> weixinCircleBtn_;
    std::weak_ptr<platform::UIImageView> bottonBack_;
    std::weak_ptr<platform::UIImageView> catBtn_;
    std::weak_ptr<platform::UILabel> catTalkText_;
    std::weak_ptr<platform::UIImageView> topBack_;
    std::weak_ptr<platform::UIButton> topTextBtn_;
};

}  // namespace velorin
