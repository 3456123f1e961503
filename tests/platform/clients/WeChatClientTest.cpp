#include "platform/clients/WeChatClient.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/storage/FileSystem.h"
#include "platform/values/Json.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

constexpr const char* kAppId = "wx5e1f7c3a9b2d4086";

// Keeps every response passed to onResp, in order, so a test can compare the whole list.
class RecordingReceiver : public WeChatResponseReceiver {
public:
    void onResp(const WeChatResponse& response) override { responses.push_back(response); }
    std::vector<WeChatResponse> responses;
};

// Turns each %XY into the byte with hex value XY; for example, "a%20b" gives "a b". A '%' that has
// fewer than two characters after it is copied unchanged.
std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

// Gives "<missing>" for an unreadable file, so comparisons fail with a readable value instead of
// throwing.
std::string textOf(const std::string& path) {
    const auto bytes = readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// cv::Mat takes rows before columns, which is why height comes before width.
UIImagePtr solidImage(int width, int height, cv::Vec4b colour) {
    return UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], colour[3])));
}

// response is empty when the address must be refused.
struct ResponseCase {
    const char* address;
    std::optional<WeChatResponse> response;
};

class WeChatResponseAddress : public testing::TestWithParam<ResponseCase> {};

// Each address goes to a freshly registered client. A handled address yields exactly one response;
// a refused one returns false and yields none.
TEST_P(WeChatResponseAddress, OfThisAppReachesTheReceiverAndAnythingElseIsAnsweredNo) {
    WeChatClient client;
    ASSERT_TRUE(client.registerApp(kAppId));
    RecordingReceiver receiver;

    const bool handled = client.handleOpenURL(GetParam().address, receiver);

    EXPECT_EQ(handled, GetParam().response.has_value());
    const std::vector<WeChatResponse> expected =
        GetParam().response ? std::vector<WeChatResponse>{*GetParam().response} : std::vector<WeChatResponse>{};
    EXPECT_EQ(receiver.responses, expected);
}

constexpr auto kShare = WeChatResponseKind::SendMessage;

// The scheme must equal the app id, ignoring case, and errCode must be a whole integer that fits.
// An oauth host gives Authorization, while the other hosts shown give SendMessage. Refused cases:
// an extra digit in the scheme, another scheme, no errCode, an empty or trailing-junk value, an
// overflowing number, and a key that only ends in errCode.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WeChatResponseAddress,
    testing::Values(
        ResponseCase{"wx5e1f7c3a9b2d4086://platformId=wechat&errCode=0", WeChatResponse{kShare, 0}},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?errCode=-2&errStr=cancelled", WeChatResponse{kShare, -2}},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp/errCode=-4", WeChatResponse{kShare, -4}},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?type=0&errCode=3", WeChatResponse{kShare, 3}},
        ResponseCase{"WX5E1F7C3A9B2D4086://sendresp?errCode=0", WeChatResponse{kShare, 0}},
        ResponseCase{"wx5e1f7c3a9b2d4086://oauth?code=abc&errCode=0",
                     WeChatResponse{WeChatResponseKind::Authorization, 0}},
        ResponseCase{"wx0000000000000000://sendresp?errCode=0", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d40861://sendresp?errCode=0", std::nullopt},
        ResponseCase{"weixin://sendresp?errCode=0", std::nullopt},
        ResponseCase{"https://example.com/wx5e1f7c3a9b2d4086?errCode=0", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d4086://platformId=wechat", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?errCode=", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?errCode=1x", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?errCode=99999999999", std::nullopt},
        ResponseCase{"wx5e1f7c3a9b2d4086://sendresp?myerrCode=0", std::nullopt},
        ResponseCase{"", std::nullopt}));

// Nothing is handled before registerApp succeeds. An empty app id is refused, so the address with
// no scheme stays refused too.
TEST(WeChatClient, AnswersEveryAddressNoBeforeTheAppIsRegistered) {
    WeChatClient client;
    RecordingReceiver receiver;

    EXPECT_FALSE(client.handleOpenURL("wx5e1f7c3a9b2d4086://sendresp?errCode=0", receiver));
    EXPECT_FALSE(client.registerApp(""));
    EXPECT_FALSE(client.handleOpenURL("://sendresp?errCode=0", receiver));
    EXPECT_TRUE(receiver.responses.empty());
}

