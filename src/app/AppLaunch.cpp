#include "app/AppLaunch.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/AppDelegate.h"
#include "app/MakeoverRobot.h"
#include "diagnostics/Tracking.h"
#include "platform/clients/KeychainEntry.h"
#include "platform/host/AddressHandOver.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostOptions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/web/WebViewPage.h"

namespace velorin {
namespace {

constexpr std::string_view kExitAfterLaunch = "--exit-after-launch";
constexpr const char* kHandOverName = "velorin";

std::string help(const std::string& program) {
    return platform::hostOptionsHelp(program) + "\n" +
           "       " + program + " URL [options]   open an address of the app's schemes, in the running app if one runs\n" +
           "       " + program + " --exit-after-launch [options]   launch without a display, settle and end\n" +
           "       " + program + " makeover --photo PATH --gender woman|man --out RESULT.jpg [--data-dir DIR] [--resources DIR]\n" +
           "                       make over a photo as a user would and write the result image\n";
}

// `velorin URL`, as the desktop starts the app for one of its address schemes: the first argument
// that is no option and has the "scheme://" form of the app's schemes (no file path has it).
std::optional<std::string> takeAddressArgument(std::vector<std::string>& arguments) {
    const auto found = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return !argument.starts_with("-") && argument.find("://") != std::string::npos &&
               platform::isHandableAddress(argument);
    });
    if (found == arguments.end()) {
        return std::nullopt;
    }
    std::string address = *found;
    arguments.erase(found);
    return address;
}

// The delegate's open-address step, as for an address that another app asks this one to open.
void openAddress(const std::string& address) {
    platform::UIApplication& application = platform::UIApplication::sharedApplication();
    if (const auto& delegate = application.delegate()) {
        delegate->openURL(application, address, "", platform::Value());
    }
}

void launchWith(const std::optional<std::string>& address) {
    launchVelorin();
    if (address) {
        openAddress(*address);
    }
}

// The launch as a smoke test: no display, the main loop until idle, then the end.
int launchAndExit(const platform::HostOptions& options, const std::optional<std::string>& address) {
    platform::applyHostOptions(options);
    launchWith(address);
    platform::UIApplication::sharedApplication().becomeActive();
    platform::RunLoop::main().runUntilIdle();
    platform::terminateApplication();
    return 0;
}

}  // namespace

bool launchVelorin(const platform::Map& launchOptions) {
    // Home pages are laid out and drawn by litehtml in every run, windowed or not.
    platform::installLitehtmlWebViewEngine();
    return platform::runApplication(std::make_shared<AppDelegate>(), launchOptions);
}

int runVelorin(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "velorin";
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (!arguments.empty() && arguments.front() == "makeover") {
        return runMakeoverRobot(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    const auto exitAfterLaunch = std::find(arguments.begin(), arguments.end(), kExitAfterLaunch);
    const bool launchOnly = exitAfterLaunch != arguments.end();
    if (launchOnly) {
        arguments.erase(exitAfterLaunch);
    }
    const std::optional<std::string> address = takeAddressArgument(arguments);

    // Every usage error and the help come before anything of the app starts or logs.
    const auto parsed = platform::parseHostOptions(arguments);
    if (const auto* failure = std::get_if<platform::HostOptionsError>(&parsed)) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), failure->message.c_str(), help(program).c_str());
        return 2;
    }
    const platform::HostOptions& options = std::get<platform::HostOptions>(parsed);
    if (options.showHelp) {
        std::fputs(help(program).c_str(), stdout);
        return 0;
    }

    const auto socketPath = platform::handOverSocketPath(kHandOverName);
    if (address && socketPath && platform::handAddressToRunningApp(*socketPath, *address)) {
        return 0;
    }
    installTrackingHooks();
    if (launchOnly) {
        return launchAndExit(options, address);
    }
    std::optional<platform::AddressListener> listener;
    if (socketPath && !options.screenshotPath) {
        listener.emplace(*socketPath, openAddress);
    }
    // A run in the user's desktop window keeps the user id in the session's keyring when there is
    // one; headless runs and screenshots keep to the data root's files.
    platform::KeychainEntry::allowSecretService(!options.headless && !options.screenshotPath);
    std::vector<char*> hostArgv{argv[0]};
    for (std::string& argument : arguments) {
        hostArgv.push_back(argument.data());
    }
    const int status = platform::runDesktopHost(static_cast<int>(hostArgv.size()), hostArgv.data(),
                                                [&address] { launchWith(address); });
    platform::terminateApplication();
    return status;
}

}  // namespace velorin
