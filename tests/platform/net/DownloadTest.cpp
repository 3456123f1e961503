/*
 * Checks downloads to a destination path. Each file must land whole under its own name by the time
 * its notice arrives, and an earlier file is replaced only by a complete answer. Failures,
 * cancels, error pages and redirects must leave nothing of their own behind. A loopback server
 * serves numbered files, error statuses, redirects, cut-short answers and byte patterns, some held
 * half-way by answerGate_, and diskGate_ can stop the download disk queue. TearDown opens both
 * gates and drains the queue, so no disk work outlives the test's folder.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/DownloadFile.h"
#include "platform/net/HttpRequest.h"
#include "support/TempDir.h"

using platform::DownloadFile;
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

// Bytes that differ from piece to piece, so a piece written twice or out of order shows.
std::string patternOfSize(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) {
        // index * 31 repeats every 256 bytes, and adding index / 4093 shifts it up by one every
        // 4093 bytes, which breaks that period. Byte 256 equals byte 0, but byte 4093 is 164 where
        // the 256-byte period alone would give 163.
        bytes[index] = static_cast<char>((index * 31 + index / 4093) & 0xff);
    }
    return bytes;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    // Reads in binary mode; a file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Returns file names only, in whatever order the directory gives them.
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
        server_.server().Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content("<html>an error page</html>", "text/html");
        });
        server_.server().Get(R"(/moved/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "/files/" + request.matches[1].str());
            response.set_content("<html>the file has moved</html>", "text/html");
        });
        server_.server().Get("/cut-short", [](const httplib::Request&, httplib::Response& response) {
            // Content-Length says 1000, but only 14 bytes are written. The next call, at offset
            // 14, returns false, so the answer stops 986 bytes short and the client sees the
            // connection lost midway.
            const auto hangUpAfterTheStart = [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0) {
                    return false;
                }
                sink.write("only the start", 14);
                return true;
            };
            response.set_content_provider(1000, "text/plain", hangUpAfterTheStart);
        });
        server_.server().Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const auto size = static_cast<std::size_t>(std::stoull(request.matches[1]));
            // A zero size gets an empty body directly instead of a content provider.
            if (size == 0) {
                response.set_content("", "application/octet-stream");
                return;
            }
            response.set_content_provider(size, "application/octet-stream",
                                          [body = patternOfSize(size)](std::size_t offset, std::size_t length,
                                                                       httplib::DataSink& sink) {
                                              // Sends at most 64 KiB from offset on each call, and
                                              // httplib calls again at the next offset until size
                                              // bytes are out.
                                              const std::size_t piece = std::min<std::size_t>(length, 64 * 1024);
                                              sink.write(body.data() + offset, piece);
                                              return true;
                                          });
        });
        // Half of the body, then nothing until the test opens the gate.
        server_.server().Get(R"(/half-then-held/(\d+))", [this](const httplib::Request& request,
                                                                 httplib::Response& response) {
            const auto size = static_cast<std::size_t>(std::stoull(request.matches[1]));
            response.set_content_provider(size, "application/octet-stream",
                                          [this, size, body = patternOfSize(size)](
                                              std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              // Calls below half stop at half, so the first half
                                              // goes out whole and never past it; a call at or
                                              // past half first waits on answerGate_. With size 2
                                              // × kPieceBytes, exactly one piece's worth arrives
                                              // before the hold.
                                              const std::size_t half = size / 2;
                                              if (offset >= half) {
                                                  answerGate_.wait();
                                              }
                                              const std::size_t end = offset < half ? half : size;
                                              sink.write(body.data() + offset, std::min(length, end - offset));
                                              return true;
                                          });
        });
        server_.start();
    }

    // diskGate_ must open before the wait, because a queue still blocked by holdTheDisk would
    // never go idle.
    void TearDown() override {
        answerGate_.open();
        diskGate_.open();
        platform::downloadDiskQueue().waitUntilIdle();
    }

    // Nothing more is written to disk until diskGate_ opens.
    void holdTheDisk() {
        platform::downloadDiskQueue().async([this] { diskGate_.wait(); });
    }

    std::shared_ptr<nettest::NoticeRecorder> download(const std::string& path, const std::string& destination) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        request->setDownloadDestinationPath(destination);
        auto notices = nettest::startRecorded(request);
        EXPECT_TRUE(nettest::runUntilNoticed(*notices));
        // A download keeps none of the body in memory.
        EXPECT_TRUE(request->responseData().empty());
        return notices;
    }

    testsupport::LoopbackServer server_;
    testsupport::TempDir folder_;
    nettest::Gate answerGate_;
    nettest::Gate diskGate_;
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
    // Exactly count entries means every file landed and no temporary file remained.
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
    // Both downloads finish, and only one file exists at the shared name.
    EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"same"});
}

TEST_F(DownloadTest, ReplacesAnEarlierFileAtTheDestination) {
    const std::string destination = folder_.file("file");
    std::ofstream(destination) << "an older and much longer file than the new one will be, by far";

    download("/files/0", destination);

    // The exact match shows no tail of the longer earlier file survived.
    EXPECT_EQ(readWholeFile(destination), contentsOfFile(0));
}

TEST_F(DownloadTest, DestinationThatCannotBeWrittenFailsWithFileError) {
    auto notices = download("/files/1", folder_.file("no-such-folder/file"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::FileError});
    // No partial file stays in the test folder.
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

TEST_F(DownloadTest, ConnectionLostMidwayFailsAndLeavesNothingBehind) {
    auto notices = download("/cut-short", folder_.file("partial"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::ConnectionFailure});
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

class DownloadOfSize : public DownloadTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(DownloadOfSize, IsWholeInPlaceWhenItsNoticeComes) {
    const std::string destination = folder_.file("whole");
    auto request = HttpRequest::requestWithURL(server_.url("/bytes/" + std::to_string(GetParam())));
    request->setDownloadDestinationPath(destination);
    std::string seenAtTheNotice;
    std::vector<std::string> entriesAtTheNotice;
    // Runs at the notice, so it captures what is on disk at that moment rather than afterwards.
    request->setCompletionBlock([&](HttpRequest&) {
        seenAtTheNotice = readWholeFile(destination);
        entriesAtTheNotice = entriesOf(folder_.path());
    });
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    // Compared with == so that a mismatch prints only the size, not the whole contents.
    EXPECT_TRUE(seenAtTheNotice == patternOfSize(GetParam())) << seenAtTheNotice.size() << " bytes";
    EXPECT_EQ(entriesAtTheNotice, std::vector<std::string>{"whole"});
}

// The sizes cover an empty body, less than a piece, exactly one piece, and three whole pieces plus
// a partial last one of 17 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, DownloadOfSize,
                         testing::Values(std::size_t{0}, std::size_t{1000}, DownloadFile::kPieceBytes,
                                         3 * DownloadFile::kPieceBytes + 17));

TEST_F(DownloadTest, HeldDiskPausesALargeDownloadThatThenLandsWholeWithinItsExactLimit) {
    // The size is four times the bytes a download may hold waiting for the disk, and the limit is
    // exactly that size. So the download must pause while the disk is held, and it must still be
    // allowed its last byte.
    const std::size_t size = 4 * DownloadFile::kMostWaitingBytes;
    const std::uint64_t pausesBefore = DownloadFile::pausesForTesting();
    holdTheDisk();
    auto request = HttpRequest::requestWithURL(server_.url("/bytes/" + std::to_string(size)));
    request->setDownloadDestinationPath(folder_.file("large"));
    request->setMaxResponseBytes(size);
    auto notices = nettest::startRecorded(request);
    // The disk stays held until the download has had to pause (or the gate's own deadline passes).
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return DownloadFile::pausesForTesting() > pausesBefore; }));
    // While paused, the download is neither failed nor finished.
    EXPECT_EQ(notices->count(), 0u);

    diskGate_.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));

    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_TRUE(readWholeFile(folder_.file("large")) == patternOfSize(size));
    EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"large"});
}

// The status, and whether a file was at the destination before.
class DownloadOfErrorPage : public DownloadTest, public testing::WithParamInterface<std::tuple<int, bool>> {};

// Answers of 304, 404 and 500 still finish normally with their status, but the error page is not
// written. An earlier file stays as it was, and with no file before, none appears.
TEST_P(DownloadOfErrorPage, FinishesWithItsStatusAndLeavesTheDestinationAsItWas) {
    const auto [status, earlierFile] = GetParam();
    const std::string destination = folder_.file("file");
    if (earlierFile) {
        std::ofstream(destination) << "the earlier file";
    }
    auto request = HttpRequest::requestWithURL(server_.url("/status/" + std::to_string(status)));
    request->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // One more request gives any late disk work on this download time to show.
    nettest::runOneRequestThrough(server_.url("/files/0"));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseStatusCode(), status);
    if (earlierFile) {
        EXPECT_EQ(readWholeFile(destination), "the earlier file");
        EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"file"});
    } else {
        EXPECT_TRUE(entriesOf(folder_.path()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadOfErrorPage, testing::Combine(testing::Values(304, 404, 500), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             // Test names come out like Status404OverAnEarlierFile or
                             // Status500WithNoFileBefore.
                             return "Status" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "OverAnEarlierFile" : "WithNoFileBefore");
                         });

// The redirect's own page is not the file: only the body of the answer it leads to lands.
TEST_F(DownloadTest, FollowsARedirectAndWritesOnlyTheFileItLeadsTo) {
    const std::string destination = folder_.file("file");
    std::ofstream(destination) << "the earlier file";
    auto request = HttpRequest::requestWithURL(server_.url("/moved/1"));
    request->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(readWholeFile(destination), contentsOfFile(1));
    EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"file"});
}

TEST_F(DownloadTest, CancelledMidwayLeavesTheEarlierFileAsItWasAndNothingElse) {
    // Four pieces, of which the server sends two and holds the rest, so the temporary file has
    // data when the cancel comes.
    const std::size_t size = 4 * DownloadFile::kPieceBytes;
    const std::string destination = folder_.file("kept");
    std::ofstream(destination) << "the earlier file";
    auto request = HttpRequest::requestWithURL(server_.url("/half-then-held/" + std::to_string(size)));
    request->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(request);
    // Some of the body is on disk under the temporary name.
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        // Draining the queue on each check means the listing sees every write done so far.
        platform::downloadDiskQueue().waitUntilIdle();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            // Any non-empty entry other than the destination is the temporary file.
            if (entry.path() != destination && entry.file_size() > 0) {
                return true;
            }
        }
        return false;
    }));

    request->cancel();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    nettest::runOneRequestThrough(server_.url("/files/0"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
    EXPECT_EQ(readWholeFile(destination), "the earlier file");
    // The temporary file is gone and the earlier file is untouched.
    EXPECT_EQ(entriesOf(folder_.path()), std::vector<std::string>{"kept"});
}

TEST_F(DownloadTest, DownloadsWaitingForTheirTurnHoldNoFileUntilTheyStart) {
    // One more than a server is given at once.
    const int count = 7;
    // Each download gets one piece, half of its two, and is then held. The six that got a slot
    // stay in progress with a file each, while the seventh waits.
    const std::string path = "/half-then-held/" + std::to_string(2 * DownloadFile::kPieceBytes);
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    for (int number = 0; number < count; ++number) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        request->setDownloadDestinationPath(folder_.file("file" + std::to_string(number)));
        request->setDelegate(notices);
        request->startAsynchronous();
    }
    ASSERT_TRUE(RunLoop::main().runUntil([this] {
        platform::downloadDiskQueue().waitUntilIdle();
        return entriesOf(folder_.path()).size() >= count - 1;
    }));
    // Exactly six entries: the download still waiting for a slot has made no file yet.
    EXPECT_EQ(entriesOf(folder_.path()).size(), static_cast<std::size_t>(count - 1));

    answerGate_.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices, count));
    EXPECT_EQ(notices->events, std::vector<std::string>(count, "finished"));
    EXPECT_EQ(entriesOf(folder_.path()).size(), static_cast<std::size_t>(count));
}

// Lowers the largest file this process may write, as a full disk would stop a write, until it goes.
class FileSizeCap {
public:
    // SIGXFSZ is ignored before the soft limit drops, so a write past the limit fails with an
    // error instead of ending the process. Only the soft limit changes, and the destructor puts
    // back the saved limit and handler.
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};

// A download that must fail on disk: its size, its destination, and whether the file size is
// capped.
struct DiskFailureCase {
    const char* name;
    std::size_t size;
    // Under the test's folder; ends in "/" when a folder of that name is made there first.
    const char* destination;
    bool capFileSize;
};

class DownloadDiskFailure : public DownloadTest, public testing::WithParamInterface<DiskFailureCase> {};

TEST_P(DownloadDiskFailure, FailsWithAFileErrorAndLeavesNothingBehind) {
    const DiskFailureCase& failure = GetParam();
    std::string destination = folder_.file(failure.destination);
    // A trailing "/" means make this folder, then download onto it.
    if (destination.back() == '/') {
        destination.pop_back();
        std::filesystem::create_directory(destination);
    }
    // Taken after any folder is made, so a failed download must leave exactly these entries.
    const auto before = entriesOf(folder_.path());
    std::optional<FileSizeCap> cap;
    if (failure.capFileSize) {
        // The cap is one piece while eight pieces are downloaded, so the writing fails part way
        // through.
        cap.emplace(DownloadFile::kPieceBytes);
    }
    auto request = HttpRequest::requestWithURL(server_.url("/bytes/" + std::to_string(failure.size)));
    request->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // Lifts the cap before anything else writes files.
    cap.reset();
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::FileError});
    EXPECT_EQ(entriesOf(folder_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadDiskFailure,
    testing::Values(DiskFailureCase{"SmallIntoAMissingFolder", 1000, "missing/file", false},
                    DiskFailureCase{"LargeIntoAMissingFolder", 8 * DownloadFile::kPieceBytes, "missing/file", false},
                    DiskFailureCase{"OntoAFolder", 1000, "folder/", false},
                    DiskFailureCase{"PastTheLargestFileTheDiskTakes", 8 * DownloadFile::kPieceBytes, "file", true}),
    [](const testing::TestParamInfo<DiskFailureCase>& info) { return std::string(info.param.name); });

// A download in place that its request never took (cancelled just before its notice) goes, unless
// it replaced an earlier file there: that one cannot be had back, and a whole newer file beats none.
class UntakenDownload : public testing::TestWithParam<bool> {};

// Makes a real file, passes its path, device and inode to a FinishedDownload, and destroys that
// object at once without taking the file. The disk queue is drained before the file is checked.
TEST_P(UntakenDownload, GoesUnlessItReplacedAnEarlierFile) {
    const bool replacedEarlierFile = GetParam();
    testsupport::TempDir folder;
    const std::string destination = folder.file("downloaded");
    std::ofstream(destination) << "the download";
    struct stat identity {};
    ASSERT_EQ(::stat(destination.c_str(), &identity), 0);

    { const platform::FinishedDownload untaken(destination, identity.st_dev, identity.st_ino, replacedEarlierFile); }
    platform::downloadDiskQueue().waitUntilIdle();

    EXPECT_EQ(std::filesystem::exists(destination), replacedEarlierFile);
}

INSTANTIATE_TEST_SUITE_P(EarlierFile, UntakenDownload, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Replaced" : "None");
                         });

}  // namespace
