#pragma once

#include <string>

namespace velorin {

// Opens the product link of the upload answer in the desktop's browser. Only web pages leave the
// app: the link comes from the server, and a desktop would hand any other scheme to whatever
// program claims it; anything else is one system-log line. Answers whether it was handed over.
bool openProductLink(const std::string& purhaseURL);

}  // namespace velorin
