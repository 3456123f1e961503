#pragma once

#include <string_view>

namespace refserver {

// Whether libjpeg reads a JPEG's whole picture: a file cut short or damaged in its coded data
// still decodes, with only a warning, to a picture whose rest is grey or smeared blocks. A file
// that lacks its end marker alone, or has stray bytes between markers, is whole. A progressive file
// of far more scans than any encoder writes is not: each scan is another pass over the picture.
// Reads the picture at an eighth of its size, which decodes every coded bit at little cost.
bool jpegReadsWhole(std::string_view bytes);

}  // namespace refserver
