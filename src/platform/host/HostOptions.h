#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

// What the desktop host reads from its command line; the app inside reads nothing of it.
struct HostOptions {
    // The app's data root; the platform's default when none.
    std::optional<std::string> dataDirectory;
    // The app's resource bundle; the installed one, else the source tree's, when none.
    std::optional<std::string> resourceDirectory;
    // The main screen, in points, and its pixels per point.
    Size screenSize{375, 667};
    double scale = 2;
    // Runs without any display.
    bool headless = false;
    // Runs until the app settles, writes the key window there as a PNG and exits.
    std::optional<std::string> screenshotPath;
    // A still image, or a folder of frames played in a loop, that stands in for the webcam.
    std::optional<std::string> cameraPath;
    bool showHelp = false;

    friend bool operator==(const HostOptions&, const HostOptions&) = default;
};

struct HostOptionsError {
    std::string message;
    friend bool operator==(const HostOptionsError&, const HostOptionsError&) = default;
};

// Reads the arguments after the program's name. Options take their value as the next argument or
// after "=" ("--scale 3", "--scale=3"); "screenshot OUT.png" is the same as "--screenshot OUT.png".
std::variant<HostOptions, HostOptionsError> parseHostOptions(const std::vector<std::string>& arguments);

// The usage text that --help prints.
std::string hostOptionsHelp(const std::string& programName);

// Points the platform at the options' folders, screen and camera: the data root, the main bundle's
// resources, the main screen's bounds and scale, and the picture camera.
void applyHostOptions(const HostOptions& options);

}  // namespace platform
