#pragma once

#include "platform/values/Value.h"

namespace velorin {

// The process entry's hand-over: makes a new AppDelegate the application's delegate and launches
// it; answers what the launch answers.
bool launchVelorin(const platform::Map& launchOptions = {});

// The whole process: "makeover ..." runs the makeover robot; otherwise the desktop host reads its
// options from the arguments (a usage error or "--help" prints the usage before anything of the
// app starts), the app launches, becomes active, and the main loop runs until the app is told to
// stop (its window closed; SIGINT or SIGTERM without a display), then the app ends. With
// "--exit-after-launch" among the options, it runs without any display only until nothing more is
// due after the launch. An address argument ("wx…://…", as the desktop passes for the app's
// schemes) goes to the app that already runs, through the socket in $XDG_RUNTIME_DIR, and the
// process ends; with no app running, this one launches and opens it through the delegate's
// open-address step. A running app takes the addresses handed over for as long as it runs.
// Answers the exit status.
int runVelorin(int argc, char** argv);

}  // namespace velorin