TEST(WeChatClient, IsInstalledWhenADesktopHandlerServesWeixinAddresses) {
    WeChatClient client;
    std::vector<std::string> asked;
    std::string handler = "wechat.desktop";
    // The lookup is asked about "weixin" on each call, with no caching, and an empty handler name
    // means not installed.
    client.setSchemeHandlerLookup([&](const std::string& scheme) {
        asked.push_back(scheme);
        return handler;
    });

    EXPECT_TRUE(client.isWXAppInstalled());
    handler = "";
    EXPECT_FALSE(client.isWXAppInstalled());
    EXPECT_EQ(asked, (std::vector<std::string>{"weixin", "weixin"}));
}

// A share in the client's own outbox, with the addresses it opens recorded.
class WeChatShare : public testing::Test {
protected:
    void SetUp() override {
        client.setOutboxFolder(dir.file("Outbox"));
        // Every opened address is recorded and answered with openerAnswer, which a test may set to
        // false to make the hand-over fail.
        client.setAddressOpener([this](const std::string& address) {
            opened.push_back(address);
            return openerAnswer;
        });
        ASSERT_TRUE(client.registerApp(kAppId));
    }

    // The package folder named by the one address opened so far.
    std::string openedPackage() const {
        EXPECT_EQ(opened.size(), 1u);
        const std::string prefix = std::string("weixin://sendreq?appid=") + kAppId + "&package=";
        // A missing or differently prefixed address yields a marker that fails the comparisons,
        // rather than crashing on substr.
        if (opened.empty() || opened.front().rfind(prefix, 0) != 0) {
            return "<no package>";
        }
        return percentDecoded(opened.front().substr(prefix.size()));
    }

    // Parses the package's request.json. A missing or invalid file compares as the string
    // "<unreadable>".
    Value requestIn(const std::string& package) const {
        return parseJson(textOf(package + "/request.json")).value_or(Value("<unreadable>"));
    }

    testsupport::TempDir dir;
    WeChatClient client;
    std::vector<std::string> opened;
    bool openerAnswer = true;
};

// The image keeps its JPEG bytes unchanged, and the thumbnail goes through PNG without loss, so
// the pixel difference must be exactly zero. Timeline is written as scene 1.
TEST_F(WeChatShare, ImageRequestBecomesAPackageHandedToTheWeixinHandler) {
    const Bytes jpeg = *UIImageJPEGRepresentation(*solidImage(40, 30, {200, 10, 10, 255}), 1.0);
    WeChatSendRequest request;
    request.scene = WeChatScene::Timeline;
    request.message.thumbImage = solidImage(4, 3, {0, 128, 255, 255});
    request.message.mediaObject = WeChatImageObject{jpeg};

    ASSERT_TRUE(client.sendReq(request));

    const std::string package = openedPackage();
    // The package sits directly inside the outbox.
    EXPECT_EQ(std::filesystem::path(package).parent_path(), std::filesystem::path(dir.file("Outbox")));
    EXPECT_EQ(requestIn(package), Value(Map{{"appId", kAppId},
                                            {"scene", 1},
                                            {"kind", "image"},
                                            {"callback", std::string(kAppId) + "://"},
                                            {"title", ""},
                                            {"description", ""},
                                            {"thumb", "thumb.png"},
                                            {"image", "image.jpg"}}));
    EXPECT_EQ(readFile(package + "/image.jpg"), jpeg);
    const UIImagePtr thumb = UIImage::imageWithContentsOfFile(package + "/thumb.png");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(cv::norm(thumb->pixels(), request.message.thumbImage->pixels(), cv::NORM_INF), 0.0);
}

