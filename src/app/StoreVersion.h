#pragma once

#include <string>
#include <string_view>

namespace velorin {

// Whether the store's version is newer than the app's. Both are read as dot-separated numbers and
// compared component by component from the first; a component counts as the number its leading
// decimal digits make (0 without any), a missing component as 0, and the first unequal pair
// decides. Equal versions are not newer ("1.2" and "1.2.0", "1.a" and "1.0").
bool isStoreVersionNewer(std::string_view storeVersion, std::string_view appVersion);

// Opens the store page of a newer version in another app (the desktop's browser). Only an http or
// https address with a host is handed over; any other address is written to the system log and
// not opened. Answers whether it was handed over.
bool openStorePage(const std::string& address);

}  // namespace velorin
