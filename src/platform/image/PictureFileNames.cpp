#include "platform/image/PictureFileNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace platform {

bool isPictureFileName(std::string_view name) {
    const auto dot = name.rfind('.');
    if (name.empty() || name.front() == '.' || dot == std::string_view::npos) {
        return false;
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 5> kPictures{"jpg", "jpeg", "png", "bmp", "webp"};
    return std::find(kPictures.begin(), kPictures.end(), extension) != kPictures.end();
}

}  // namespace platform
