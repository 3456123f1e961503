#pragma once

#include <string>
#include <string_view>

namespace velorin {

// The background images of the panels' buttons for the current brow settings: the chosen colour or
// size shows its "_1" image, the others their "_0" image.

struct ColourButtonImages {
    std::string brown;  // AdjustBrownBtn
    std::string black;  // AdjustBlackBtn
};

// "black" chooses the black button; any other colour the brown one.
ColourButtonImages colourButtonImages(std::string_view color);

struct SizeButtonImages {
    std::string small;   // btn_S
    std::string medium;  // btn_M
    std::string large;   // btn_X
};

// A size other than "S", "M" and "L" chooses none.
SizeButtonImages sizeButtonImages(std::string_view browSize);

}  // namespace velorin
