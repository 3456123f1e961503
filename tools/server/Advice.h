#pragma once

#include "server/FaceMeasures.h"

#include <optional>
#include <string>

namespace refserver {

// The five advice texts of a makeover answer. "difference" is absent when the template's line is
// already the line of the user's own brows: there is nothing to change.
struct Advice {
    std::string faceType;
    std::string faceFeature;
    std::optional<std::string> difference;
    std::string browHeight;
    std::string browThickness;
};

Advice adviseOn(const FaceMeasures& face, const BrowShape& templateShape);

}  // namespace refserver
