#pragma once

#include <optional>

#include "config/ParameterTable.h"

namespace velorin {

// Reads the configuration resource afresh on every call; callers that need it again keep their copy.
class loadParameterPlist {
public:
    // A new table, or nothing when the resource is missing or its root is not a map.
    static std::optional<ParameterTable> loadParameter();
};

}  // namespace velorin
