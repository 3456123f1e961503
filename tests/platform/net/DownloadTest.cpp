#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"
#include "support/TempDir.h"

using platform::HttpError;
using platform::HttpRequest;
using platform::RunLoop;

namespace {

std::string contentsOfFile(int number) {
    std::string contents;
    for (int line = 0; line <= number * 40; ++line) {
        contents += "file " + std::to_string(number) + " line " + std::to_string(line) + '\0' + '\n';
    }
    return contents;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class DownloadTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Get(R"(/files/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(contentsOfFile(std::stoi(request.matches[1])), "application/octet-stream");
        });
        server_.server().Get("/cut-short", [](const httplib::Request&, httplib::Response& response) {
            const auto hangUpAfterTheStart = [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0) {
                    return false;
                }
                sink.write("only the start", 14);
                return true;
            };
            response.set_content_provider(1000, "text/plain", hangUpAfterTheStart);
        });
        server_.start();
    }

    std::shared_ptr<nettest::NoticeRecorder> download(const std::string& path, const std::string& destination) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        request->setDownloadDestinationPath(destination);
        auto notices = nettest::startRecorded(request);
        EXPECT_TRUE(nettest::runUntilNoticed(*notices));
        EXPECT_TRUE(request->responseData().empty());
        return notices;
    }

    testsupport::LoopbackServer server_;
    testsupport::TempDir folder_;
};

TEST_F(DownloadTest, FiftyConcurrentDownloadsLandCompleteWithNothingLeftOver) {
    const int count = 50;
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    for (int number = 0; number < count; ++number) {
        auto request = HttpRequest::requestWithURL(server_.url("/files/" + std::to_string(number)));
        request->setDownloadDestinationPath(folder_.file("file" + std::to_string(number)));
        request->setDelegate(notices);
        request->startAsynchronous();
    }

    ASSERT_TRUE(nettest::runUntilNoticed(*notices, count));
    EXPECT_EQ(notices->events, std::vector<std::string>(count, "finished"));
    for (int number = 0; number < count; ++number) {
        EXPECT_EQ(readWholeFile(folder_.file("file" + std::to_string(number))), contentsOfFile(number)) << number;
    }
    EXPECT_EQ(entriesOf(folder_.path()).size(), static_cast<std::size_t>(count));
}

TEST_F(DownloadTest, TwoDownloadsToOneDestinationBothFinishAndOneFileRemains) {
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    for (const char* path : {"/files/3", "/files/3"}) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        request->setDownloadDestinationPath(folder_.file("same"));
        request->setDelegate(notices);
        request->startAsynchronous();
    }

    ASSERT_TRUE(nettest::runUntilNoticed(*notices, 2));
    EXPECT_EQ(notices->events, std::vector<std::string>(2, "finished"));
    EXPECT_EQ(readWholeFile(folder_.file("same")), contentsOfFile(3));
    EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"same"});
}

TEST_F(DownloadTest, ReplacesAnEarlierFileAtTheDestination) {
    const std::string destination = folder_.file("file");
    std::ofstream(destination) << "an older and much longer file than the new one will be, by far";

    download("/files/0", destination);

    EXPECT_EQ(readWholeFile(destination), contentsOfFile(0));
}

TEST_F(DownloadTest, DestinationThatCannotBeWrittenFailsWithFileError) {
    auto notices = download("/files/1", folder_.file("no-such-folder/file"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::FileError});
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

TEST_F(DownloadTest, ConnectionLostMidwayFailsAndLeavesNothingBehind) {
    auto notices = download("/cut-short", folder_.file("partial"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::ConnectionFailure});
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

}  // namespace
