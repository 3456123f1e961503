/*
 * Reads single values out of the configuration table, and builds the brow-colour key from a colour
 * name and a density text.
 */
#include "config/ParameterTable.h"

namespace velorin {

std::optional<std::string> addressNamed(const ParameterTable& table, std::string_view name) {
    const std::string* address = table.get("URL")[name][1].text();
    if (address == nullptr) {
        return std::nullopt;
    }
    return *address;
}

std::int64_t uploadImageSizeLimit(const ParameterTable& table) {
    return table.get("upLoadImgSize").integerValue().value_or(0);
}

std::string browColorKey(std::string_view color, std::string_view density) {
    // A density text that gives no float counts as 0 and so picks "0-50"; "0.6" with "brown1"
    // gives "brown51-100".
    const float densityValue = platform::Value(density).floatValue().value_or(0.0f);
    const std::string family = color == "brown1" ? "brown" : "black";
    return family + (densityValue > 0.5f ? "51-100" : "0-50");
}

}  // namespace velorin
