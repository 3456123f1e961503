/*
 * Serves hand-written HTTP answers byte for byte from a small loopback server and checks that the
 * client finds the status and the whole body however the answer is framed. Each case gives the raw
 * answer, the status and the body. The test starts a recorded request at that server, runs the
 * main loop until a notice arrives, and expects one "finished" notice.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

namespace {

// Answers every connection with the same bytes, written as they are, after reading the request's
// head; then closes the connection. Lets a test speak HTTP the way another server might.
class CannedAnswerServer {
public:
    // The address is value-initialized, so its port is zero and the kernel picks a free loopback
    // port, which getsockname then reads back. If any step fails, the constructor throws and no
    // thread is started.
    explicit CannedAnswerServer(std::string answer) : answer_(std::move(answer)) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 8) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on a loopback port");
        }
        port_ = ntohs(address.sin_port);
        // Started last, once socket_ and port_ hold their final values, because serve() reads them
        // on another thread.
        thread_ = std::thread([this] { serve(); });
    }

    // Shutting the listening socket down makes the accept blocked in serve() fail, so join can
    // return. Closing only after the join keeps the descriptor valid while serve() may still use
    // it.
    ~CannedAnswerServer() {
        ::shutdown(socket_, SHUT_RDWR);
        thread_.join();
        ::close(socket_);
    }

    CannedAnswerServer(const CannedAnswerServer&) = delete;
    CannedAnswerServer& operator=(const CannedAnswerServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/answer"; }

private:
    void serve() {
        while (true) {
            const int connection = ::accept(socket_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            std::string head;
            char buffer[1024];
            // Reads only the request head and stops early if the peer closes or errors; any
            // request body is ignored.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
                if (count <= 0) {
                    break;
                }
                head.append(buffer, static_cast<std::size_t>(count));
            }
            // MSG_NOSIGNAL makes a send to a client that has already left fail instead of raising
            // SIGPIPE. The close right after is what ends bodies framed by the end of the
            // connection.
            [[maybe_unused]] const ssize_t sent = ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    std::string answer_;
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

struct FramingCase {
    const char* name;
    const char* answer;
    int status;
    const char* body;
};

class AnswerFraming : public nettest::NetTest, public testing::WithParamInterface<FramingCase> {};

TEST_P(AnswerFraming, GivesTheWholeBodyWithItsStatus) {
    const CannedAnswerServer server(GetParam().answer);
    const auto request = platform::HttpRequest::requestWithURL(server.url());
    const auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseStatusCode(), GetParam().status);
    EXPECT_EQ(request->responseString(), GetParam().body);
}

// The chunked case has a size-5 chunk with an extension, then size B, which is hexadecimal 11 and
// matches its eleven bytes, then the zero chunk and a trailer, so the body is the 16 bytes of both
// chunks. In the Continue case the interim 100 answer must be skipped for the 200 that follows it.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerFraming,
    testing::Values(
        FramingCase{"Chunked",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "5;note=x\r\nB004N\r\nB\r\nJ001P003xyz\r\n0\r\nX-Trailer: t\r\n\r\n",
                    200, "B004NJ001P003xyz"},
        FramingCase{"EndedByTheClose", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabcdefghij0123456", 200,
                    "abcdefghij0123456"},
        FramingCase{"HttpOneZeroWithoutLength", "HTTP/1.0 200 OK\r\n\r\nfalse", 200, "false"},
        FramingCase{"HeaderNamesInAnyCase", "HTTP/1.1 200 OK\r\ncONTENT-lENGTH: 4\r\nconnection: CLOSE\r\n\r\nname", 200,
                    "name"},
        FramingCase{"ContinueBeforeTheAnswer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                    200, "ok"},
        FramingCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        FramingCase{"EmptyBody", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200, ""},
        FramingCase{"ReasonPhraseMissing", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\n/", 200, "/"},
        FramingCase{"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nid", 200, "id"},
        FramingCase{"CompressedWithoutBeingAsked",
                    "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nraw", 200, "raw"}),
    [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

}  // namespace
