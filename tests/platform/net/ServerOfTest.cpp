/*
 * Table-driven tests of serverOf, which turns a URL into either a scheme-host-port string or an
 * HttpError. Accepted addresses must come back lower-cased, with the scheme's default port filled
 * in when none is given. Refused addresses must yield a BadAddress error whose description
 * contains the input. Each case's name becomes the generated test's name through the lambda passed
 * to INSTANTIATE_TEST_SUITE_P.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/net/ServerOf.h"

using platform::HttpError;
using platform::serverOf;

namespace {

struct ServerCase {
    const char* name;
    const char* url;
    const char* server;
};

class ServerOfAddress : public testing::TestWithParam<ServerCase> {};

TEST_P(ServerOfAddress, IsTheLowerCaseSchemeHostAndPortWithTheDefaultPortFilledIn) {
    const auto server = serverOf(GetParam().url);

    // The streamed message is only built when the assertion fails, which is exactly when the
    // HttpError alternative is held.
    ASSERT_TRUE(std::holds_alternative<std::string>(server)) << std::get<HttpError>(server).description;
    EXPECT_EQ(std::get<std::string>(server), GetParam().server);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerOfAddress,
    testing::Values(ServerCase{"PortAndPath", "http://127.0.0.1:8080/a/b", "http://127.0.0.1:8080"},
                    ServerCase{"UpperCase", "HTTPS://Example.COM/Path?Q#F", "https://example.com:443"},
                    ServerCase{"NoPath", "http://example.com", "http://example.com:80"},
                    ServerCase{"QueryRightAfterHost", "http://example.com?x=1", "http://example.com:80"},
                    ServerCase{"FragmentRightAfterHost", "https://example.com#top", "https://example.com:443"},
                    ServerCase{"EmptyPort", "http://example.com:/", "http://example.com:80"},
                    ServerCase{"UserAndPassword", "http://user:pw@example.com:81/", "http://example.com:81"},
                    ServerCase{"IPv6", "http://[::1]:9000/x", "http://[::1]:9000"},
                    ServerCase{"IPv6DefaultPort", "https://[FE80::1]/", "https://[fe80::1]:443"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* url;
};

class RefusedAddress : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAddress, IsABadAddressThatNamesTheAddress) {
    const auto server = serverOf(GetParam().url);

    // As above, the message is only evaluated on failure, when the string alternative is the one
    // held.
    ASSERT_TRUE(std::holds_alternative<HttpError>(server)) << std::get<std::string>(server);
    EXPECT_EQ(std::get<HttpError>(server).code, HttpError::BadAddress);
    // The description must quote the input, so an empty input matches trivially.
    EXPECT_NE(std::get<HttpError>(server).description.find(GetParam().url), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddress,
                         testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"Words", "not a url"},
                                         RefusedCase{"NoScheme", "example.com/path"},
                                         RefusedCase{"EmptyScheme", "://example.com/"},
                                         RefusedCase{"OtherScheme", "ftp://example.com/"},
                                         RefusedCase{"NoHost", "http://"}, RefusedCase{"OnlyUser", "http://user@/"},
                                         RefusedCase{"PortTooLarge", "http://example.com:65536/"},
                                         RefusedCase{"PortNotANumber", "http://example.com:8o/"},
                                         RefusedCase{"UnclosedIPv6", "http://[::1/"},
                                         RefusedCase{"TextAfterIPv6", "http://[::1]x/"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
