#pragma once

#include <string>

#include "platform/values/Value.h"

namespace velorin {

// The settings file "setup_main": a list of sections ("p_Name", "p_SetUp" rows of "itemName",
// "number" and "value"). The app's resource holds the defaults; the first switch change writes the
// whole list to the documents copy, which is read from then on.

// The documents folder joined with "setup_main.plist".
std::string settingsDocumentsCopyPath();

// The documents copy when it exists, else the resource. A documents copy that cannot be read as a
// settings list (corrupt, too large, or of another shape) is left as it is, with one system-log
// line, and the resource is read instead; nothing readable gives an empty list.
platform::List loadSettingsFile();

// Writes the whole list to the documents copy atomically, as an XML property list.
bool writeSettingsFile(const platform::List& sections);

// The two switches of section 0: [0] the app's sounds, [1] also saving the photo as taken. A row
// that is missing reads as off.
platform::SharedList sectionZeroSwitches(const platform::List& sections);

}  // namespace velorin
