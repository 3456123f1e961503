/*
 * Runs the reference server's account, log and content services on a loopback port for tests,
 * keeping their data in a folder of their own. The account store opens first because the services
 * are built on it. Every route is then registered behind a pre-routing hook that records targets,
 * and only after that does the server start.
 */
#include "appsupport/ReferencePeers.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/ContentService.h"
#include "server/LogService.h"

namespace appsupport {

namespace {

// 16 << 20 is 16,777,216 bytes, the size limit given to both the log and the content service.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr std::size_t kMaxSessions = 64;

}  // namespace

ReferencePeers::ReferencePeers(const std::string& contentDir) {
    std::string error;
    store_ = refserver::AccountStore::open(std::filesystem::path(data_.path()) / "accounts.sqlite", error);
    if (!store_) {
        throw std::runtime_error(error);
    }
    accounts_ = std::make_unique<refserver::AccountService>(*store_, kMaxSessions);
    logs_ = refserver::LogService::open(std::filesystem::path(data_.path()) / "logs", *store_, *accounts_,
                                        kMaxFileBytes, error);
    // An empty contentDir falls back to the VELORIN_SERVER_CONTENT build macro. The log and
    // content opens share one error string, which is checked for both together below.
    content_ = refserver::ContentService::open(contentDir.empty() ? VELORIN_SERVER_CONTENT : contentDir,
                                               kMaxFileBytes, error);
    if (!logs_ || !content_) {
        throw std::runtime_error(error);
    }
    httplib::Server& server = loopback_.server();
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        const std::lock_guard lock(mutex_);
        requests_.push_back(request.target);
        // Returning Unhandled lets normal routing answer the request once its target is recorded.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    accounts_->route(server);
    logs_->route(server);
    content_->route(server);
    loopback_.start();
}

ReferencePeers::~ReferencePeers() = default;

std::vector<std::string> ReferencePeers::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> ReferencePeers::storedLogs(const std::string& userId) const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a user with no log folder yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data_.path()) / "logs" / userId,
                                                                 error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace appsupport
