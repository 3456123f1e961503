#pragma once

#include "platform/values/Value.h"

namespace velorin {

// The process entry's hand-over: makes a new AppDelegate the application's delegate and launches
// it; answers what the launch answers.
bool launchVelorin(const platform::Map& launchOptions = {});

// The whole process: the desktop host reads its options from the arguments, the app launches, and
// the main loop runs until the app is told to stop (its window closed; SIGINT or SIGTERM without
// a display), then the app ends. With "--exit-after-launch" among the host's options, it runs
// without any display only until nothing more is due after the launch. Answers the exit status.
int runVelorin(int argc, char** argv);

}  // namespace velorin
