/*
 * Serves named test files over loopback HTTP and lets a test make chosen names fail, drop half-way
 * or block. put(), cutOff(), failWith() and hold() set per-name state under one mutex. answer()
 * runs on the server's handler thread, reads that state, records the request and picks a response.
 * A held answer blocks on the condition variable until release(), which the destructor also calls
 * so that no handler is left waiting.
 */
#include "appsupport/ContentServer.h"

#include <algorithm>

namespace appsupport {

ContentServer::ContentServer() {
    // The pattern captures everything after "/content/", so "/content/a/b.bin" asks for the name
    // "a/b.bin".
    loopback_.server().Get(R"(/content/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        answer(request.matches[1].str(), response);
    });
    loopback_.start();
}

ContentServer::~ContentServer() { release(); }

void ContentServer::put(const std::string& name, std::string body) {
    const std::lock_guard lock(mutex_);
    files_[name] = std::move(body);
    // Erasing the mode means a file that is put again is served normally, even if it was cut off,
    // failed or held before.
    modes_.erase(name);
}

void ContentServer::cutOff(const std::string& name) {
    const std::lock_guard lock(mutex_);
    modes_[name] = Mode::CutOff;
}

void ContentServer::failWith(const std::string& name, int status) {
    const std::lock_guard lock(mutex_);
    modes_[name] = Mode::Fail;
    failureStatuses_[name] = status;
}

void ContentServer::hold(const std::string& name) {
    const std::lock_guard lock(mutex_);
    modes_[name] = Mode::Hold;
}

void ContentServer::release() {
    {
        const std::lock_guard lock(mutex_);
        // releasedAll_ is never set back to false, so once release() has run, any later held
        // request passes straight through.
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
    // A copy: release() clears the modes while this answer waits.
    const auto found = modes_.find(name);
    const Mode mode = found != modes_.end() ? found->second : Mode::Serve;
    if (mode == Mode::Hold) {
        // holding_ counts the answers now waiting, which is what isHolding() reports. While
        // blocked, wait() gives up the mutex, so put(), requested() and release() can still run.
        ++holding_;
        released_.wait(lock, [this] { return releasedAll_; });
        --holding_;
    }
    if (mode == Mode::Fail) {
        response.status = failureStatuses_.at(name);
        response.set_content("<html>the server failed</html>", "text/html");
        return;
    }
    const auto file = files_.find(name);
    if (file == files_.end()) {
        response.status = 404;
        response.set_content("no such file", "text/plain");
        return;
    }
    std::string body = file->second;
    if (mode == Mode::CutOff) {
        // With a 10-byte body, sent is 5 and the declared length is 10. The call at offset 0
        // writes 5 bytes, and the next call at offset 5 returns false, so the response ends 5
        // bytes short.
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

}  // namespace appsupport
