#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/values/Value.h"
#include "server/ServerThread.h"
#include "support/TempDir.h"

namespace uploadscreen {

// The reference server, started once for the test binary on a free port of 127.0.0.1 with a fresh
// data folder (its face models take a moment to load), and stopped at exit.
class InProcessReferenceServer {
public:
    // Nothing, with the reason in `error`, when it cannot start.
    static InProcessReferenceServer* shared(std::string& error);

    // "http://127.0.0.1:<port>".
    std::string baseUrl() const { return server_->baseUrl(); }

    // Moves every address of the configuration from the server that it names to this one, which it
    // calls "localhost".
    void takeOverAddresses(platform::Map& parameters) const;

    // The request log lines so far (method, target, status, ...), oldest first.
    std::vector<std::string> requestLog() const;
    // How many requests of the log began with `methodAndPath`, such as "POST /makeover/makeup".
    std::size_t requestsTo(const std::string& methodAndPath) const;

private:
    InProcessReferenceServer() = default;
    void log(const std::string& line);

    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;
    testsupport::TempDir data_;
    // Last, so that it stops before the log and the data folder go.
    std::unique_ptr<refserver::ServerThread> server_;
};

}  // namespace uploadscreen
