/*
 * Turns the host's command-line arguments into HostOptions and points the platform's singletons at
 * them. parseHostOptions walks the arguments once: the two flags set booleans, and every other
 * name must be a key of the valueOptions table, whose reader checks and stores the value or
 * returns the error that ends parsing at once. positiveNumber and screenSize do the numeric checks
 * behind --scale and --size. applyHostOptions then applies the result, and without --resources it
 * falls back to a folder found beside the installed program.
 */
#include "platform/host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "platform/camera/AVCaptureDevice.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UIScreen.h"

namespace platform {
namespace {

// Upper bounds for --scale and for each --size side; a value equal to a bound still passes, since
// the checks reject only larger ones.
constexpr double kLargestScale = 8;
constexpr double kLargestSide = 10000;

// Accepts only text that from_chars reads whole as a finite number above zero: "2px", "", "inf",
// "nan", "0" and "-1" all give nothing, and so do "+2" and " 2", since from_chars takes no leading
// sign or space.
std::optional<double> positiveNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "WxH" in points, each side a positive number.
std::optional<Size> screenSize(std::string_view text) {
    // The first 'x' or 'X' splits the text, so "375x667" gives 375 by 667, while "375x667x2" fails
    // because "667x2" is not a whole number.
    const auto separator = text.find_first_of("xX");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = positiveNumber(text.substr(0, separator));
    const auto height = positiveNumber(text.substr(separator + 1));
    // Sides may be fractional, so "320.5x568" passes, while "20000x10" fails on its width.
    if (!width || !height || *width > kLargestSide || *height > kLargestSide) {
        return std::nullopt;
    }
    return Size{*width, *height};
}

using ValueReader = std::function<std::optional<HostOptionsError>(HostOptions&, const std::string&)>;

// Built once, on first use. Each reader either stores its value and returns no error, or returns
// the message that parseHostOptions hands back unchanged; the path options keep any non-empty text
// as it is, without checking that it exists.
const std::map<std::string, ValueReader, std::less<>>& valueOptions() {
    static const std::map<std::string, ValueReader, std::less<>> options{
        {"--data-dir",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             options.dataDirectory = value;
             return std::nullopt;
         }},
        {"--resources",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             options.resourceDirectory = value;
             return std::nullopt;
         }},
        {"--size",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             const auto size = screenSize(value);
             if (!size) {
                 return HostOptionsError{"--size wants WIDTHxHEIGHT in points, such as 375x667, not \"" + value + "\""};
             }
             options.screenSize = *size;
             return std::nullopt;
         }},
        {"--scale",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             const auto scale = positiveNumber(value);
             // The scale must lie above 0 and at most 8: "8" passes, while "8.5" and "0" fail.
             if (!scale || *scale > kLargestScale) {
                 return HostOptionsError{"--scale wants a number of pixels per point from above 0 to 8, not \"" + value + "\""};
             }
             options.scale = *scale;
             return std::nullopt;
         }},
        {"--screenshot",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             options.screenshotPath = value;
             return std::nullopt;
         }},
        {"--camera",
         [](HostOptions& options, const std::string& value) -> std::optional<HostOptionsError> {
             options.cameraPath = value;
             return std::nullopt;
         }},
    };
    return options;
}

// Next to an installed program, resources live in ../share/velorin/resources.
std::optional<std::string> installedResources() {
    std::error_code error;
    // The running program's path comes from the /proc link; when that link cannot be read, no
    // installed folder is found.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    // Two parent_path steps go from the program file up past its own folder to the prefix above,
    // and the resources path is built under that prefix.
    const auto resources = program.parent_path().parent_path() / "share" / "velorin" / "resources";
    // Only an existing directory counts; a missing path and a filesystem error both give nothing.
    if (!std::filesystem::is_directory(resources, error)) {
        return std::nullopt;
    }
    return resources.string();
}

}  // namespace

std::variant<HostOptions, HostOptionsError> parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    // Later arguments overwrite earlier ones, so "--scale 2 --scale 3" ends with a scale of 3.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string name = arguments[index];
        if (name == "--help" || name == "-h") {
            options.showHelp = true;
            continue;
        }
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        // Only as the very first argument is "screenshot" taken as a subcommand; anywhere else it
        // is an unknown option, and a value consumed by the option before it never reaches this
        // check.
        if (name == "screenshot" && index == 0) {
            name = "--screenshot";
        }
        std::optional<std::string> value;
        // Only names starting with "--" are split, at the first "=": "--size=375x667" gives the
        // name "--size" and the value "375x667", while "--data-dir=a=b" keeps "a=b" as the value.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto reader = valueOptions().find(name);
        // The message quotes the argument as typed, including any "=value".
        if (reader == valueOptions().end()) {
            return HostOptionsError{"unknown option \"" + arguments[index] + "\""};
        }
        if (!value) {
            if (index + 1 >= arguments.size()) {
                return HostOptionsError{name + " wants a value"};
            }
            // The next argument is taken as the value even when it starts with "--", so
            // "--data-dir --headless" sets the data root to "--headless".
            value = arguments[++index];
        }
        // Catches both "--size=" and an empty next argument.
        if (value->empty()) {
            return HostOptionsError{name + " wants a value"};
        }
        if (auto error = reader->second(options, *value)) {
            return *error;
        }
    }
    // --help does not stop parsing, so "--help --bogus" still returns the error for "--bogus".
    return options;
}

std::string hostOptionsHelp(const std::string& programName) {
    return "Usage: " + programName + " [options]\n"
           "       " + programName + " screenshot OUT.png [options]\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR       the app's data root (default: velorin in the XDG data home)\n"
           "  --resources DIR      the app's resource bundle (default: the installed one, else the source tree's)\n"
           "  --size WxH           the main screen in points (default: 375x667)\n"
           "  --scale N            pixels per point (default: 2)\n"
           "  --headless           run without any display\n"
           "  --screenshot OUT.png run until the app settles, write the key window as a PNG and exit\n"
           "  --camera PATH        a still image, or a folder of frames played in a loop, as the camera\n"
           "  --help               show this text\n"
           "\n"
           "In the window: the left mouse button is a finger; with Ctrl held a second finger mirrors it\n"
           "around the window's centre (pinch, rotate); the wheel pinches, Shift with the wheel rotates.\n";
}

void applyHostOptions(const HostOptions& options) {
    if (options.dataDirectory) {
        AppFolders::setDataRoot(*options.dataDirectory);
    }
    if (options.resourceDirectory) {
        Bundle::main().setResourcePath(*options.resourceDirectory);
    } else if (const auto installed = installedResources()) {
        Bundle::main().setResourcePath(*installed);
    }
    UIScreen::mainScreen().setBounds(Rect({0, 0}, options.screenSize));
    UIScreen::mainScreen().setScale(options.scale);
    if (options.cameraPath) {
        // The camera path becomes the only picture camera, with its other two fields left empty.
        AVCaptureDevice::usePictureCameras({PictureCamera{*options.cameraPath, {}, {}}});
    }
}

}  // namespace platform
