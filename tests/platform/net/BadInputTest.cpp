/*
 * Feeds requests bad addresses, unreachable servers and redirects that lead nowhere, and checks
 * that each fails with its own error code in exactly one notice on the main loop, never during the
 * start call. A loopback server provides the redirect routes, and a server that hangs up provides
 * a connection closed without an answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::HttpError;
using platform::HttpRequest;

namespace {

// Lets each case's URL builder reach the fixture's servers, which exist only once the test is
// running.
struct Servers {
    testsupport::LoopbackServer& http;
    nettest::HangUpServer& hangUp;
};

struct BadInputCase {
    const char* name;
    std::function<std::string(Servers&)> url;
    int code;
};

class BadInput : public nettest::NetTest, public testing::WithParamInterface<BadInputCase> {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        // /chain/N redirects to /chain/N-1 until 0 answers, so /chain/N takes exactly N redirects.
        server_.server().Get(R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const int step = std::stoi(request.matches[1]);
            if (step == 0) {
                response.set_content("end of the chain", "text/plain");
            } else {
                response.set_redirect("/chain/" + std::to_string(step - 1));
            }
        });
        server_.server().Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/file");
        });
        server_.start();
    }

    testsupport::LoopbackServer server_;
    nettest::HangUpServer hangUp_;
};

TEST_P(BadInput, FailsWithItsCodeInOneNoticeOnTheMainLoop) {
    Servers servers{server_, hangUp_};
    auto request = HttpRequest::requestWithURL(GetParam().url(servers));
    request->setTimeOutSeconds(5);
    auto notices = nettest::startRecorded(request);
    // No notice may arrive inside startAsynchronous, even when the address cannot be used.
    EXPECT_EQ(notices->count(), 0u);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // Running one more request to completion gives any stray second notice time to arrive before
    // the notices are checked.
    nettest::runOneRequestThrough(server_.url("/chain/0"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{GetParam().code});
    EXPECT_FALSE(request->error()->description.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInput,
    testing::Values(
        BadInputCase{"NotAUrl", [](Servers&) { return "not a url"; }, HttpError::BadAddress},
        BadInputCase{"Empty", [](Servers&) { return ""; }, HttpError::BadAddress},
        BadInputCase{"Ftp", [](Servers&) { return "ftp://x"; }, HttpError::BadAddress},
        BadInputCase{"NoHost", [](Servers&) { return "http://"; }, HttpError::BadAddress},
        BadInputCase{"NoScheme", [](Servers& s) { return s.http.url("/chain/0").substr(7); }, HttpError::BadAddress},
        BadInputCase{"SpaceInPath", [](Servers& s) { return s.http.url("/chain/0 x"); }, HttpError::BadAddress},
        BadInputCase{"RedirectToFtp", [](Servers& s) { return s.http.url("/to-ftp"); }, HttpError::BadAddress},
        BadInputCase{"Refused",
                     [](Servers&) { return "http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/"; },
                     HttpError::ConnectionFailure},
        BadInputCase{"ClosedWithoutAnswer", [](Servers& s) { return s.hangUp.url(); }, HttpError::ConnectionFailure},
        BadInputCase{"UnknownHost", [](Servers&) { return "http://no-such-host.invalid/"; },
                     HttpError::ConnectionFailure},
        BadInputCase{"RedirectLoop", [](Servers& s) { return s.http.url("/loop"); }, HttpError::TooManyRedirects},
        BadInputCase{"ElevenRedirects", [](Servers& s) { return s.http.url("/chain/11"); },
                     HttpError::TooManyRedirects}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the redirect limit: ten redirects, from /chain/10, still succeed.
TEST_F(BadInput, TenRedirectsAreFollowed) {
    auto request = HttpRequest::requestWithURL(server_.url("/chain/10"));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseString(), "end of the chain");
}

}  // namespace
