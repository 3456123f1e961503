/*
 * Runs the screen's first-load start-up and its account sign-in. viewDidLoad makes sure the
 * session has a device record, loads the parameter table, starts the bundle check in the
 * background, and then either uploads logs or calls loadUserLogin. loadUserLogin fills the record
 * and then sends either a registration or a login request through sendAccountRequest, which makes
 * this screen the request's delegate. The replies come back in requestFinished or requestFailed.
 * Transport failures, non-200 replies, malformed ids and refused logins all spend the single
 * tryLogin_ counter, so the retries stop after a fixed number of rounds.
 */
#include <memory>

#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "diagnostics/SendLogFile.h"
#include "home/UpdateMainHtml.h"
#include "home/WebViewController.h"
#include "identity/AccountRequests.h"
#include "identity/DeviceInfo.h"
#include "platform/device/UIDevice.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"

namespace velorin {

namespace {

// A registration reply counts as a user id only when it is exactly this many bytes long.
constexpr std::size_t kUserIdLength = 16;

// The record is empty when the session is gone or has no device record; writes are then dropped
// and do not fail.
void setInRecord(const platform::SharedMap& record, std::string_view key, const std::string& value) {
    if (record) {
        record->set(std::string(key), value);
    }
}

}  // namespace

void WebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto session = AppDelegate::shared();
    // The screen keeps only a weak link to the session, so every later use goes through
    // delegateShareData() and can receive null.
    delegateShareData_ = session;
    // An existing record is kept. A new empty one is made only so that the device fields written
    // in loadUserLogin have somewhere to go.
    if (session && !session->deviceInfo()) {
        session->setDeviceInfo(DeviceInfoRecord::makeEmpty());
    }
    // Resetting the counter gives each first load the full retry budget.
    tryLogin_ = 0;
    // If the parameter list is missing, the table is empty. Every addressNamed lookup then falls
    // back to an empty address.
    parameter_ = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    startBundleCheck();
    // Once the session's flag is set, this launch uploads the log files and does not sign in.
    if (session && session->ReMakeUpFlag()) {
        startLogUpload();
    } else {
        loadUserLogin(false);
    }
}

// Each background block keeps the screen alive until it has stored and started its helper.
void WebViewController::startBundleCheck() {
    // self() requires the screen to be owned by a shared_ptr. The captured pointer keeps it alive
    // while the block is queued.
    platform::DispatchQueue::global().async([screen = self()] {
        auto updater = std::make_shared<UpdateMainHtml>();
        // The store is atomic because it runs on a global queue while the updateMainHtml() getter
        // may read from another thread.
        screen->updateMainHtml_.store(updater);
        updater->checkHtmlFileVersion();
    });
}

void WebViewController::startLogUpload() {
    platform::DispatchQueue::global().async([screen = self()] {
        auto uploader = std::make_shared<SendLogFile>();
        screen->sendLog_.store(uploader);
        uploader->sendLogFileStart();
    });
}

// Runs on every attempt, including retries, so the device fields are rewritten each time before a
// request is chosen.
void WebViewController::loadUserLogin(bool forceNew) {
    platform::systemLog("tryLogin:" + std::to_string(tryLogin_));
    const auto session = delegateShareData();
    const platform::SharedMap record = session ? session->deviceInfo() : nullptr;
    const std::string model = DeviceInfo::deviceString();
    platform::systemLog("deviceType:" + model);
    setInRecord(record, DeviceInfoRecord::kDeviceType, model);
    const std::string version = platform::UIDevice::currentDevice().systemVersion();
    platform::systemLog("systemVersion:" + version);
    setInRecord(record, DeviceInfoRecord::kSystemVersion, version);
    const std::string appVersion = platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    platform::systemLog("appVersion:" + appVersion);
    setInRecord(record, DeviceInfoRecord::kAppVersion, appVersion);

    const std::string id = DeviceInfo::getUUID();
    // An empty stored id means no registration has succeeded yet. forceNew comes only from
    // loginAnswered after repeated refusals.
    if (id.empty() || forceNew) {
        platform::systemLog("new user!");
        // Registration sends no name, phone or password; the device model and system version go in
        // the hw and sw slots.
        MakeNewUser(addressNamed(parameter_, "applyNewUser").value_or(""), std::nullopt, std::nullopt, std::nullopt,
                    model, version);
        return;
    }
    platform::systemLog("old user + UUID:" + id);
    setInRecord(record, DeviceInfoRecord::kUUID, id);
    // The password argument is always omitted here; only the stored id identifies the user.
    UserLogIn(addressNamed(parameter_, "loginSystem").value_or(""), id, std::nullopt);
}

