#include "server/ReferenceServer.h"

#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/BrowTemplates.h"
#include "server/ContentService.h"
#include "server/CoursePictures.h"
#include "server/FaceLandmarker.h"
#include "server/LogService.h"
#include "server/MakeoverService.h"
#include "server/ResultStore.h"
#include "server/SessionStore.h"
#include "server/StoreService.h"

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace refserver {

// Services keep references into each other, so every component lives in this one heap object for
// the server's whole life.
struct ReferenceServer::Parts {
    // Members are initialised in declaration order, and the parameters are already moved-from when
    // courses and accounts are built. courses therefore uses this->templates, and accounts uses
    // *this->accountStore, both declared above them.
    Parts(ServerOptions options, FaceLandmarker landmarker, BrowTemplates templates, ResultStore store,
          std::unique_ptr<AccountStore> accountStore, std::unique_ptr<ContentService> content)
        : options(std::move(options)),
          landmarker(std::move(landmarker)),
          templates(std::move(templates)),
          courses(this->templates),
          store(std::move(store)),
          sessions(this->options.memoryBudget),
          accountStore(std::move(accountStore)),
          accounts(*this->accountStore, this->options.maxAccountSessions),
          content(std::move(content)) {}

    ServerOptions options;
    FaceLandmarker landmarker;
    BrowTemplates templates;
    CoursePictures courses;
    ResultStore store;
    SessionStore sessions;
    std::unique_ptr<AccountStore> accountStore;
    AccountService accounts;
    std::unique_ptr<ContentService> content;
    // Left null by the constructor: create fills logs, and bind fills makeover and storeLookup
    // once the port is known.
    std::unique_ptr<LogService> logs;
    httplib::Server http;
    std::unique_ptr<MakeoverService> makeover;
    std::unique_ptr<StoreService> storeLookup;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
};

std::optional<std::string> defaultDataDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is used; an empty or relative value falls through to HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/velorin-server";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/velorin-server";
    }
    return std::nullopt;
}

ReferenceServer::ReferenceServer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ReferenceServer::~ReferenceServer() = default;

std::unique_ptr<ReferenceServer> ReferenceServer::create(const ServerOptions& options, std::string& error) {
    // Checked first, so a bad version fails before the slow model load.
    if (!StoreService::isPlainVersion(options.storeVersion)) {
        error = "the store version is not 1 to 32 digits, letters, dots and dashes";
        return nullptr;
    }
    auto landmarker = FaceLandmarker::load(options.shapePredictorPath);
    if (!landmarker) {
        error = "cannot load the face landmark model " + options.shapePredictorPath;
        return nullptr;
    }
    auto templates = BrowTemplates::load(options.templatesDir, error);
    if (!templates) {
        return nullptr;
    }
    auto store = ResultStore::open(options.dataDir, options.maxPictureBytes);
    if (!store) {
        error = "cannot use the data folder " + options.dataDir;
        return nullptr;
    }
    auto content = ContentService::open(options.contentDir, options.maxContentFileBytes, error);
    if (!content) {
        return nullptr;
    }
    // Opened only after ResultStore::open has made the data folder private.
    auto accountStore = AccountStore::open(std::filesystem::path(options.dataDir) / "accounts.sqlite", error);
    if (!accountStore) {
        return nullptr;
    }
    auto parts = std::make_unique<Parts>(options, std::move(*landmarker), std::move(*templates), std::move(*store),
                                         std::move(accountStore), std::move(content));
    // LogService needs the account store and the account service, so it can only be built once
    // Parts holds them.
    parts->logs = LogService::open(std::filesystem::path(options.dataDir) / "logs", *parts->accountStore,
                                   parts->accounts, options.maxLogFileBytes, error);
    if (!parts->logs) {
        return nullptr;
    }
    return std::unique_ptr<ReferenceServer>(new ReferenceServer(std::move(parts)));
}

int ReferenceServer::bind(int port) {
    httplib::Server& http = parts_->http;
    if (port == 0) {
        // bind_to_any_port returns the chosen port, or a negative value on failure, which the
        // check below turns into 0.
        port = http.bind_to_any_port("127.0.0.1");
    } else if (!http.bind_to_port("127.0.0.1", port)) {
        port = 0;
    }
    if (port <= 0) {
        return 0;
    }
    parts_->port = port;
    http.set_payload_max_length(parts_->options.maxBodyBytes);
    http.set_read_timeout(parts_->options.ioTimeOutSeconds, 0);
    http.set_write_timeout(parts_->options.ioTimeOutSeconds, 0);
    http.set_keep_alive_timeout(parts_->options.ioTimeOutSeconds);
    // The worker count is captured by value, so the queue factory does not reach back into Parts.
    http.new_task_queue = [workers = parts_->options.workers] { return new httplib::ThreadPool(workers); };
    // A thrown exception becomes a 500 with a generic body; its message goes only to this
    // request's log line, through noteRefusal on the same worker thread.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr thrown) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
        noteRefusal("internal error: " + what);
        response.status = 500;
        response.set_content("internal error", "text/plain; charset=utf-8");
    });
    // With no sink given, lines are dropped by an empty lambda, because the logger calls its sink
    // on every request.
    logEveryRequest(
        http, parts_->options.log ? parts_->options.log : [](const std::string&) {});
    // MakeoverService and StoreService take baseUrl(), which reads the port stored above, so they
    // must be built after it.
    parts_->makeover = std::make_unique<MakeoverService>(
        parts_->landmarker, parts_->templates, parts_->courses, parts_->store, parts_->sessions,
        MakeoverLimits{parts_->options.maxPhotoBytes, parts_->options.maxPhotoPixels, parts_->options.decodingPixels}, baseUrl());
    parts_->makeover->route(http);
    parts_->accounts.route(http);
    parts_->logs->route(http);
    parts_->content->route(http);
    parts_->storeLookup = std::make_unique<StoreService>(parts_->options.storeVersion, baseUrl());
    parts_->storeLookup->route(http);
    return port;
}

void ReferenceServer::run() {
    // running is set before stopping is read, while stop sets stopping before reading running.
    // Either run sees the stop and never listens, or stop sees running and waits for the loop.
    parts_->running = true;
    if (!parts_->stopping) {
        parts_->http.listen_after_bind();
    }
    // Cleared on the way out, so a stop that comes after the loop ended does not wait forever.
    parts_->running = false;
}

void ReferenceServer::stop() {
    parts_->stopping = true;
    // The library ignores a stop that comes before its loop has started: wait for the loop unless
    // run() has not been entered yet, in which case it sees `stopping` and never starts it.
    while (parts_->running && !parts_->http.is_running()) {
        std::this_thread::yield();
    }
    parts_->http.stop();
}

std::string ReferenceServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(parts_->port); }

}  // namespace refserver
