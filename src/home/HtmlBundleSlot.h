#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/image/UIImage.h"

namespace velorin {

// Which copy of the HTML home-page bundle is active, kept in the user default "currentHtmlFile":
// the app's own copy ("file_0", also when the value is missing or one the app never writes), or
// one of the two copies that updates download into the documents folder ("file_1" in "httpFile1",
// "file_2" in "httpFile2"). An update writes the inactive download folder and activates it.
enum class HtmlBundleSlot { AppCopy, File1, File2 };

inline constexpr const char* kCurrentHtmlFileKey = "currentHtmlFile";

HtmlBundleSlot currentHtmlBundleSlot();
void setCurrentHtmlBundleSlot(HtmlBundleSlot slot);
// "file_0", "file_1" or "file_2".
std::string_view htmlBundleSlotValue(HtmlBundleSlot slot);

// The download slot that an update writes while `active` is active: "file_0" and "file_2" lead to
// "file_1", "file_1" to "file_2".
HtmlBundleSlot htmlBundleSlotForUpdate(HtmlBundleSlot active);

// "httpFile1" or "httpFile2"; nothing for the app's own copy.
std::optional<std::string> htmlBundleFolderName(HtmlBundleSlot slot);
// The download slot's folder in the documents folder; nothing for the app's own copy.
std::optional<std::string> htmlBundleFolderPath(HtmlBundleSlot slot);

// The bundle's "index.html": in the slot's folder, or the app resource "index" of type "html".
// Nothing when the app has none.
std::optional<std::string> htmlBundleHomePagePath(HtmlBundleSlot slot);

// A picture of the slot's bundle by its relative name ("welcomeAD/welcome_ad", found as named or
// with "@2x.png", ".png", "@2x.jpg" or ".jpg" added), else the app image named by the name's last
// component ("welcome_ad"). Nothing when neither exists.
platform::UIImagePtr htmlBundleImage(HtmlBundleSlot slot, std::string_view relativeName);

}  // namespace velorin
