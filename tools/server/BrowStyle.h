#pragma once

#include <optional>
#include <string_view>

namespace refserver {

enum class BrowColour { Black, Brown };
enum class BrowSize { Small, Medium, Large };

// How the template is drawn: colour, opacity (0 to 1) and size.
struct BrowStyle {
    BrowColour colour = BrowColour::Black;
    double density = 0.7;
    BrowSize size = BrowSize::Medium;
};

// The makeover form's values: "black" or "brown1"; "S", "M" or "L"; a number from 0 to 1.
std::optional<BrowColour> colourFromField(std::string_view color);
std::optional<BrowSize> sizeFromField(std::string_view browSize);
std::optional<double> densityFromField(std::string_view density);

}  // namespace refserver
