#pragma once

#include "server/BrowTemplates.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

enum class CoursePart { Head, Tail };

// The two course pictures of each template, drawn once at start: how to draw the brow's head
// (straight up from the inner corner of the eye, hairs rising) and its tail (on the line from the nose
// wing past the outer corner of the eye, hairs lying flat). PNG bytes.
class CoursePictures {
public:
    explicit CoursePictures(const BrowTemplates& templates);

    // "/course/<template>/bhead.png" or ".../btail.png".
    static std::string pathOf(std::string_view templateId, CoursePart part);

    // The picture at a path of pathOf(); absent for any other path.
    std::optional<std::string> pictureAt(std::string_view path) const;

private:
    std::map<std::string, std::string, std::less<>> picturesByPath_;
};

}  // namespace refserver
