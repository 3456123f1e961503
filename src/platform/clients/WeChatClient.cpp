#include "platform/clients/WeChatClient.h"

#include <filesystem>

#include "platform/clients/WeChatResponseAddress.h"
#include "platform/clients/WeChatSharePackage.h"
#include "platform/runtime/ProgramLauncher.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

std::string desktopHandlerOf(const std::string& scheme) {
    // Asks xdg-mime for the scheme's default handler. A failed run gives empty text, which means
    // no handler.
    std::string handler = runProgramForOutput({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}).value_or("");
    // Trims the trailing newline, spaces and carriage returns, so "app.desktop\n" becomes
    // "app.desktop".
    while (!handler.empty() && (handler.back() == '\n' || handler.back() == ' ' || handler.back() == '\r')) {
        handler.pop_back();
    }
    return handler;
}

}  // namespace

WeChatClient& WeChatClient::shared() {
    static WeChatClient client;
    return client;
}

WeChatClient::WeChatClient() : opener_(openWithDesktop), handlerLookup_(desktopHandlerOf) {}

void WeChatClient::setAddressOpener(AddressOpener opener) {
    std::lock_guard lock(mutex_);
    opener_ = std::move(opener);
}

void WeChatClient::setSchemeHandlerLookup(SchemeHandlerLookup lookup) {
    std::lock_guard lock(mutex_);
    handlerLookup_ = std::move(lookup);
}

void WeChatClient::setOutboxFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    outboxFolder_ = std::move(folder);
}

std::string WeChatClient::outboxFolder() const {
    std::lock_guard lock(mutex_);
    // An empty folder means the default under the caches folder, so setting "" restores that
    // default.
    return outboxFolder_.empty() ? joinPath(AppFolders::caches(), "WeChatOutbox") : outboxFolder_;
}

bool WeChatClient::registerApp(std::string appId) {
    // Refusing an empty identifier leaves any earlier registration in place.
    if (appId.empty()) {
        systemLog("WeChat: refused to register an empty app identifier");
        return false;
    }
    systemLog("WeChat: registered " + appId);
    std::lock_guard lock(mutex_);
    appId_ = std::move(appId);
    return true;
}

std::string WeChatClient::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

bool WeChatClient::isWXAppInstalled() const {
    SchemeHandlerLookup lookup;
    {
        std::lock_guard lock(mutex_);
        // The lookup is copied out so that it, which may run a program, runs without holding the
        // lock.
        lookup = handlerLookup_;
    }
    return !lookup("weixin").empty();
}

bool WeChatClient::sendReq(const WeChatSendRequest& request) {
    const std::string app = appId();
    if (app.empty()) {
        systemLog("WeChat: a share before registering the app");
        return false;
    }
    const std::optional<std::string> package = writeWeChatSharePackage(outboxFolder(), request, app);
    if (!package) {
        return false;
    }
    AddressOpener opener;
    {
        std::lock_guard lock(mutex_);
        opener = opener_;
    }
    // The app identifier and the package path are both passed through percentEncodedPath before
    // they go into the address.
    if (!opener("weixin://sendreq?appid=" + percentEncodedPath(app) + "&package=" + percentEncodedPath(*package))) {
        systemLog("WeChat: cannot hand the share package " + *package + " to a weixin handler");
        std::error_code ignored;
        // Only a package that no handler took is removed. A package that was handed over stays in
        // the outbox.
        std::filesystem::remove_all(*package, ignored);
        return false;
    }
    return true;
}

bool WeChatClient::handleOpenURL(const std::string& address, WeChatResponseReceiver& receiver) const {
    // The address is decoded against the identifier registered now. An address that does not
    // decode returns false, and the receiver is not called.
    const std::optional<WeChatResponse> response = decodeWeChatResponseAddress(address, appId());
    if (!response) {
        return false;
    }
    receiver.onResp(*response);
    return true;
}

}  // namespace platform
