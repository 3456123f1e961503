/*
 * Finds resource files under a bundle root folder. pathForResource tries the root directly, then
 * searches the real sub-folders depth-first in sorted order, so the same tree always gives the
 * same match; pathForImageNamed feeds fixed suffixes through it. The information map is read again
 * from Info.plist on every call. The main bundle is made once on first use, rooted at a path fixed
 * at build time.
 */
#include "platform/storage/Bundle.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Real sub-folders only: a symlinked folder could lead outside the bundle or back into itself.
std::vector<std::string> sortedSubfolders(const std::string& folder) {
    std::vector<std::string> subfolders;
    for (const std::string& name : listRealSubfolders(folder).value_or(std::vector<std::string>{})) {
        subfolders.push_back(joinPath(folder, name));
    }
    // Sorting makes the first match independent of the order in which the file system lists
    // entries.
    std::sort(subfolders.begin(), subfolders.end());
    return subfolders;
}

std::optional<std::string> findInSubfolders(const std::string& folder, const std::string& relativeName) {
    for (const std::string& subfolder : sortedSubfolders(folder)) {
        // A folder's own file comes before anything deeper, and an earlier sibling's whole subtree
        // comes before a later sibling: with sub-folders a and b, a/x/name is found before b/name.
        if (std::string candidate = joinPath(subfolder, relativeName); fileExists(candidate)) {
            return candidate;
        }
        if (auto found = findInSubfolders(subfolder, relativeName)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle = [] {
        Bundle made;
        made.root_ = VELORIN_SOURCE_RESOURCES;
        return made;
    }();
    return bundle;
}

void Bundle::setResourcePath(std::string root) {
    root_ = std::move(root);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    const std::string fileName = type.empty() ? name : name + "." + type;
    // A resource name may name a sub-folder ("layouts/Home.json") but never climb out of the bundle.
    if (!staysInsideFolder(fileName)) {
        return std::nullopt;
    }
    if (std::string direct = joinPath(root_, fileName); fileExists(direct)) {
        return direct;
    }
    return findInSubfolders(root_, fileName);
}

std::optional<std::string> Bundle::pathForImageNamed(const std::string& name) const {
    for (const char* suffix : {"@2x.png", ".png", "@2x.jpg", ".jpg"}) {
        if (auto path = pathForResource(name + suffix, "")) {
            return path;
        }
    }
    // Only a name that carries its own extension, such as "photo.gif", is looked up as it stands.
    if (fs::path(name).has_extension()) {
        return pathForResource(name, "");
    }
    return std::nullopt;
}

Map Bundle::infoDictionary() const {
    const std::optional<Value> info = readPropertyListFile(joinPath(root_, "Info.plist"));
    if (!info || info->map() == nullptr) {
        return {};
    }
    return *info->map();
}

std::string Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    const Map info = infoDictionary();
    const Value& value = info.get(key);
    // A value that is not text gives an empty string.
    return value.text() != nullptr ? *value.text() : std::string();
}

}  // namespace platform
