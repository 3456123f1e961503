/*
 * Maps the active bundle slot to and from its user-default text, and to its folder, home page and
 * pictures. The getter and setter share the key kCurrentHtmlFileKey. The folder, home-page and
 * picture lookups go through htmlBundleFolderPath, which gives nothing for the app's own copy, so
 * each of them falls back to the app's resources.
 */
#include "home/HtmlBundleSlot.h"

#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"

namespace velorin {

namespace {

platform::UIImagePtr imageInFolder(const std::string& folder, std::string_view relativeName) {
    const std::string base = platform::joinPath(folder, std::string(relativeName));
    for (const char* suffix : {"", "@2x.png", ".png", "@2x.jpg", ".jpg"}) {
        // A folder that has one of these names is passed over.
        if (const std::string path = base + suffix; platform::fileExists(path) && !platform::isDirectory(path)) {
            return platform::UIImage::imageWithContentsOfFile(path);
        }
    }
    return nullptr;
}

}  // namespace

HtmlBundleSlot currentHtmlBundleSlot() {
    const std::optional<std::string> value = platform::UserDefaults::standard().stringForKey(kCurrentHtmlFileKey);
    if (value == "file_1") {
        return HtmlBundleSlot::File1;
    }
    if (value == "file_2") {
        return HtmlBundleSlot::File2;
    }
    return HtmlBundleSlot::AppCopy;
}

void setCurrentHtmlBundleSlot(HtmlBundleSlot slot) {
    platform::UserDefaults::standard().setString(kCurrentHtmlFileKey, std::string(htmlBundleSlotValue(slot)));
}

std::string_view htmlBundleSlotValue(HtmlBundleSlot slot) {
    switch (slot) {
        case HtmlBundleSlot::File1: return "file_1";
        case HtmlBundleSlot::File2: return "file_2";
        case HtmlBundleSlot::AppCopy: break;
    }
    return "file_0";
}

HtmlBundleSlot htmlBundleSlotForUpdate(HtmlBundleSlot active) {
    // The result is always a download slot other than `active`, so an update never empties the
    // folder in use.
    return active == HtmlBundleSlot::File1 ? HtmlBundleSlot::File2 : HtmlBundleSlot::File1;
}

std::optional<std::string> htmlBundleFolderName(HtmlBundleSlot slot) {
    switch (slot) {
        case HtmlBundleSlot::File1: return "httpFile1";
        case HtmlBundleSlot::File2: return "httpFile2";
        case HtmlBundleSlot::AppCopy: break;
    }
    return std::nullopt;
}

std::optional<std::string> htmlBundleFolderPath(HtmlBundleSlot slot) {
    const std::optional<std::string> name = htmlBundleFolderName(slot);
    return name ? std::optional(platform::joinPath(platform::AppFolders::documents(), *name)) : std::nullopt;
}

std::optional<std::string> htmlBundleHomePagePath(HtmlBundleSlot slot) {
    if (const std::optional<std::string> folder = htmlBundleFolderPath(slot)) {
        // The path is built without checking that index.html is there.
        return platform::joinPath(*folder, "index.html");
    }
    return platform::Bundle::main().pathForResource("index", "html");
}

platform::UIImagePtr htmlBundleImage(HtmlBundleSlot slot, std::string_view relativeName) {
    if (const std::optional<std::string> folder = htmlBundleFolderPath(slot)) {
        if (platform::UIImagePtr image = imageInFolder(*folder, relativeName)) {
            return image;
        }
    }
    // For "welcomeAD/welcome_ad" the fallback name is "welcome_ad"; a name without a slash is used
    // whole.
    const std::size_t slash = relativeName.rfind('/');
    return platform::UIImage::imageNamed(
        std::string(slash == std::string_view::npos ? relativeName : relativeName.substr(slash + 1)));
}

}  // namespace velorin
