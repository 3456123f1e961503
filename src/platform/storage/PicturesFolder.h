#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's pictures folder, which is the photo library: the XDG user directory "PICTURES" (what
// `xdg-user-dir PICTURES` answers, read from the user-dirs file), else ~/Pictures. A folder set
// here (by a test, or a host that wants another library) wins. The folder is not created here.
// Thread-safe.
class PicturesFolder {
public:
    static std::string path();
    // Empty: the user's own again.
    static void setPath(std::string folder);
};

// The pictures folder a user-dirs file names (lines such as XDG_PICTURES_DIR="$HOME/Pictures"),
// with $HOME replaced by `home`; nothing when the file names none, names a relative one, or names
// the home folder itself (the user has no pictures folder).
std::optional<std::string> picturesFolderInUserDirs(std::string_view userDirs, const std::string& home);

}  // namespace platform