// Session is written as scene 0. The non-ASCII description and the address with & in its query
// must reach the JSON unchanged.
TEST_F(WeChatShare, LinkCardRequestCarriesTitleDescriptionAndAddress) {
    WeChatSendRequest request;
    request.scene = WeChatScene::Session;
    request.message.title = "Velorin-App";
    request.message.description = "你也来试试吧！";
    request.message.thumbImage = solidImage(3, 3, {9, 9, 9, 255});
    request.message.mediaObject = WeChatWebpageObject{"https://apps.example.com/app/id1?a=1&b=2"};

    ASSERT_TRUE(client.sendReq(request));

    EXPECT_EQ(requestIn(openedPackage()), Value(Map{{"appId", kAppId},
                                                    {"scene", 0},
                                                    {"kind", "webpage"},
                                                    {"callback", std::string(kAppId) + "://"},
                                                    {"title", "Velorin-App"},
                                                    {"description", "你也来试试吧！"},
                                                    {"thumb", "thumb.png"},
                                                    {"webpageUrl", "https://apps.example.com/app/id1?a=1&b=2"}}));
}

// A text request with no scene set writes scene 0 and carries no title, description or thumb keys.
TEST_F(WeChatShare, TextRequestCarriesTheText) {
    WeChatSendRequest request;
    request.bText = true;
    request.text = "眉形 & more";

    ASSERT_TRUE(client.sendReq(request));

    EXPECT_EQ(requestIn(openedPackage()), Value(Map{{"appId", kAppId},
                                                    {"scene", 0},
                                                    {"kind", "text"},
                                                    {"callback", std::string(kAppId) + "://"},
                                                    {"text", "眉形 & more"}}));
}

// Two sends give two different addresses and two folders in the outbox.
TEST_F(WeChatShare, EachRequestGetsAPackageOfItsOwn) {
    WeChatSendRequest request;
    request.bText = true;
    request.text = "one";
    ASSERT_TRUE(client.sendReq(request));
    request.text = "two";
    ASSERT_TRUE(client.sendReq(request));

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_EQ(listDirectory(dir.file("Outbox"))->size(), 2u);
}

// When the opener answers false, the package is removed again and the outbox is left empty,
// although the opener was still called once.
TEST_F(WeChatShare, RequestThatCannotBeHandedOnIsAnsweredNoAndLeavesNoPackage) {
    openerAnswer = false;
    WeChatSendRequest request;
    request.bText = true;
    request.text = "hello";

    EXPECT_FALSE(client.sendReq(request));

    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(listDirectory(dir.file("Outbox")), std::vector<std::string>{});
}

// Two requests are refused before anything is written or opened: one with neither bText nor a
// media object, and one whose image bytes decode as no known format. The outbox may not even
// exist, hence value_or.
TEST_F(WeChatShare, RequestWithNothingToSendIsAnsweredNoAndOpensNothing) {
    WeChatSendRequest withoutMessage;
    WeChatSendRequest imageOfNoFormat;
    imageOfNoFormat.message.mediaObject = WeChatImageObject{Bytes{1, 2, 3, 4}};

    EXPECT_FALSE(client.sendReq(withoutMessage));
    EXPECT_FALSE(client.sendReq(imageOfNoFormat));

    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(listDirectory(dir.file("Outbox")).value_or(std::vector<std::string>{}), std::vector<std::string>{});
}

// Without registerApp, no address is opened, even though the request is complete.
TEST(WeChatClient, SendsNothingBeforeTheAppIsRegistered) {
    testsupport::TempDir dir;
    WeChatClient client;
    client.setOutboxFolder(dir.file("Outbox"));
    bool opened = false;
    // The assignment yields true, so the opener records the call and reports success in one
    // expression.
    client.setAddressOpener([&](const std::string&) { return opened = true; });
    WeChatSendRequest request;
    request.bText = true;
    request.text = "hello";

    EXPECT_FALSE(client.sendReq(request));
    EXPECT_FALSE(opened);
}

// Stand-ins for the desktop's xdg-mime and xdg-open, first on PATH, that record their arguments.
class DesktopPrograms : public testing::Test {
protected:
    void SetUp() override {
        // PATH is saved here and restored in TearDown. bin goes first, with /usr/bin and /bin
        // after it, so the scripts can still find dirname and mv.
        earlierPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        ASSERT_TRUE(createDirectories(bin));
    }
    void TearDown() override { ::setenv("PATH", earlierPath.c_str(), 1); }

