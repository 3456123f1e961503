/*
 * Reads and writes the settings list as a property list. Loading prefers the documents copy and
 * falls back to the resource in the app bundle; each candidate must pass the same size, parse and
 * shape checks in readSettingsList. Writing always goes to the documents copy, which is then tried
 * first on every later load. sectionZeroSwitches reads the two switch states out of a list that is
 * already loaded.
 */
#include "settings/SettingsFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"

namespace velorin {

namespace {

// A settings list is a few hundred bytes; anything much larger is not one.
constexpr std::uintmax_t kMaxSettingsFileSize = 1 << 20;

// The shape that every reader of the list relies on: a list in which each section is a map with a
// p_SetUp list of row maps. An empty list, or a section with an empty p_SetUp, passes.
bool isSettingsList(const platform::Value& value) {
    const platform::List* sections = value.list();
    return sections != nullptr && std::all_of(sections->begin(), sections->end(), [](const platform::Value& section) {
               const platform::List* rows = section["p_SetUp"].list();
               return section.map() != nullptr && rows != nullptr &&
                      std::all_of(rows->begin(), rows->end(), [](const platform::Value& row) { return row.map() != nullptr; });
           });
}

// The list in the file, or why there is none.
std::optional<platform::List> readSettingsList(const std::string& path, std::string& problem) {
    std::error_code error;
    // The non-throwing overload sets error for a missing or unreadable file instead of throwing.
    // The size is checked before parsing, so an oversized file is never read in.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSettingsFileSize) {
        problem = error ? "it cannot be read" : "it is larger than a settings list can be";
        return std::nullopt;
    }
    std::optional<platform::Value> contents = platform::readPropertyListFile(path);
    if (!contents) {
        problem = "it is not a property list";
        return std::nullopt;
    }
    if (!isSettingsList(*contents)) {
        problem = "it is not a list of settings sections";
        return std::nullopt;
    }
    // Moves the list out of the parsed value instead of copying it.
    return std::move(*contents->list());
}

}  // namespace

std::string settingsDocumentsCopyPath() {
    return platform::joinPath(platform::AppFolders::documents(), "setup_main.plist");
}

platform::List loadSettingsFile() {
    std::string problem;
    const std::string documentsCopy = settingsDocumentsCopyPath();
    // Only a documents copy that exists is tried. One that fails the checks is logged and left on
    // disk, and the resource is read next; each failing read overwrites the shared problem text.
    if (platform::fileExists(documentsCopy)) {
        if (std::optional<platform::List> sections = readSettingsList(documentsCopy, problem)) {
            return std::move(*sections);
        }
        platform::systemLog("the settings in " + documentsCopy + " are not used: " + problem +
                            "; the app's own settings are read instead");
    }
    const std::optional<std::string> resource = platform::Bundle::main().pathForResource("setup_main", "plist");
    if (!resource) {
        platform::systemLog("the app has no settings resource setup_main.plist");
        return {};
    }
    if (std::optional<platform::List> sections = readSettingsList(*resource, problem)) {
        return std::move(*sections);
    }
    platform::systemLog("the settings resource setup_main.plist is not used: " + problem);
    return {};
}

bool writeSettingsFile(const platform::List& sections) {
    // The documents folder is created first so that the first save does not fail for want of it;
    // the write's result is returned to the caller.
    platform::createDirectories(platform::AppFolders::documents());
    return platform::writePropertyListFile(settingsDocumentsCopyPath(), platform::Value(sections));
}

platform::SharedList sectionZeroSwitches(const platform::List& sections) {
    const platform::Value none;
    const platform::Value& rows = sections.empty() ? none : sections.front()["p_SetUp"];
    auto switches = platform::makeSharedList();
    // Always exactly two entries, one for row 0 and one for row 1, each taken from the row's
    // "value" as a bool and false when it is not one.
    for (std::size_t row = 0; row < 2; ++row) {
        switches->emplace_back(rows[row]["value"].boolValue().value_or(false));
    }
    return switches;
}

}  // namespace velorin
