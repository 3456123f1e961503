#pragma once

#include <string>

namespace platform {

// The app's own folders under one data root: by default "velorin" in the XDG data home
// ($XDG_DATA_HOME, else ~/.local/share); the desktop host or a test may set another root.
// Folders are not created here; whoever writes into one creates it. Setting an empty root returns
// to the default. Thread-safe.
class AppFolders {
public:
    static std::string dataRoot();
    static void setDataRoot(std::string root);
    static std::string documents();    // <root>/Documents
    static std::string preferences();  // <root>/Library/Preferences
    static std::string caches();       // <root>/Library/Caches
    // The user's home folder: $HOME, else the user database's.
    static std::string home();
};

}  // namespace platform
