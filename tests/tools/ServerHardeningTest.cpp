/*
 * Checks server parts that guard against running out of room or being held up. ResultStore keeps
 * within a byte budget by dropping the least recently used pictures, counts pictures left by an
 * earlier run, and gives its folder and files owner-only permissions. defaultDataDir picks a
 * folder from XDG_DATA_HOME and HOME. Twenty stalled uploads on the shared server do not slow a
 * plain page request. TemporaryFolder and ScopedVariable undo their folder and environment changes
 * when they go out of scope.
 */
#include "server/ReferenceServer.h"
#include "server/ResultStore.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using refserver::ResultStore;

// Sixty-four copies of the digit and ".jpg", so each digit gives a different name of the same
// shape.
std::string pictureName(char digit) { return std::string(64, digit) + ".jpg"; }

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velorin-store-XXXXXX").string();
        // mkdtemp creates the folder and writes its unique name over the XXXXXX in place, so it
        // needs the string's writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(PictureStore, TheLeastRecentlyUsedPicturesGoWhenANewOnePassesTheBudget) {
    TemporaryFolder folder;
    const auto store = ResultStore::open(folder.path() / "data", 1000);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->save(pictureName('1'), std::string(400, 'a')));
    ASSERT_TRUE(store->save(pictureName('2'), std::string(400, 'b')));
    // Reading the first makes it the most recent: the second is now the oldest.
    ASSERT_TRUE(store->read(pictureName('1')));

    // 400 + 400 + 400 = 1200 is more than 1000. The oldest, the second, goes, leaving 800.
    ASSERT_TRUE(store->save(pictureName('3'), std::string(400, 'c')));

    EXPECT_TRUE(store->read(pictureName('1')));
    EXPECT_FALSE(store->read(pictureName('2')));
    EXPECT_TRUE(store->read(pictureName('3')));
    EXPECT_EQ(store->bytesStored(), 800u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "data" / pictureName('2')));
    // 1001 bytes is more than the whole budget of 1000, so nothing could be dropped to make room.
    EXPECT_FALSE(store->save(pictureName('4'), std::string(1001, 'd')));
}

TEST(PictureStore, PicturesOfAnEarlierRunCountAgainstTheBudget) {
    TemporaryFolder folder;
    {
        // Its own scope, so this store is gone before the same folder is opened again.
        const auto earlier = ResultStore::open(folder.path(), 10'000);
        ASSERT_TRUE(earlier->save(pictureName('1'), std::string(600, 'a')));
    }
    const auto store = ResultStore::open(folder.path(), 1000);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->bytesStored(), 600u);

    // 600 left from before plus 600 is 1200, which is over 1000. The earlier picture goes and 600
    // remain.
    ASSERT_TRUE(store->save(pictureName('2'), std::string(600, 'b')));

    EXPECT_FALSE(store->read(pictureName('1')));
    EXPECT_EQ(store->bytesStored(), 600u);
}

TEST(PictureStore, KeepsFacesInAFolderAndFilesOfTheUsersAlone) {
    TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "open");
    // perms::all opens the folder to everyone (0777). The checks below show that opening the store
    // narrows it.
    std::filesystem::permissions(folder.path() / "open", std::filesystem::perms::all);
    const auto store = ResultStore::open(folder.path() / "open");
    ASSERT_TRUE(store);

    ASSERT_TRUE(store->save(pictureName('f'), "a face"));

    struct stat status {};
    ASSERT_EQ(::stat((folder.path() / "open").c_str(), &status), 0);
    // The mask keeps only the permission bits, not the file type.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder.path() / "open" / pictureName('f')).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Sets an environment variable for the life of the object, then puts the earlier value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The earlier value is copied, since setenv may overwrite the string getenv points to.
        if (const char* earlier = std::getenv(name)) {
            earlier_ = earlier;
        }
        // A null value means the variable is unset for the scope.
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (earlier_) {
            ::setenv(name_, earlier_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, not copied, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> earlier_;
};

struct DataHomeCase {
    const char* name;
    const char* dataHome;
    const char* home;
    // std::nullopt where no data folder can be chosen.
    std::optional<std::string> folder;
};

class DefaultDataFolder : public testing::TestWithParam<DataHomeCase> {};

TEST_P(DefaultDataFolder, IsInTheUsersDataHomeNeverInTheSharedTemporaryFolder) {
    const ScopedVariable dataHome("XDG_DATA_HOME", GetParam().dataHome);
    const ScopedVariable home("HOME", GetParam().home);
    // An absolute XDG_DATA_HOME is used as the base. A relative one is passed over for
    // HOME/.local/share. With neither variable, there is no folder.
    EXPECT_EQ(refserver::defaultDataDir(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultDataFolder,
    testing::Values(DataHomeCase{"DataHome", "/home/u/.data", "/home/u", "/home/u/.data/velorin-server"},
                    DataHomeCase{"HomeOnly", nullptr, "/home/u", "/home/u/.local/share/velorin-server"},
                    DataHomeCase{"RelativeDataHome", "data", "/home/u", "/home/u/.local/share/velorin-server"},
                    DataHomeCase{"Neither", nullptr, nullptr, std::nullopt}),
    [](const testing::TestParamInfo<DataHomeCase>& info) { return std::string(info.param.name); });

// A client that opens a connection, sends the start of an upload and then nothing more.
int stalledUpload(int port) {
    // A raw socket rather than httplib, so the request can be left unfinished.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The header block lacks its closing blank line and promises a 100000-byte body, so the server
    // is left waiting for more.
    const std::string start = "POST /makeover/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n";
    // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE to the test
    // process.
    [[maybe_unused]] const auto sent = ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    // The connection stays open for the caller to close. The result is -1 if connect failed.
    return fd;
}

TEST(SlowClients, TwentyStalledUploadsLeaveAPlainRequestUnhindered) {
    auto& server = servertest::ServerUnderTest::shared();
    const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
    std::vector<int> stalled;
    for (int client = 0; client < 20; ++client) {
        stalled.push_back(stalledUpload(port));
    }
    const auto started = std::chrono::steady_clock::now();

    auto client = server.client();
    // A server held up by the stalled clients shows as a slow or failed request instead of a hung
    // test.
    client.set_read_timeout(10, 0);
    const auto page = client.Get("/product/browkit");

    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    // The stalled connections are closed before the asserts, which return early on failure.
    for (const int fd : stalled) {
        ::close(fd);
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_LT(waited.count(), 2.0);
}

}  // namespace
