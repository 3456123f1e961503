/*
 * Builds a reference server, binds it to a free port and runs it on a thread of its own until the
 * destructor stops it and joins that thread.
 */
#include "server/ServerThread.h"

namespace refserver {

std::unique_ptr<ServerThread> ServerThread::start(const ServerOptions& options, std::string& error) {
    std::unique_ptr<ReferenceServer> server = ReferenceServer::create(options, error);
    if (!server) {
        return nullptr;
    }
    // A returned port of 0 is taken as a failed bind.
    const int port = server->bind(0);
    if (port == 0) {
        error = "cannot bind a port of 127.0.0.1";
        return nullptr;
    }
    return std::unique_ptr<ServerThread>(new ServerThread(std::move(server), port));
}

// The thread starts only after server_ owns the server, since server_ is declared first. It holds
// a raw pointer, which stays valid until the destructor's join.
ServerThread::ServerThread(std::unique_ptr<ReferenceServer> server, int port)
    : server_(std::move(server)), port_(port), thread_([server = server_.get()] { server->run(); }) {}

ServerThread::~ServerThread() {
    // Stop comes before join so that run can return and the join can finish.
    server_->stop();
    thread_.join();
}

}  // namespace refserver