    // Writes the script under a shell shebang and makes it executable. The temporary ofstream is
    // closed at the end of its statement, before chmod runs.
    void install(const std::string& name, const std::string& script) {
        const std::string path = bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script;
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }

    // The arguments a stand-in recorded, one a line; waits for a stand-in started in the background.
    std::string recorded(const std::string& name) const {
        const std::string path = bin + "/" + name + ".args";
        // Polls every 5 ms for up to 10 s, then reads whatever is there, or "<missing>".
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fileExists(path) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return textOf(path);
    }

    // Builds a script line that writes each argument on its own line to <name>.args beside the
    // script. It writes a .tmp file first and then renames it, so recorded never sees a
    // half-written file.
    static std::string recordingScript(const std::string& name) {
        const std::string file = "\"$(dirname \"$0\")/" + name + ".args\"";
        return "printf '%s\\n' \"$@\" > " + file + ".tmp && mv " + file + ".tmp " + file + "\n";
    }

    testsupport::TempDir dir;
    const std::string bin = dir.file("bin");
    std::string earlierPath;
};

TEST_F(DesktopPrograms, InstalledAsksXdgMimeForTheWeixinSchemeHandler) {
    install("xdg-mime", recordingScript("xdg-mime") + "echo wechat.desktop\n");

    EXPECT_TRUE(WeChatClient().isWXAppInstalled());
    // xdg-mime must receive query, default and x-scheme-handler/weixin as three separate
    // arguments.
    EXPECT_EQ(recorded("xdg-mime"), "query\ndefault\nx-scheme-handler/weixin\n");
}

// Three ways to be not installed: xdg-mime missing from PATH, xdg-mime printing nothing, and
// xdg-mime printing a handler but exiting non-zero.
TEST_F(DesktopPrograms, NotInstalledWithoutAHandlerOrWithoutXdgMime) {
    ::setenv("PATH", bin.c_str(), 1);
    EXPECT_FALSE(WeChatClient().isWXAppInstalled());
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    install("xdg-mime", "exit 0\n");
    EXPECT_FALSE(WeChatClient().isWXAppInstalled());

    install("xdg-mime", "echo wechat.desktop\nexit 4\n");
    EXPECT_FALSE(WeChatClient().isWXAppInstalled());
}

// The outbox path contains a space, yet the address must reach xdg-open as a single argument,
// which the one-line record shows. The trailing newline comes from the recording script.
TEST_F(DesktopPrograms, SendOpensTheWeixinAddressWithXdgOpenAsOneArgument) {
    install("xdg-open", recordingScript("xdg-open"));
    WeChatClient client;
    client.setOutboxFolder(dir.file("Outbox with space"));
    ASSERT_TRUE(client.registerApp(kAppId));
    WeChatSendRequest request;
    request.bText = true;
    request.text = "hello";

    ASSERT_TRUE(client.sendReq(request));

    const std::string address = recorded("xdg-open");
    const std::string prefix = std::string("weixin://sendreq?appid=") + kAppId + "&package=";
    ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
    ASSERT_EQ(address.back(), '\n');
    const std::string package = percentDecoded(address.substr(prefix.size(), address.size() - prefix.size() - 1));
    EXPECT_EQ(std::filesystem::path(package).parent_path(), std::filesystem::path(dir.file("Outbox with space")));
    EXPECT_TRUE(fileExists(package + "/request.json"));
}

// With PATH holding only the empty bin folder, xdg-open cannot be found, so sendReq answers false.
TEST_F(DesktopPrograms, SendWithoutXdgOpenIsAnsweredNo) {
    ::setenv("PATH", bin.c_str(), 1);
    WeChatClient client;
    client.setOutboxFolder(dir.file("Outbox"));
    ASSERT_TRUE(client.registerApp(kAppId));
    WeChatSendRequest request;
    request.bText = true;
    request.text = "hello";

    EXPECT_FALSE(client.sendReq(request));
}

}  // namespace
