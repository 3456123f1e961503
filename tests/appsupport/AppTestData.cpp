#include "appsupport/AppTestData.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/PropertyList.h"

namespace appsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kShippedServer = "http://127.0.0.1:8765";

void pointAddressesAt(platform::Map& parameters, const std::string& base) {
    const platform::Value* urls = parameters.find("URL");
    if (urls == nullptr || urls->map() == nullptr) {
        return;
    }
    platform::Map pointed;
    for (const auto& [name, list] : *urls->map()) {
        platform::List entries;
        for (const platform::Value& entry : list.list() != nullptr ? *list.list() : platform::List{}) {
            const std::string* address = entry.text();
            entries.push_back(address != nullptr && address->starts_with(kShippedServer)
                                  ? platform::Value(base + address->substr(std::string_view(kShippedServer).size()))
                                  : entry);
        }
        pointed.set(name, entries);
    }
    parameters.set("URL", pointed);
}

}  // namespace

std::string sourceResources() {
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

ResourcesFor::ResourcesFor(const std::string& base, const std::function<void(platform::Map&)>& edit) {
    for (const auto& entry : fs::directory_iterator(sourceResources())) {
        fs::copy(entry.path(), fs::path(path()) / entry.path().filename(), fs::copy_options::recursive);
    }
    const std::string plist = folder_.file("Parameter.plist");
    std::optional<platform::Value> parameters = platform::parsePropertyList(platform::readFile(plist).value_or(platform::Bytes{}));
    if (!parameters || parameters->map() == nullptr) {
        ADD_FAILURE() << "the resources hold no readable Parameter.plist";
        return;
    }
    pointAddressesAt(*parameters->map(), base);
    if (edit) {
        edit(*parameters->map());
    }
    platform::writeFileAtomically(plist, platform::toXmlPropertyList(*parameters).value_or(""));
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
    return platform::RunLoop::main().runUntil(condition, 10.0);
}

bool AppDataTest::waitFor(const std::function<bool()>& condition) { return runMainLoopUntil(condition); }

}  // namespace appsupport
