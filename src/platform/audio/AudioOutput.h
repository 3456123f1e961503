#pragma once

namespace platform {

// Starts SDL's audio system the first time it is asked, and remembers the outcome: a machine
// without any audio driver answers NO from then on, once written to the system log.
bool audioOutputStarted();

}  // namespace platform
