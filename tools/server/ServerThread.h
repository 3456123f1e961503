#pragma once

#include "server/ReferenceServer.h"

#include <memory>
#include <string>
#include <thread>

namespace refserver {

// A reference server serving on a thread of its own, on a free port of 127.0.0.1, from its start to
// its end: for the tests and benchmarks that run it in their own process.
class ServerThread {
public:
    // Nothing, with the reason in `error`, when the server cannot be made or bound.
    static std::unique_ptr<ServerThread> start(const ServerOptions& options, std::string& error);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const { return server_->baseUrl(); }

private:
    ServerThread(std::unique_ptr<ReferenceServer> server, int port);

    std::unique_ptr<ReferenceServer> server_;
    int port_;
    std::thread thread_;
};

}  // namespace refserver
