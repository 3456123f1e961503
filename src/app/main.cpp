#include <string>
#include <string_view>
#include <vector>

#include "app/AppLaunch.h"
#include "app/MakeoverRobot.h"
#include "diagnostics/Tracking.h"

int main(int argc, char** argv) {
    velorin::installTrackingHooks();
    if (argc > 1 && std::string_view(argv[1]) == "makeover") {
        return velorin::runMakeoverRobot(std::vector<std::string>(argv + 2, argv + argc));
    }
    return velorin::runVelorin(argc, argv);
}