void WebViewController::MakeNewUser(const std::string& address, const std::optional<std::string>& name,
                                    const std::optional<std::string>& phone, const std::optional<std::string>& passwd,
                                    const std::optional<std::string>& hw, const std::optional<std::string>& sw) {
    sendAccountRequest(makeRegistrationRequest(address, name, phone, passwd, hw, sw));
}

// No caller gives a password, and the account server takes none at login.
void WebViewController::UserLogIn(const std::string& address, const std::string& uuid,
                                  const std::optional<std::string>& /*passwd*/) {
    sendAccountRequest(makeLoginRequest(address, uuid));
}

void WebViewController::sendAccountRequest(std::shared_ptr<platform::HttpRequest> request) {
    // Only the latest request is kept. The destructor clears delegates on, and cancels, just this
    // one.
    accountRequest_ = std::move(request);
    accountRequest_->setDelegate(self());
    accountRequest_->startAsynchronous();
}

void WebViewController::requestFinished(platform::HttpRequest& request) {
    platform::systemLog("statusCode:" + std::to_string(request.responseStatusCode()));
    platform::systemLog("statusMessage:" + request.responseStatusMessage());
    // Any status other than 200 spends one retry, whichever request it answered.
    if (request.responseStatusCode() != 200) {
        retryLogin();
        return;
    }
    // The tag picks the handler. A 200 reply that carries any other tag is logged and otherwise
    // ignored.
    if (request.tag() == kRegistrationTag) {
        registrationAnswered(request.responseString());
    } else if (request.tag() == kLoginTag) {
        loginAnswered(request.responseString());
    }
}

void WebViewController::requestFailed(platform::HttpRequest& request) {
    retryLogin();
    // The retry is started before the error is logged. A request with no error object logs an
    // empty description.
    platform::systemLog("NetConnectionFailed:" + (request.error() ? request.error()->description : std::string()));
}

// One counter for every kind of retry, so failures and refusals share the same budget.
void WebViewController::retryLogin() {
    // tryLogin_ starts at 0. Retries happen at counts 0, 1 and 2, which is three in total; from 3
    // onward a failure ends the sign-in.
    if (tryLogin_ <= 2) {
        ++tryLogin_;
        loadUserLogin(false);
    }
}

void WebViewController::registrationAnswered(const std::string& body) {
    // For example, a 16-character body is accepted, while "false" (5 characters) or an empty body
    // spends a retry.
    if (body.size() != kUserIdLength) {
        retryLogin();
        return;
    }
    platform::systemLog("make new user succeed! uuid:" + body);
    // Success stores the id and the record entry only; no login request follows in this run.
    DeviceInfo::writeUUID(body);
    const auto session = delegateShareData();
    setInRecord(session ? session->deviceInfo() : nullptr, DeviceInfoRecord::kUUID, body);
}

void WebViewController::loginAnswered(const std::string& body) {
    platform::systemLog("login state:" + body);
    // Any body other than exactly "false" counts as logged in, including an empty one, and starts
    // the log upload.
    if (body != "false") {
        startLogUpload();
        return;
    }
    // A refusal at counts 0–2 retries the login with the same id. At counts 3 and 4 it forces a
    // fresh registration. At 5 or more nothing further is sent.
    if (tryLogin_ <= 2) {
        ++tryLogin_;
        loadUserLogin(false);
    } else if (tryLogin_ <= 4) {
        ++tryLogin_;
        loadUserLogin(true);
    }
}

}  // namespace velorin
