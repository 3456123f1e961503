#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/clients/WeChatMessages.h"

namespace platform {

// The WeChat messenger as a desktop app reached through the "weixin" address scheme.
// - Installed: a desktop handler is registered for "weixin" addresses (xdg-mime's default for
//   x-scheme-handler/weixin).
// - Sending: the request becomes a share package in a new folder of the outbox, "request.json"
//   with the fields appId, scene (0 chat, 1 timeline), kind ("image", "webpage" or "text"),
//   title, description, text, webpageUrl, image and thumb (the names of the image files beside
//   it) and callback (the app's response address), then the address
//   "weixin://sendreq?appid=<app id>&package=<the folder's path, percent-encoded>" is opened
//   (xdg-open), which hands the package to the handler.
// - Responses: the handler answers by opening "<app id>://<host>...errCode=<N>..."; the host
//   "oauth" marks a sign-in response, any other host a share response.
// Use it from the main thread.
class WeChatClient {
public:
    // Answers whether the address could be handed on.
    using AddressOpener = std::function<bool(const std::string& address)>;
    // The desktop handler of an address scheme; empty text when there is none.
    using SchemeHandlerLookup = std::function<std::string(const std::string& scheme)>;

    static WeChatClient& shared();

    // Outbox "<caches>/WeChatOutbox", xdg-open and xdg-mime.
    WeChatClient();

    void setAddressOpener(AddressOpener opener);
    void setSchemeHandlerLookup(SchemeHandlerLookup lookup);
    void setOutboxFolder(std::string folder);
    std::string outboxFolder() const;

    // The identifier starts with "wx" and is the scheme of the app's response addresses. Answers
    // NO for an empty identifier.
    bool registerApp(std::string appId);
    std::string appId() const;

    bool isWXAppInstalled() const;

    // Answers YES when the package was written and handed on. NO without a registered app, for a
    // request with nothing to send, or when the package cannot be written or opened (then no
    // package is left behind).
    bool sendReq(const WeChatSendRequest& request);

    // Answers YES for a response address of this app with a whole-number error code, after giving
    // the receiver the response; any other address is answered NO and reaches no one.
    bool handleOpenURL(const std::string& address, WeChatResponseReceiver& receiver) const;

private:
    mutable std::mutex mutex_;
    std::string appId_;
    std::string outboxFolder_;
    AddressOpener opener_;
    SchemeHandlerLookup handlerLookup_;
};

}  // namespace platform
