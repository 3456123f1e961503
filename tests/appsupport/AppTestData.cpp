/*
 * Support for app tests that need their own data. It finds the resource folder and copies it with
 * the shipped server's addresses moved to a test server. AppDataTest's SetUp points the app at a
 * temporary data root, a fresh defaults store, an installed test clock and an emptied main run
 * loop, and TearDown undoes each of these. TearDown also restores the bundle's resource path,
 * which useResources may have changed.
 */
#include "appsupport/AppTestData.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/PropertyList.h"
#include "support/ResourceCopy.h"

namespace appsupport {

namespace {

constexpr std::string_view kShippedServer = "http://127.0.0.1:8765";

// Every address of the configuration that names the shipped server, moved to `base`.
std::map<std::string, std::string> addressesMovedTo(const std::string& base) {
    // A missing file reads as empty bytes. If parsing fails or the root or its URL entry is not a
    // map, the loop walks an empty map and nothing is moved.
    const std::optional<platform::Value> parameters =
        platform::parsePropertyList(platform::readFile(sourceResources() + "/Parameter.plist").value_or(platform::Bytes{}));
    std::map<std::string, std::string> moved;
    const platform::Value* urls = parameters && parameters->map() != nullptr ? parameters->map()->find("URL") : nullptr;
    for (const auto& [name, list] : urls != nullptr && urls->map() != nullptr ? *urls->map() : platform::Map{}) {
        // The second item of each URL entry's list holds the address; entries where it is not text
        // are skipped.
        const std::string* address = list[1].text();
        if (address != nullptr && address->starts_with(kShippedServer)) {
            moved[name] = base + address->substr(kShippedServer.size());
        }
    }
    return moved;
}

}  // namespace

std::string sourceResources() {
    // The environment variable overrides the folder compiled in as VELORIN_SOURCE_RESOURCES.
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

ResourcesFor::ResourcesFor(const std::string& base) {
    testsupport::copyResourcesWithAddresses(sourceResources(), folder_.path(), addressesMovedTo(base));
}

void AppDataTest::SetUp() {
    platform::AppFolders::setDataRoot(dataRoot.path());
    platform::UserDefaults::resetStandardForTesting();
    platform::installClock(clock);
    platform::RunLoop::main().reset();
}

void AppDataTest::TearDown() {
    platform::RunLoop::main().reset();
    platform::UserDefaults::resetStandardForTesting();
    platform::installClock(nullptr);
    platform::Bundle::main().setResourcePath(sourceResources());
    platform::AppFolders::setDataRoot("");
}

void AppDataTest::useResources(const std::string& path) { platform::Bundle::main().setResourcePath(path); }

bool runMainLoopUntil(const std::function<bool()>& condition) {
    // Passes 10.0 as runUntil's second argument and returns whether the condition came true.
    return platform::RunLoop::main().runUntil(condition, 10.0);
}

bool AppDataTest::waitFor(const std::function<bool()>& condition) { return runMainLoopUntil(condition); }

}  // namespace appsupport
