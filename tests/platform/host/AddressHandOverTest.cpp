/*
 * Tests handing addresses from a second launch of the app to the running one over a Unix socket.
 * AddressListener binds the socket and delivers each address it receives to its callback on the
 * main run loop, so tests turn that loop with runUntilReceived. handAddressToRunningApp connects
 * and sends, and answers false when nothing is listening. The run loop is reset before and after
 * each test so that queued work does not carry over between them.
 */
#include "platform/host/AddressHandOver.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/RunLoop.h"
#include "support/TempDir.h"

namespace platform {
namespace {

class AddressHandOverTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    bool runUntilReceived(std::size_t count) {
        // Turns the main loop until count addresses have arrived or the limit passed as 10 runs
        // out.
        return RunLoop::main().runUntil([&] { return received.size() >= count; }, 10);
    }

    testsupport::TempDir folder;
    const std::string socketPath = folder.file("velorin.socket");
    std::vector<std::string> received;
};

TEST_F(AddressHandOverTest, TheRunningAppTakesTheAddressOnItsMainLoop) {
    AddressListener listener(socketPath, [this](const std::string& address) { received.push_back(address); });
    ASSERT_TRUE(listener.listening());

    // Both sends return before the loop turns, so delivery happens only inside runUntilReceived,
    // in the order they were sent.
    EXPECT_TRUE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://sendresp?errCode=0"));
    EXPECT_TRUE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://sendresp?errCode=-2"));

    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(received, (std::vector<std::string>{"wx5e1f7c3a9b2d4086://sendresp?errCode=0",
                                                  "wx5e1f7c3a9b2d4086://sendresp?errCode=-2"}));
}

// The socket is created with mode 0600 and is removed when the listener is destroyed at the end of
// the block.
TEST_F(AddressHandOverTest, TheSocketIsTheUsersAloneAndGoesWithTheListener) {
    {
        AddressListener listener(socketPath, [](const std::string&) {});
        struct stat status {};
        ASSERT_EQ(::stat(socketPath.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_NE(::access(socketPath.c_str(), F_OK), 0);
}

// A socket file with nothing listening behind it is refused. A new listener still takes over that
// path instead of failing on the existing file.
TEST_F(AddressHandOverTest, WithNoAppRunningTheAddressIsNotTakenEvenWhereAStaleSocketLies) {
    EXPECT_FALSE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://sendresp?errCode=0"));

    // A socket file left by an app that ended without removing it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file, and closing without ever listening leaves it behind with
    // nobody to accept connections.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    EXPECT_FALSE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://sendresp?errCode=0"));

    AddressListener listener(socketPath, [this](const std::string& url) { received.push_back(url); });
    EXPECT_TRUE(listener.listening());
    EXPECT_TRUE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://sendresp?errCode=0"));
}

// The second listener finds the first one already listening and does not take over the socket, so
// only the first one receives.
TEST_F(AddressHandOverTest, ASecondAppLeavesTheFirstOneItsAddresses) {
    AddressListener first(socketPath, [this](const std::string& url) { received.push_back("first " + url); });
    AddressListener second(socketPath, [this](const std::string& url) { received.push_back("second " + url); });

    EXPECT_FALSE(second.listening());
    EXPECT_TRUE(handAddressToRunningApp(socketPath, "wx5e1f7c3a9b2d4086://x"));
    ASSERT_TRUE(runUntilReceived(1));
    EXPECT_EQ(received, std::vector<std::string>{"first wx5e1f7c3a9b2d4086://x"});
}

struct AddressCase {
    const char* name;
    std::string address;
    bool handable;
};

class HandableAddress : public ::testing::TestWithParam<AddressCase> {};

// An address needs a scheme before "://" and no control characters such as a newline or escape,
// within kLongestHandedAddress characters. "--help" is refused because it has no scheme.
TEST_P(HandableAddress, NeedsASchemeAndNoControlCharacterWithinTheLimit) {
    EXPECT_EQ(isHandableAddress(GetParam().address), GetParam().handable);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HandableAddress,
    ::testing::Values(AddressCase{"WeChatResponse", "wx5e1f7c3a9b2d4086://sendresp?errCode=0", true},
                      AddressCase{"NoScheme", "sendresp?errCode=0", false},
                      AddressCase{"Option", "--help", false},
                      AddressCase{"LineBreak", "wx5e1f7c3a9b2d4086://a\nforged", false},
                      AddressCase{"Escape", "wx5e1f7c3a9b2d4086://\x1b[31m", false},
                      AddressCase{"AtTheLimit", "wx://" + std::string(kLongestHandedAddress - 5, 'a'), true},
                      AddressCase{"OverTheLimit", "wx://" + std::string(kLongestHandedAddress - 4, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
