/*
 * Holds the helpers the network tests share. They run the main run loop until a request's notices
 * arrive, drive a request through to its end, hold server handlers behind a gate, and provide two
 * raw-socket servers on 127.0.0.1. Waits on the main loop stop at a ten-second limit, so a stuck
 * test fails instead of hanging. Each server binds port 0, reads back the port the kernel picked
 * and runs an accept loop on its own thread. Its destructor shuts the listening socket down, which
 * makes accept fail and the thread return, then joins the thread and closes the socket.
 */
#include "NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/net/DownloadFile.h"

namespace nettest {

namespace {

// This is the one bound for every main-loop wait in this file. Past it, the waiting helpers return
// false.
constexpr double waitLimitSeconds = 10.0;

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 makes the kernel choose a free port at bind time, and boundPort reads the chosen port
    // back.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot read a socket's port");
    }
    return ntohs(address.sin_port);
}

int listeningSocket() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress(0);
    if (socket < 0 || bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket, 16) != 0) {
        throw std::runtime_error("cannot listen on a loopback port");
    }
    return socket;
}

}  // namespace

std::shared_ptr<NoticeRecorder> startRecorded(const std::shared_ptr<platform::HttpRequest>& request) {
    auto recorder = std::make_shared<NoticeRecorder>();
    // The recorder becomes the delegate before the request starts, so no notice can arrive before
    // it is in place.
    request->setDelegate(recorder);
    request->startAsynchronous();
    return recorder;
}

bool runUntilNoticed(const NoticeRecorder& recorder, std::size_t count) {
    // The test uses >= so that notices beyond count still end the wait. The result is runUntil's,
    // which is false when the ten seconds run out first.
    return platform::RunLoop::main().runUntil([&] { return recorder.count() >= count; }, waitLimitSeconds);
}

bool serveNetworkUntilANoticeWaits() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitLimitSeconds);
    // Each call serves network sources for at most 10 ms and returns true once a task is waiting.
    // The deadline is therefore checked about every 10 ms.
    while (!platform::RunLoop::main().serveSources(0.01)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

void runOneRequestThrough(const std::string& url) {
    auto request = platform::HttpRequest::requestWithURL(url);
    bool ended = false;
    request->setCompletionBlock([&](platform::HttpRequest&) { ended = true; });
    // Both blocks set the flag, so the helper ends whether the request succeeds or fails.
    request->setFailedBlock([&](platform::HttpRequest&) { ended = true; });
    request->startAsynchronous();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return ended; }, waitLimitSeconds));
    // Once the request has ended, the remaining main-loop tasks are run, then the download disk
    // queue is waited on. This order matters because main-loop tasks may queue more file work.
    platform::RunLoop::main().runUntilIdle();
    platform::downloadDiskQueue().waitUntilIdle();
}

void Gate::open() {
    {
        std::lock_guard lock(mutex_);
        // isOpen_ is set under the lock so a waiter checking the predicate cannot miss it. The
        // notify comes after the lock is released.
        isOpen_ = true;
    }
    opened_.notify_all();
}

void Gate::wait() {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups. The five-second bound means a test that never
    // calls open() only slows down.
    opened_.wait_for(lock, std::chrono::seconds(5), [this] { return isOpen_; });
}

HangUpServer::HangUpServer() : socket_(listeningSocket()), port_(boundPort(socket_)) {
    thread_ = std::thread([this] {
        while (true) {
            // accept fails once the destructor has shut the socket down, and that is what ends
            // this thread.
            const int connection = accept(socket_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            char request[1024];
            // One read takes in part of the request before the connection is closed without an
            // answer. What was read is discarded.
            [[maybe_unused]] const auto ignored = recv(connection, request, sizeof request, 0);
            close(connection);
        }
    });
}

HangUpServer::~HangUpServer() {
    shutdown(socket_, SHUT_RDWR);
    thread_.join();
    close(socket_);
}

std::string HangUpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

SlowReaderServer::SlowReaderServer(std::size_t bytesPerRead, std::chrono::milliseconds pause)
    : bytesPerRead_(bytesPerRead), pause_(pause) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before listening, so accepted connections keep it and the kernel cannot take the whole
    // upload into its own buffers at once.
    const int receiveBuffer = 8192;
    // The setsockopt result is not checked, so the kernel may round or enlarge this buffer size.
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = loopbackAddress(0);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 16) != 0) {
        throw std::runtime_error("cannot listen on a loopback port");
    }
    port_ = boundPort(socket_);
    thread_ = std::thread([this] {
        while (true) {
            const int connection = accept(socket_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            serve(connection);
            close(connection);
        }
    });
}

// Reads in chunks of bytesPerRead_ until the blank line that ends the headers, then takes
// Content-Length, or 0 if the header is absent. Body bytes that came in with the headers count as
// already read. For example, with 100 bytes received and the blank line at offset 60, read starts
// at 100 - 64 = 36.
void SlowReaderServer::serve(int connection) {
    std::string received;
    std::vector<char> buffer(bytesPerRead_);
    std::size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos) {
        const auto count = recv(connection, buffer.data(), buffer.size(), 0);
        if (count <= 0) {
            return;
        }
        received.append(buffer.data(), static_cast<std::size_t>(count));
        headerEnd = received.find("\r\n\r\n");
    }
    const std::string lengthName = "Content-Length: ";
    const auto lengthAt = received.find(lengthName);
    const std::size_t length =
        lengthAt == std::string::npos ? 0 : std::stoul(received.substr(lengthAt + lengthName.size()));
    std::size_t read = received.size() - (headerEnd + 4);
    // Each further read waits pause_ first and never asks past the body's end. With 1024 bytes per
    // read and a 50 ms pause, the body drains at about 20 KB a second.
    while (read < length) {
        std::this_thread::sleep_for(pause_);
        const auto count = recv(connection, buffer.data(), std::min(buffer.size(), length - read), 0);
        if (count <= 0) {
            return;
        }
        read += static_cast<std::size_t>(count);
        // Updated after every read, so a test can watch the upload's progress while it is still
        // going.
        bodyBytesRead_ = read;
    }
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // MSG_NOSIGNAL stops a client that has already hung up from raising SIGPIPE in the test
    // process.
    [[maybe_unused]] const auto sent = send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

SlowReaderServer::~SlowReaderServer() {
    shutdown(socket_, SHUT_RDWR);
    thread_.join();
    close(socket_);
}

std::string SlowReaderServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int unusedPort() {
    // Binds a free port, then closes the socket, so the returned port has nothing listening on it.
    const int socket = listeningSocket();
    const int port = boundPort(socket);
    close(socket);
    return port;
}

}  // namespace nettest
