#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/values/Value.h"
#include "server/ReferenceServer.h"
#include "support/TempDir.h"

namespace uploadscreen {

// The reference server, started once for the test binary on a free port of 127.0.0.1 with a fresh
// data folder (its face models take a moment to load), and stopped at exit.
class InProcessReferenceServer {
public:
    // Nothing, with the reason in `error`, when it cannot start.
    static InProcessReferenceServer* shared(std::string& error);
    ~InProcessReferenceServer();

    // "http://127.0.0.1:<port>".
    std::string baseUrl() const { return server_->baseUrl(); }

    // Moves every address of the configuration from the server that it names to this one, which it
    // calls "localhost".
    void takeOverAddresses(platform::Map& parameters) const;

private:
    InProcessReferenceServer() = default;

    testsupport::TempDir data_;
    std::unique_ptr<refserver::ReferenceServer> server_;
    std::thread thread_;
};

}  // namespace uploadscreen
