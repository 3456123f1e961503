/*
 * Tests that keychain entries are stored in the Secret Service keyring when that is allowed and
 * available, and in files under the store folder when it is not. The one plain test starts a
 * private D-Bus session with an unlocked GNOME Keyring in a temporary home. It then re-runs this
 * same test binary inside that session, with the marker variable set and a filter for the fixture
 * tests. The fixture stops skipping only in that child run. Fixture tests point the data root at a
 * fresh temporary folder and allow the Secret Service, and TearDown undoes both so later tests see
 * files again.
 */
#include "platform/clients/KeychainEntry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/clients/SecretServiceKeychain.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

using platform::KeychainEntry;

namespace {

// This is set only in the child run, and its presence is what lets the SecretServiceSession tests
// run instead of skipping.
constexpr const char* kInsideSession = "VELORIN_TEST_INSIDE_SECRET_SESSION";
constexpr const char* kGroup = "VLR7Q2K9D3.app.velorin.Velorin";

// Scans each colon-separated PATH folder for an executable named program. For example, PATH
// "/a:/b" tries "/a/program" and then "/b/program"; after "/b", end equals size, so start becomes
// size+1 and the loop stops. An empty PATH is scanned as one empty folder, which checks
// "/program".
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The tests below run only inside the session that the first test starts for them.
class SecretServiceSession : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kInsideSession) == nullptr) {
            GTEST_SKIP() << "runs inside the session bus that KeychainSecretService starts";
        }
        // Each test gets its own data root, so file-backed entries from one test never show up in
        // another.
        platform::AppFolders::setDataRoot(root.path());
        KeychainEntry::allowSecretService(true);
    }
    void TearDown() override {
        KeychainEntry::allowSecretService(false);
        platform::AppFolders::setDataRoot("");
    }

    testsupport::TempDir root;
};

// Needs all three programs. The child's output is captured so that a failure inside the session
// shows its own gtest report.
TEST(KeychainSecretService, EntriesLiveInTheSessionKeyringWhenOneRuns) {
    if (!onPath("dbus-run-session") || !onPath("gnome-keyring-daemon") || !onPath("dbus-send")) {
        GTEST_SKIP() << "no session bus or GNOME Keyring to start here";
    }
    testsupport::TempDir home;
    const std::string runtime = home.file("runtime");
    // The runtime folder must exist, with mode 0700, before it is handed to the session as
    // XDG_RUNTIME_DIR.
    ASSERT_TRUE(std::filesystem::create_directory(runtime));
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    // The child is this very executable, found through /proc/self/exe.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The keyring is unlocked with a password of its own and kept in the temporary home.
    const std::string command =
        "env HOME='" + home.path() + "' XDG_RUNTIME_DIR='" + runtime + "' " + kInsideSession +
        "=1 dbus-run-session -- sh -c '"
        "printf secret | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
        "for attempt in $(seq 100); do "
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break; "
        "sleep 0.05; done; "
        "exec \"$0\" --gtest_filter=SecretServiceSession.*' '" +
        self + "' 2>&1";
    // The shell polls NameHasOwner up to 100 times, 0.05 s apart, until the secrets service owns
    // its bus name. It then execs this binary with $0 bound to self, and stderr joins stdout so
    // everything lands in text.
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string text;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), output) != nullptr) {
        text += buffer.data();
    }
    const int status = ::pclose(output);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    // Checks that all three fixture tests passed, not just that the child exited 0, which it would
    // also do if every test had skipped.
    EXPECT_NE(text.find("[  PASSED  ] 3 tests"), std::string::npos) << text;
}

// Overwriting the same name replaces the keyring item, and an unknown name reads back as empty
// text.
TEST_F(SecretServiceSession, StoredTextIsReadBackFromTheKeyringAndNoFileIsWritten) {
    ASSERT_TRUE(platform::SecretServiceKeychain::isAvailable());
    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("0123456789ABCDEF"));
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "0123456789ABCDEF");
    EXPECT_EQ(platform::SecretServiceKeychain::lookup(kGroup, "UUID"), "0123456789ABCDEF");
    // A file at this path would mean the keyring was not used.
    EXPECT_FALSE(platform::fileExists(KeychainEntry::storeFolder() + "/" + kGroup + "/UUID"));

    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("FEDCBA9876543210"));
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "FEDCBA9876543210");
    EXPECT_EQ(KeychainEntry("other", kGroup).value(), "");
}

// An entry written while the keyring was not allowed is still found in its file. The next setValue
// moves it: the keyring gets the new value and the file is removed.
TEST_F(SecretServiceSession, TextLeftInAFileIsReadThenMovesToTheKeyringWithTheNextChange) {
    KeychainEntry::allowSecretService(false);
    ASSERT_TRUE(KeychainEntry("moved", kGroup).setValue("from the file"));
    const std::string file = KeychainEntry::storeFolder() + "/" + kGroup + "/moved";
    ASSERT_TRUE(platform::fileExists(file));

    KeychainEntry::allowSecretService(true);
    EXPECT_EQ(KeychainEntry("moved", kGroup).value(), "from the file");
    ASSERT_TRUE(KeychainEntry("moved", kGroup).setValue("in the keyring"));
    EXPECT_FALSE(platform::fileExists(file));
    EXPECT_EQ(KeychainEntry("moved", kGroup).value(), "in the keyring");
}

// With the keyring not allowed, the value goes only to the file, and the keyring has no item under
// that name.
TEST_F(SecretServiceSession, NotAllowedEntriesKeepToTheFiles) {
    KeychainEntry::allowSecretService(false);
    ASSERT_TRUE(KeychainEntry("filed", kGroup).setValue("text"));
    EXPECT_TRUE(platform::fileExists(KeychainEntry::storeFolder() + "/" + kGroup + "/filed"));
    EXPECT_EQ(platform::SecretServiceKeychain::lookup(kGroup, "filed"), std::nullopt);
}

}  // namespace
