/*
 * Picks the "_1" or "_0" image names of the colour and size buttons.
 */
#include "makeover/AdjustButtonImages.h"

namespace velorin {

namespace {

std::string chosenOrNot(const char* name, bool chosen) { return std::string(name) + (chosen ? "_1" : "_0"); }

}  // namespace

ColourButtonImages colourButtonImages(std::string_view color) {
    // Example: "black" gives "btn_brwon_0" and "btn_gray_1"; "" or "red" give the reverse.
    const bool black = color == "black";
    return {chosenOrNot("btn_brwon", !black), chosenOrNot("btn_gray", black)};
}

SizeButtonImages sizeButtonImages(std::string_view browSize) {
    return {chosenOrNot("btn_S", browSize == "S"), chosenOrNot("btn_M", browSize == "M"),
            chosenOrNot("btn_L", browSize == "L")};
}

}  // namespace velorin
