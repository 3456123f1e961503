/*
 * Turns the makeover form's text fields into a style's colour, size and density. Any value outside
 * the accepted set gives nothing, so the caller can reject the field instead of guessing a
 * default.
 */
#include "server/BrowStyle.h"

#include <charconv>
#include <cmath>

namespace refserver {

std::optional<BrowColour> colourFromField(std::string_view color) {
    if (color == "black") {
        return BrowColour::Black;
    }
    if (color == "brown1") {
        return BrowColour::Brown;
    }
    return std::nullopt;
}

std::optional<BrowSize> sizeFromField(std::string_view browSize) {
    if (browSize == "S") {
        return BrowSize::Small;
    }
    if (browSize == "M") {
        return BrowSize::Medium;
    }
    if (browSize == "L") {
        return BrowSize::Large;
    }
    return std::nullopt;
}

std::optional<double> densityFromField(std::string_view density) {
    double value = 0;
    const char* end = density.data() + density.size();
    const auto [stop, error] = std::from_chars(density.data(), end, value);
    // The whole field must be one number from 0 to 1. "0.5" passes; "0.5x" stops parsing early,
    // "nan" is not finite and "1.5" exceeds 1, so each gives nothing.
    if (density.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0.0 || value > 1.0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace refserver
