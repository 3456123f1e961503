#pragma once

#include <string_view>

namespace platform {

// The root of the platform's object classes: every object can name its most derived class, which
// the app's diagnostics write into their logs ("Page:ResultViewController").
class NSObject {
public:
    virtual ~NSObject() = default;
    virtual std::string_view className() const { return "NSObject"; }
};

}  // namespace platform
