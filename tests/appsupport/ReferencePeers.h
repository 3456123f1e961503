#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace refserver {
class AccountService;
class AccountStore;
class ContentService;
class LogService;
}  // namespace refserver

namespace appsupport {

// The reference server's account, log and content peers (its own code, without the makeover
// part and its face models) on a loopback port, with a data folder of their own. Every request's
// target is recorded in order.
class ReferencePeers {
public:
    // `contentDir` is the bundle folder the content route serves; the app's own by default.
    explicit ReferencePeers(const std::string& contentDir = "");
    ~ReferencePeers();

    // "http://127.0.0.1:<port>", the base that ResourcesFor takes.
    std::string base() const { return loopback_.url(); }
    const std::string& dataDir() const { return data_.path(); }
    std::vector<std::string> requests() const;
    // The log files stored for the user, by name.
    std::vector<std::string> storedLogs(const std::string& userId) const;

private:
    testsupport::TempDir data_;
    std::unique_ptr<refserver::AccountStore> store_;
    std::unique_ptr<refserver::AccountService> accounts_;
    std::unique_ptr<refserver::LogService> logs_;
    std::unique_ptr<refserver::ContentService> content_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    testsupport::LoopbackServer loopback_;
};

}  // namespace appsupport
