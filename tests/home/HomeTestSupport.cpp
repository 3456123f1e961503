/*
 * Supplies shared support for home tests. ResourcesFor copies the app's resources into a temporary
 * folder and rewrites Parameter.plist's URL addresses that start with the shipped server base so
 * they use a given base. ContentServer serves named files on loopback under /content/, where each
 * file is either served, cut off half-way or held until released; it records every request, and
 * one mutex guards its state. HomeTest sets up a temporary data root, fresh defaults, a manual
 * clock and a reset run loop, and undoes them afterwards.
 */
#include "HomeTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/PropertyList.h"

namespace hometest {

namespace fs = std::filesystem;

namespace {

constexpr const char* kShippedServer = "http://127.0.0.1:8765";

void pointAddressesAt(platform::Map& parameters, const std::string& base) {
    const platform::Value* urls = parameters.find("URL");
    // Without a URL map the configuration is left as it is.
    if (urls == nullptr || urls->map() == nullptr) {
        return;
    }
    platform::Map pointed;
    for (const auto& [name, list] : *urls->map()) {
        platform::List entries;
        for (const platform::Value& entry : list.list() != nullptr ? *list.list() : platform::List{}) {
            const std::string* address = entry.text();
            entries.push_back(address != nullptr && address->starts_with(kShippedServer)
                                  ? platform::Value(base + address->substr(std::string_view(kShippedServer).size()))
                                  : entry);
        }
        pointed.set(name, entries);
    }
    parameters.set("URL", pointed);
}

}  // namespace

std::string sourceResources() {
    // The environment variable overrides the folder fixed at build time.
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

ResourcesFor::ResourcesFor(const std::string& base, const std::function<void(platform::Map&)>& edit) {
    for (const auto& entry : fs::directory_iterator(sourceResources())) {
        // Copies each top-level entry, and folders recursively.
        fs::copy(entry.path(), fs::path(path()) / entry.path().filename(), fs::copy_options::recursive);
    }
    const std::string plist = folder_.file("Parameter.plist");
    std::optional<platform::Value> parameters = platform::parsePropertyList(platform::readFile(plist).value_or(platform::Bytes{}));
    if (!parameters || parameters->map() == nullptr) {
        // Records a test failure and leaves the copied configuration unchanged.
        ADD_FAILURE() << "the resources hold no readable Parameter.plist";
        return;
    }
    pointAddressesAt(*parameters->map(), base);
    if (edit) {
        edit(*parameters->map());
    }
    platform::writeFileAtomically(plist, platform::toXmlPropertyList(*parameters).value_or(""));
}

ContentServer::ContentServer() {
    // The capture is everything after "/content/", slashes included.
    loopback_.server().Get(R"(/content/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        answer(request.matches[1].str(), response);
    });
    loopback_.start();
}

// Wakes held requests before the members are destroyed, so the loopback server, which goes first,
// has no handler still waiting.
ContentServer::~ContentServer() { release(); }

void ContentServer::put(const std::string& name, std::string body) {
    const std::lock_guard lock(mutex_);
    files_[name] = std::move(body);
    // Putting a file clears its mode, so it is served whole again.
    modes_.erase(name);
}

void ContentServer::cutOff(const std::string& name) {
    const std::lock_guard lock(mutex_);
    modes_[name] = Mode::CutOff;
}

void ContentServer::hold(const std::string& name) {
    const std::lock_guard lock(mutex_);
    modes_[name] = Mode::Hold;
}

void ContentServer::release() {
    {
        const std::lock_guard lock(mutex_);
        // releasedAll_ is never set back, so after one release later holds don't block.
        releasedAll_ = true;
        modes_.clear();
    }
    released_.notify_all();
}

std::vector<std::string> ContentServer::requested() const {
    const std::lock_guard lock(mutex_);
    return requested_;
}

int ContentServer::timesRequested(const std::string& name) const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(requested_.begin(), requested_.end(), name));
}

bool ContentServer::isHolding() const {
    const std::lock_guard lock(mutex_);
    return holding_ > 0;
}

void ContentServer::answer(const std::string& name, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    requested_.push_back(name);
    const auto mode = modes_.find(name);
    if (mode != modes_.end() && mode->second == Mode::Hold) {
        ++holding_;
        // The lock is released while waiting, so other handlers and the test's own calls can go
        // on.
        released_.wait(lock, [this] { return releasedAll_; });
        --holding_;
    }
    const auto file = files_.find(name);
    if (file == files_.end()) {
        // A name that was never put gets 404 with a short text body.
        response.status = 404;
        response.set_content("no such file", "text/plain");
        return;
    }
    std::string body = file->second;
    if (mode != modes_.end() && mode->second == Mode::CutOff) {
        // The full length is announced but only the first half is written; for example, 10 bytes
        // are announced and 5 are sent. The next call returns false, so the client sees the
        // connection drop.
        const std::size_t sent = body.size() / 2;
        response.set_content_provider(body.size(), "application/octet-stream",
                                      [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset >= sent) {
                                              return false;
                                          }
                                          sink.write(body.data(), sent);
                                          return true;
                                      });
        return;
    }
    response.set_content(body, "application/octet-stream");
}

void HomeTest::SetUp() {
    platform::AppFolders::setDataRoot(dataRoot.path());
    platform::UserDefaults::resetStandardForTesting();
    // Platform time follows the manual clock until teardown installs nullptr.
    platform::installClock(clock);
    platform::RunLoop::main().reset();
}

void HomeTest::TearDown() {
    platform::RunLoop::main().reset();
    platform::UserDefaults::resetStandardForTesting();
    platform::installClock(nullptr);
    platform::Bundle::main().setResourcePath(sourceResources());
    platform::AppFolders::setDataRoot("");
}

void HomeTest::useResources(const std::string& path) { platform::Bundle::main().setResourcePath(path); }

bool HomeTest::waitFor(const std::function<bool()>& condition) {
    // The 10.0 is the real-time limit in seconds before runUntil gives up.
    return platform::RunLoop::main().runUntil(condition, 10.0);
}

}  // namespace hometest
