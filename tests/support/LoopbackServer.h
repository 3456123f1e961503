#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace testsupport {

// A real HTTP server on 127.0.0.1 and a free port, running on its own thread for the life of the
// object. Register handlers on server() before calling start().
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }
    void start();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "") const;

private:
    // A client that pools connections keeps them open after its last request, and each holds a
    // worker until the keep-alive time-out; the server side of them is shut down instead, so that
    // stopping takes no time. Only the server's own connections match its port.
    void hangUpOpenConnections() const;

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testsupport
