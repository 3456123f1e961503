/*
 * Builds the one reference server shared by the test binary, plus helpers that send requests as
 * the app does and handle pictures. ServerUnderTest starts a ServerThread on a fresh temporary
 * data folder. The server's log callback appends each line to a mutex-guarded list and wakes
 * anyone waiting in logLinesWith. shared() creates the server on first use, and it lives until the
 * program ends. fetch and the url helpers depend on that single server's port.
 */
#include "tools/ServerUnderTest.h"

#include "server/ServerThread.h"
#include "support/TempDir.h"

#include <opencv2/imgcodecs.hpp>

#include <condition_variable>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace servertest {

// Kept behind a pointer, so the log callback can hold a stable address to it.
struct ServerUnderTest::State {
    testsupport::TempDir dataDir;
    // Mutable, so const logLinesWith can lock and wait.
    mutable std::mutex mutex;
    mutable std::condition_variable logged;
    // Every log line since start; nothing removes lines.
    std::vector<std::string> lines;
    // Last, so that it stops before the log and the data folder go.
    std::unique_ptr<refserver::ServerThread> server;
};

ServerUnderTest::ServerUnderTest() : state_(std::make_unique<State>()) {
    refserver::ServerOptions options;
    options.dataDir = state_->dataDir.path();
    options.templatesDir = VELORIN_SERVER_TEMPLATES;
    // The raw pointer stays valid as long as the server can log, because `server` is declared last
    // and so destroyed first. Waiters are woken after the lock is released, so they need not block
    // on it at once.
    options.log = [state = state_.get()](const std::string& line) {
        {
            const std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
        }
        state->logged.notify_all();
    };
    std::string error;
    // On failure start fills `error`. The throw leaves the function-local static unbuilt, and the
    // next shared() call tries again.
    state_->server = refserver::ServerThread::start(options, error);
    if (!state_->server) {
        throw std::runtime_error("the reference server does not start: " + error);
    }
}

ServerUnderTest::~ServerUnderTest() = default;

ServerUnderTest& ServerUnderTest::shared() {
    // A function-local static: built once, on first call, even with several threads calling.
    static ServerUnderTest server;
    return server;
}

std::string ServerUnderTest::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->server->port()) + path;
}

const std::string& ServerUnderTest::dataDir() const { return state_->dataDir.path(); }

httplib::Client ServerUnderTest::client() const {
    httplib::Client client("127.0.0.1", state_->server->port());
    client.set_read_timeout(30, 0);
    return client;
}

std::size_t ServerUnderTest::storedFileCount() const {
    std::size_t count = 0;
    // Counts regular files in subfolders too; folders themselves are not counted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state_->dataDir.path())) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

std::vector<std::string> ServerUnderTest::logLinesWith(const std::string& marker, std::size_t count,
                                                       std::chrono::milliseconds deadline) const {
    std::vector<std::string> found;
    std::unique_lock lock(state_->mutex);
    // The predicate clears `found` and rescans all lines on each wake-up, so no line is counted
    // twice. After the deadline, whatever was found is returned, even if fewer than `count`.
    state_->logged.wait_for(lock, deadline, [&] {
        found.clear();
        for (const std::string& line : state_->lines) {
            if (line.find(marker) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found.size() >= count;
    });
    return found;
}

std::string fixtureBytes(const std::string& name) {
    // The environment variable overrides the fixtures folder beside the compiled-in resources
    // path.
    const char* folder = std::getenv("VELORIN_TEST_FIXTURES");
    const std::string path =
        (folder != nullptr ? std::string(folder) : std::string(VELORIN_SOURCE_RESOURCES "/../tests/fixtures")) + "/" +
        name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string jpegOf(const cv::Mat& picture, int quality) {
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return std::string(bytes.begin(), bytes.end());
}

cv::Mat decoded(const std::string& bytes) {
    return cv::imdecode(std::vector<unsigned char>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
}

double meanDifference(const cv::Mat& a, const cv::Mat& b, const cv::Mat& where) {
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    const cv::Scalar mean = cv::mean(difference, where);
    // The three channel means are averaged. A fourth channel, if any, is left out.
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

httplib::Result upload(httplib::Client& client, const std::string& sex, const std::string& photo,
                       const std::string& contentType) {
    // Each item is name, content, file name and content type. "sex" has no file name, so it is a
    // plain field.
    const httplib::MultipartFormDataItems items{
        {"sex", sex, "", ""},
        {"upfile", photo, "0123456789abcdef(iPhone7,2)", contentType},
    };
    return client.Post("/makeover/upload", items);
}

std::string sessionCookie(const httplib::Result& result) {
    if (!result || !result->has_header("Set-Cookie")) {
        return {};
    }
    const std::string header = result->get_header_value("Set-Cookie");
    // Only the part before the first ';' is kept: "sid=abc; Path=/" gives "sid=abc".
    return header.substr(0, header.find(';'));
}

httplib::Result makeUp(httplib::Client& client, const std::string& cookie, const httplib::Params& form) {
    httplib::Headers headers;
    // An empty cookie sends no Cookie header at all, which is how a request without a session is
    // made.
    if (!cookie.empty()) {
        headers.emplace("Cookie", cookie);
    }
    return client.Post("/makeover/makeup", headers, form);
}

httplib::Params makeUpForm(const std::string& templateId, const std::string& size, const std::string& density,
                           const std::string& colour) {
    return {{"templateID", templateId}, {"browSize", size}, {"density", density}, {"color", colour}};
}

nlohmann::json jsonOf(const httplib::Result& result) {
    if (!result) {
        return nlohmann::json();
    }
    // With exceptions off, text that is not JSON parses to a discarded value instead of throwing.
    // No answer at all gives null.
    return nlohmann::json::parse(result->body, nullptr, false);
}

std::string ruleA(const std::string& base, const std::string& path) { return base + path.substr(1); }

std::string ruleB(const std::string& base, const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? base : base + path.substr(slash);
}

httplib::Result fetch(const std::string& address) {
    const std::string origin = ServerUnderTest::shared().url();
    // rfind at position 0 tests whether the address starts with the origin. Other addresses fail
    // without a request.
    if (address.rfind(origin, 0) != 0) {
        return httplib::Result(nullptr, httplib::Error::Unknown);
    }
    return ServerUnderTest::shared().client().Get(address.substr(origin.size()));
}

}  // namespace servertest
