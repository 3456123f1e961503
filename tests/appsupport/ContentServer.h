#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace appsupport {

// The content server on loopback: it answers GET "/content/<name>" with the files put there (404
// for any other name), and can cut a file off half-way (the connection drops), answer it with an
// error status and page, or hold it until released.
class ContentServer {
public:
    ContentServer();
    ~ContentServer();

    void put(const std::string& name, std::string body);
    void cutOff(const std::string& name);
    void failWith(const std::string& name, int status);
    void hold(const std::string& name);
    void release();

    // "http://127.0.0.1:<port>", the base that ResourcesFor takes.
    std::string base() const { return loopback_.url(); }
    // Names asked for, in order of arrival.
    std::vector<std::string> requested() const;
    int timesRequested(const std::string& name) const;
    // Whether a held file has been asked for and is waiting.
    bool isHolding() const;

    testsupport::LoopbackServer& loopback() { return loopback_; }

private:
    enum class Mode { Serve, CutOff, Fail, Hold };
    void answer(const std::string& name, httplib::Response& response);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Mode> modes_;
    std::map<std::string, int> failureStatuses_;
    std::vector<std::string> requested_;
    int holding_ = 0;
    bool releasedAll_ = false;
    testsupport::LoopbackServer loopback_;
};

}  // namespace appsupport
