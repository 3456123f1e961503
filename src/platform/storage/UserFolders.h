#pragma once

#include <string>

namespace platform {

// The user's own folders, outside the app's data root.

// $HOME, else the account's home folder, else ".".
std::string homeFolder();

// The user's pictures folder: what `xdg-user-dir PICTURES` answers, else "<home>/Pictures". The
// tool answers the home folder itself when no pictures folder is configured, which counts as none:
// pictures do not belong loose in the home folder. Runs the tool at every call.
std::string picturesFolder();

}  // namespace platform
