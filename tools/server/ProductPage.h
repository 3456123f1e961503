#pragma once

#include <string>

namespace refserver {

// The page that the upload answer's "externalLink" names: the brow kit that the try-on advertises.
inline constexpr const char* productPagePath = "/product/browkit";

std::string productPageHtml();

}  // namespace refserver
