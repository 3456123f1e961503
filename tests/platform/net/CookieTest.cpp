/*
 * Checks that a cookie set by one answer goes with the next request only when both the request
 * that received it and the request that sends it use the process-wide cookie store. /set sets a
 * cookie named by its query, and /echo answers with the Cookie header it received.
 */
#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::HttpRequest;

namespace {

struct CookieCase {
    const char* name;
    bool storeWithCookies;
    bool sendWithCookies;
    bool expectSent;
};

class CookiePersistence : public nettest::NetTest, public testing::WithParamInterface<CookieCase> {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Get("/set", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("Set-Cookie", request.get_param_value("name") + "=yes; Path=/");
            response.set_content("set", "text/plain");
        });
        server_.server().Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        });
        server_.start();
    }

    // Runs one request to its notice with the store on or off, then returns it so the caller can
    // read its body.
    std::shared_ptr<HttpRequest> run(const std::string& path, bool useCookies) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        request->setUseCookiePersistence(useCookies);
        auto notices = nettest::startRecorded(request);
        EXPECT_TRUE(nettest::runUntilNoticed(*notices));
        EXPECT_EQ(request->responseStatusCode(), 200);
        return request;
    }

    testsupport::LoopbackServer server_;
};

TEST_P(CookiePersistence, CookieFromOneAnswerGoesWithTheNextRequestOnlyWhenBothUseTheStore) {
    // The store belongs to the whole process: each case sets a cookie of its own.
    const std::string cookie = std::string("cookie_") + GetParam().name;
    // The cookie is named cookie_ followed by the case name, for example cookie_bothOn.
    run("/set?name=" + cookie, GetParam().storeWithCookies);

    const std::string sent = run("/echo", GetParam().sendWithCookies)->responseString();

    // On failure, the Cookie header that was actually sent is printed.
    EXPECT_EQ(sent.find(cookie + "=yes") != std::string::npos, GetParam().expectSent) << sent;
}

INSTANTIATE_TEST_SUITE_P(Stores, CookiePersistence,
                         testing::Values(CookieCase{"bothOn", true, true, true},
                                         CookieCase{"storedWithoutStore", false, true, false},
                                         CookieCase{"sentWithoutStore", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
