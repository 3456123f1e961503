#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/values/Value.h"

namespace platform::layout {

// Sets one property of a layout file on a view. Answers why the value does not fit ("expects a
// number"), or nothing when it was set; notes that do not stop the load (a missing image) go to
// `warnings`.
using PropertySetter =
    std::function<std::optional<std::string>(UIView& view, const Value& value, std::vector<std::string>& warnings)>;

struct Property {
    std::string_view name;
    PropertySetter set;
};

// A view class that layout files may name, with the properties it takes, in the order they are set.
struct ViewType {
    std::function<std::shared_ptr<UIView>()> make;
    std::vector<Property> properties;
    bool isControl = false;
};

// Nothing for a type layout files cannot name.
const ViewType* viewTypeNamed(std::string_view name);

}  // namespace platform::layout
