#pragma once

#include <string_view>

namespace platform {

// Whether a file's name says it holds a picture the app decodes: a JPEG, PNG, BMP or WebP, by its
// extension in any case. Hidden files (a leading dot) never do.
bool isPictureFileName(std::string_view name);

}  // namespace platform
