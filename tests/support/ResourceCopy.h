#pragma once

#include <map>
#include <string>

namespace testsupport {

// Copies the app's resources from `source` into `folder`, with element 1 of each named address list
// of the configuration's "URL" entry replaced by the given address. Throws when the source holds no
// readable configuration.
void copyResourcesWithAddresses(const std::string& source, const std::string& folder,
                                const std::map<std::string, std::string>& addresses);

}  // namespace testsupport
