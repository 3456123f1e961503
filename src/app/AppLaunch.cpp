#include "app/AppLaunch.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostOptions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"

namespace velorin {
namespace {

constexpr std::string_view kExitAfterLaunch = "--exit-after-launch";

// The launch as a smoke test: no display, the main loop until idle, then the end.
int launchAndExit(const std::string& program, const std::vector<std::string>& arguments) {
    const auto parsed = platform::parseHostOptions(arguments);
    if (const auto* failure = std::get_if<platform::HostOptionsError>(&parsed)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), failure->message.c_str());
        return 2;
    }
    const platform::HostOptions& options = std::get<platform::HostOptions>(parsed);
    if (options.showHelp) {
        std::fputs(platform::hostOptionsHelp(program).c_str(), stdout);
        return 0;
    }
    platform::applyHostOptions(options);
    launchVelorin();
    platform::UIApplication::sharedApplication().becomeActive();
    platform::RunLoop::main().runUntilIdle();
    platform::terminateApplication();
    return 0;
}

}  // namespace

bool launchVelorin(const platform::Map& launchOptions) {
    return platform::runApplication(std::make_shared<AppDelegate>(), launchOptions);
}

int runVelorin(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "velorin";
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const auto exitAfterLaunch = std::find(arguments.begin(), arguments.end(), kExitAfterLaunch);
    if (exitAfterLaunch != arguments.end()) {
        arguments.erase(exitAfterLaunch);
        return launchAndExit(program, arguments);
    }
    const int status = platform::runDesktopHost(argc, argv, [] { launchVelorin(); });
    platform::terminateApplication();
    return status;
}

}  // namespace velorin
