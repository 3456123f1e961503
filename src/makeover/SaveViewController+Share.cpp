/*
 * Shares from the save-and-share popup to WeChat. Both share buttons go through sharePrepare,
 * which captures the popup as a picture with the top text and share buttons hidden and sends it as
 * an image, either to a chat (the Session scene) or to the Timeline scene. A tap on the image
 * instead sends a link to kStorePageAddress, with the makeover result as its thumbnail. Each path
 * first checks that WeChat is installed and shows an alert when it is not, and every message goes
 * out through sendToWeChat.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "app/AppDelegate.h"
#include "makeover/SaveViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIAlertController.h"
#include "ui/ViewPicture.h"

namespace velorin {

namespace {

// Thumbnails are scaled down to fit inside these bounds with their aspect kept; an image already
// inside them is used as it is.
constexpr platform::Size kImageThumbLimit{280, 280};
constexpr platform::Size kLinkThumbLimit{300, 300};
// Left out of the picture: the top band where the popup's corners round off.
constexpr double kUnpaintedTop = 10;

// Outlets are held weakly, so a view that is gone arrives here as null and is skipped.
void setHidden(const std::shared_ptr<platform::UIView>& view, bool hidden) {
    if (view) {
        view->setHidden(hidden);
    }
}

}  // namespace

void SaveViewController::weixinFriends() {
    sendAnalyticsEvent("save_shareWeiXin");
    // true picks the Session scene in sharePrepare; weixinCircle passes false for the Timeline
    // scene.
    sharePrepare(true);
}

void SaveViewController::weixinCircle() {
    sendAnalyticsEvent("save_shareWeiXinFriends");
    sharePrepare(false);
}

void SaveViewController::sendAnalyticsEvent(std::string_view name) {
    // Nothing is recorded once the application delegate has gone.
    if (delegateShareData()) {
        delegateShareData()->clients().analytics.event(name);
    }
}

void SaveViewController::sharePrepare(bool toChat) {
    const platform::UIImagePtr picture = getCappureImg();
    if (!weChatIsThere()) {
        return;
    }
    platform::WeChatMediaMessage message;
    message.thumbImage = thumbImageWithImage(picture, kImageThumbLimit);
    // With no picture there is no JPEG, and the image object then carries empty bytes; quality 1.0
    // is the least compression.
    std::optional<platform::Bytes> jpeg = picture ? platform::UIImageJPEGRepresentation(*picture, 1.0) : std::nullopt;
    message.mediaObject = platform::WeChatImageObject{jpeg.value_or(platform::Bytes{})};
    sendToWeChat(std::move(message), toChat ? platform::WeChatScene::Session : platform::WeChatScene::Timeline);
}

void SaveViewController::clickImage() { shareImgAndLinking(); }

void SaveViewController::shareImgAndLinking() {
    if (!weChatIsThere()) {
        return;
    }
    platform::WeChatMediaMessage message;
    message.title = "Velorin-App";
    message.description = "你也来试试吧！";
    // This thumbnail is the makeover result itself, not the captured popup, fitted within 300×300.
    message.thumbImage = thumbImageWithImage(delegateShareData()->makeUpImage(), kLinkThumbLimit);
    message.mediaObject = platform::WeChatWebpageObject{kStorePageAddress};
    sendToWeChat(std::move(message), platform::WeChatScene::Session);
}

bool SaveViewController::weChatIsThere() {
    if (delegateShareData()->clients().weChat.isWXAppInstalled()) {
        return true;
    }
    // Callers must stop on false; the alert has already told the user to install WeChat.
    alertView();
    return false;
}

void SaveViewController::sendToWeChat(platform::WeChatMediaMessage message, platform::WeChatScene scene) {
    platform::WeChatSendRequest request;
    // bText false marks the request as carrying a media message rather than plain text.
    request.bText = false;
    request.scene = scene;
    request.message = std::move(message);
    // A refused hand-over is only logged, and the user sees nothing.
    if (!delegateShareData()->clients().weChat.sendReq(request)) {
        platform::systemLog("the share could not be handed to WeChat");
    }
}

platform::UIImagePtr SaveViewController::getCappureImg() {
    // These three are hidden only for the capture and shown again right after it, so they stay out
    // of the shared picture.
    const std::array<std::shared_ptr<platform::UIView>, 3> hidden{topTextBtn_.lock(), weixinCircleBtn_.lock(),
                                                                  weixingFriendsBtn_.lock()};
    for (const auto& view : hidden) {
        setHidden(view, true);
    }
    const platform::Size popup = popupSize();
    // A popup of 245×399 is captured as the rectangle (0, 10, 245, 389).
    platform::UIImagePtr picture =
        imageFromView(*view(), platform::Rect(0, kUnpaintedTop, popup.width, popup.height - kUnpaintedTop));
    for (const auto& view : hidden) {
        setHidden(view, false);
    }
    return picture;
}

platform::UIImagePtr SaveViewController::imageFromView(platform::UIView& view, const platform::Rect& frame) {
    return pictureOfView(view, frame);
}

platform::Size SaveViewController::thumbSize(platform::Size imageSize, platform::Size limitSize) {
    // The side that overflows more sets the scale: 1000×500 against 280×280 has ratio 2 > 1 and
    // gives 280×140, while 400×800 has ratio 0.5 and gives 140×280.
    if (imageSize.width / imageSize.height > limitSize.width / limitSize.height) {
        return {limitSize.width, imageSize.height * limitSize.width / imageSize.width};
    }
    return {imageSize.width * limitSize.height / imageSize.height, limitSize.height};
}

platform::UIImagePtr SaveViewController::thumbImageWithImage(const platform::UIImagePtr& image,
                                                             platform::Size limitSize) {
    if (!image) {
        return nullptr;
    }
    const platform::Size size = image->size();
    if (size.width <= limitSize.width && size.height <= limitSize.height) {
        return image;
    }
    const platform::Size fitted = thumbSize(size, limitSize);
    // At scale 1 a point is a pixel; a fraction of one rounds to the nearest.
    const int width = std::max(1, static_cast<int>(std::lround(fitted.width)));
    const int height = std::max(1, static_cast<int>(std::lround(fitted.height)));
    cv::Mat pixels;
    // INTER_AREA averages the source pixels each target pixel covers, which suits shrinking; the
    // pixels are those of drawnUpright().
    cv::resize(image->drawnUpright()->pixels(), pixels, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return platform::UIImage::imageWithPixels(pixels, 1.0);
}

void SaveViewController::alertView() {
    auto alert = std::make_shared<platform::UIAlertController>("未安装微信", "请安装微信并登陆再分享！",
                                                               platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction("确定", platform::UIAlertActionStyle::Default));
    presentViewController(alert, true);
}

// Hands a URL opened by WeChat to its client, with this screen as the receiver of any response.
bool SaveViewController::handleOpenURL(const std::string& url) {
    return delegateShareData()->clients().weChat.handleOpenURL(url, *this);
}

// WeChat's responses are taken and ignored.
void SaveViewController::onResp(const platform::WeChatResponse&) {}

}  // namespace velorin
