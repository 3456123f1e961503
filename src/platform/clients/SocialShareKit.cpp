/*
 * Holds the process's WeChat share configuration behind a mutex. Setting replaces it whole and
 * reading returns a copy, so a reader never sees a half-set channel.
 */
#include "platform/clients/SocialShareKit.h"

#include "platform/runtime/SystemLog.h"

namespace platform {

SocialShareKit& SocialShareKit::shared() {
    static SocialShareKit kit;
    return kit;
}

void SocialShareKit::setWeChatChannel(std::string appId, std::string appSecret, std::string defaultLink) {
    // The log line is written before taking the lock and leaves the app secret out.
    systemLog("share kit: WeChat channel " + appId + ", default link " + defaultLink);
    std::lock_guard lock(mutex_);
    weChatChannel_ = WeChatShareChannel{std::move(appId), std::move(appSecret), std::move(defaultLink)};
}

std::optional<WeChatShareChannel> SocialShareKit::weChatChannel() const {
    std::lock_guard lock(mutex_);
    return weChatChannel_;
}

}  // namespace platform
