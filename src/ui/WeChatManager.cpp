/*
 * Keeps one process-wide receiver that turns WeChat share responses into an alert whose delegate
 * is that same receiver.
 */
#include "ui/WeChatManager.h"

#include <string>

namespace velorin {

std::shared_ptr<WeChatManager> WeChatManager::sharedManager() {
    // A function-local static is initialised exactly once, even under concurrent first calls, and
    // lives until the process ends.
    static const std::shared_ptr<WeChatManager> manager(new WeChatManager());
    return manager;
}

void WeChatManager::onResp(const platform::WeChatResponse& response) {
    if (response.kind != platform::WeChatResponseKind::SendMessage) {
        return;
    }
    // For example, an errCode of -2 takes the failure title and face.
    const bool shared = response.errCode == 0;
    auto alert = std::make_shared<platform::UIAlertView>(shared ? "分享成功" : "分享失败", shared ? "(☆_☆)" : "╭囧╮",
                                                         sharedManager(), std::string("确定"));
    alert->show();
}

void WeChatManager::alertViewClickedButtonAtIndex(platform::UIAlertView& /*alertView*/, int /*buttonIndex*/) {}

}  // namespace velorin
