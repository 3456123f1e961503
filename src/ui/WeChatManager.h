#pragma once

#include <memory>

#include "platform/clients/WeChatMessages.h"
#include "platform/ui/UIAlertView.h"

namespace velorin {

// Tells the user, in an alert, how a share to WeChat went: WeChat's responses reach the app through
// the addresses the application delegate hands to the WeChat client with this receiver.
class WeChatManager : public platform::WeChatResponseReceiver, public platform::UIAlertViewDelegate {
public:
    // The one instance, made on first use, once even when first uses race.
    static std::shared_ptr<WeChatManager> sharedManager();

    // A share response shows "分享成功" for the error code 0 and "分享失败" for any other; a response
    // of another kind shows nothing.
    void onResp(const platform::WeChatResponse& response) override;

    // The alert's one button only closes it.
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

private:
    WeChatManager() = default;
};

}  // namespace velorin
