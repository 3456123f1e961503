#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct WeChatShareChannel {
    std::string appId;
    std::string appSecret;
    // The address a share falls back to when it names none.
    std::string defaultLink;

    friend bool operator==(const WeChatShareChannel&, const WeChatShareChannel&) = default;
};

// The social-share kit: keeps the configuration of its WeChat channel for the screens that share
// through it. Configuring writes a system-log line with the identifier and link, never the secret.
// Thread-safe.
class SocialShareKit {
public:
    static SocialShareKit& shared();

    void setWeChatChannel(std::string appId, std::string appSecret, std::string defaultLink);
    // Nothing until configured.
    std::optional<WeChatShareChannel> weChatChannel() const;

private:
    mutable std::mutex mutex_;
    std::optional<WeChatShareChannel> weChatChannel_;
};

}  // namespace platform
