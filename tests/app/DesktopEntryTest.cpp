/*
 * Checks the desktop entry in the resources folder against Clients.plist: the entry must declare
 * the scheme handler of the configured WeChat app id, and must start the program with the opened
 * address as its one argument.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/PropertyListFile.h"

namespace {

std::string resources() {
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    // The environment variable, when set, overrides the source resources folder built into the
    // test.
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

// The value of a key of the desktop entry's main group.
std::string entryValue(const std::string& key) {
    std::ifstream entry(resources() + "/velorin.desktop");
    for (std::string line; std::getline(entry, line);) {
        // The first line in the file that starts with the key and "=" gives the value; with no
        // such line the result is empty.
        if (line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

TEST(DesktopEntry, DeclaresTheWeChatResponseSchemeOfTheConfiguredAppId) {
    const auto clients = platform::readPropertyListFile(resources() + "/Clients.plist");
    ASSERT_TRUE(clients);
    const std::string* appId = (*clients)["WeChatAppID"].text();
    ASSERT_NE(appId, nullptr);

    // A leading ";" lets the first listed type match too; the trailing one needs a ";" after the
    // entry, e.g. "x-scheme-handler/ID;" becomes ";x-scheme-handler/ID;".
    EXPECT_NE((";" + entryValue("MimeType")).find(";x-scheme-handler/" + *appId + ";"), std::string::npos)
        << entryValue("MimeType");
}

TEST(DesktopEntry, StartsTheProgramWithTheAddressAsItsArgument) {
    EXPECT_EQ(entryValue("Type"), "Application");
    EXPECT_EQ(entryValue("Exec"), "velorin %u");
}

}  // namespace
