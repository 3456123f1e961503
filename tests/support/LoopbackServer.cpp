#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr std::size_t workerThreads = 64;

}  // namespace

LoopbackServer::LoopbackServer() {
    // Without it every keep-alive request stalls on delayed acknowledgements.
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(1000);
    // A client keeping connections open holds one worker each; the library's default of a few
    // workers would leave concurrent clients waiting for a free one.
    server_.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    hangUpOpenConnections();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LoopbackServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoopbackServer::hangUpOpenConnections() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int descriptor = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), descriptor).ec != std::errc()) {
            continue;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port_) {
            continue;
        }
        sockaddr_in peer{};
        length = sizeof peer;
        if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
            // The worker serving it sees the connection end and goes back to its pool.
            shutdown(descriptor, SHUT_RDWR);
        }
    }
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testsupport
