/*
 * Passes addresses from a short-lived handler process to a running app over a Unix stream socket.
 * The sender writes the whole address, shuts its writing side to mark the end, and waits for one
 * answer byte. The listener's thread serves one connection at a time: it checks the sender's user,
 * reads to end of stream, checks the address, posts it to the main run loop, then answers. A pipe
 * wakes that thread so the destructor can stop and join it.
 */
#include "platform/host/AddressHandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"

namespace platform {
namespace {

// What a listener answers once it has taken an address.
constexpr char kTaken = '1';
// How long either side waits for the other before giving up, in milliseconds.
constexpr int kPatienceMilliseconds = 5000;

// sun_path must hold the path plus its terminating NUL, so a path of sizeof sun_path bytes or more
// is refused rather than cut. An empty path is refused too.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int connectedSocket(const std::string& path) {
    const auto address = socketAddress(path);
    if (!address) {
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket() leaves fd at -1, which is answered as is. A failed connect closes the
    // descriptor first.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Restarts poll after a signal, and each restart waits the full kPatienceMilliseconds again. A
// timeout or any other error answers false.
bool waitFor(int fd, short events) {
    pollfd watched{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, kPatienceMilliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(fd, POLLOUT)) {
            return false;
        }
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; the failed send then ends the
        // loop with false. Partial sends advance the offset and wait again.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool peerIsThisUser(int connection) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the credentials the connecting process had when it connected. Only a peer
    // with this process's real user id is accepted.
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::optional<std::string> handOverSocketPath(const std::string& name) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    // An unset or relative XDG_RUNTIME_DIR answers nothing, rather than a path that depends on the
    // working directory.
    if (folder == nullptr || folder[0] != '/') {
        return std::nullopt;
    }
    return std::string(folder) + "/" + name + ".socket";
}

bool isHandableAddress(const std::string& address) {
    if (address.empty() || address.size() > kLongestHandedAddress) {
        return false;
    }
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    const auto colon = address.find(':');
    // Needs a letter first and a colon after at least one character: "velorin:x" passes, while
    // ":x" and "1a:x" fail. The characters before the colon are not checked further, and bytes of
    // 0x80 and above are allowed.
    return colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(address[0])) != 0;
}

bool handAddressToRunningApp(const std::string& socketPath, const std::string& address) {
    if (!isHandableAddress(address)) {
        return false;
    }
    const int fd = connectedSocket(socketPath);
    if (fd < 0) {
        return false;
    }
    char answer = 0;
    // Shutting the writing side is what lets the listener's read loop see end of stream. Each
    // failing step short-circuits to false, and only the exact byte kTaken counts as taken.
    const bool taken = sendAll(fd, address) && ::shutdown(fd, SHUT_WR) == 0 && waitFor(fd, POLLIN) &&
                       ::recv(fd, &answer, 1, 0) == 1 && answer == kTaken;
    ::close(fd);
    return taken;
}

AddressListener::AddressListener(std::string socketPath, Receiver receive)
    : socketPath_(std::move(socketPath)), receive_(std::move(receive)) {
    const auto address = socketAddress(socketPath_);
    if (!address) {
        return;
    }
    // A socket file that still answers belongs to an app that runs: leave it to that app.
    if (const int running = connectedSocket(socketPath_); running >= 0) {
        ::close(running);
        systemLog("Another app already takes addresses at " + socketPath_);
        return;
    }
    ::unlink(socketPath_.c_str());
    // The unlink just before clears a stale socket file, because bind refuses a path that already
    // exists.
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Readable and writable by the user alone, whatever the folder allows.
    const mode_t previousMask = ::umask(0177);
    // umask is process-wide, so it is put back right after bind. Files other threads create in
    // between also get the narrow mask.
    const bool bound = socket_ >= 0 && ::bind(socket_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previousMask);
    // On failure the socket is closed and socket_ reset to -1, so listening() reads false and the
    // destructor returns at once.
    if (!bound || ::listen(socket_, 8) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        systemLog("Cannot take addresses at " + socketPath_ + ": " + std::strerror(errno));
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        return;
    }
    // Started last, once socket and pipe exist. The thread uses this object, which therefore must
    // stay in place; copying is deleted, and with it the implicit move.
    thread_ = std::thread([this] { serve(); });
}

AddressListener::~AddressListener() {
    if (socket_ < 0) {
        return;
    }
    // One byte on the pipe ends the thread's poll. join then waits for any connection being
    // served, which can take up to the patience time for each wait. The socket file is unlinked
    // afterwards.
    const char stop = 0;
    [[maybe_unused]] const auto written = ::write(wakePipe_[1], &stop, 1);
    thread_.join();
    ::close(socket_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    ::unlink(socketPath_.c_str());
}

void AddressListener::serve() {
    while (true) {
        // Waits without a timeout. The pipe is checked first, so a stop request wins even while a
        // connection is pending.
        pollfd watched[2] = {{socket_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        // A failed accept is ignored and the loop polls again.
        const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            serveOne(connection);
            ::close(connection);
        }
    }
}

void AddressListener::serveOne(int connection) {
    // The user check comes before anything is read, so another user's bytes are never buffered.
    if (!peerIsThisUser(connection)) {
        systemLog("Refused an address from another user");
        return;
    }
    std::string address;
    char buffer[4096];
    // Reading stops at end of stream, or once the text exceeds kLongestHandedAddress. An address
    // that long then fails isHandableAddress and is refused.
    while (address.size() <= kLongestHandedAddress) {
        if (!waitFor(connection, POLLIN)) {
            return;
        }
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return;
        }
        if (count == 0) {
            break;
        }
        address.append(buffer, static_cast<std::size_t>(count));
    }
    // An empty message is another app asking whether this one still runs.
    if (address.empty()) {
        return;
    }
    if (!isHandableAddress(address)) {
        systemLog("Refused an address handed over: " + address.substr(0, 256));
        return;
    }
    // The receiver and address are captured by copy, so the task outlives this connection. The
    // answer is sent once the task is posted, before receive has run on the main thread.
    RunLoop::main().post([receive = receive_, address] { receive(address); });
    // A failed answer is ignored; the address was already posted.
    [[maybe_unused]] const auto sent = ::send(connection, &kTaken, 1, MSG_NOSIGNAL);
}

}  // namespace platform
