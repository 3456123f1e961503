#pragma once

#include <string>
#include <variant>

#include "platform/image/UIImage.h"
#include "platform/values/Value.h"

namespace platform {

enum class WeChatScene { Session = 0, Timeline = 1 };

// A picture sent as it is, in the bytes of its file format (JPEG, PNG or GIF).
struct WeChatImageObject {
    Bytes imageData;
};

// A link card that opens the address.
struct WeChatWebpageObject {
    std::string webpageUrl;
};

struct WeChatMediaMessage {
    std::string title;
    std::string description;
    UIImagePtr thumbImage;
    std::variant<std::monostate, WeChatImageObject, WeChatWebpageObject> mediaObject;
};

struct WeChatSendRequest {
    // A text-only request sends the text and no message.
    bool bText = false;
    std::string text;
    WeChatMediaMessage message;
    WeChatScene scene = WeChatScene::Session;
};

enum class WeChatResponseKind { SendMessage, Authorization };

struct WeChatResponse {
    WeChatResponseKind kind = WeChatResponseKind::SendMessage;
    // 0 for success.
    int errCode = 0;

    friend bool operator==(const WeChatResponse&, const WeChatResponse&) = default;
};

// Receives what WeChat answers through the app's response address.
class WeChatResponseReceiver {
public:
    virtual ~WeChatResponseReceiver() = default;
    virtual void onResp(const WeChatResponse& response) = 0;
};

}  // namespace platform
