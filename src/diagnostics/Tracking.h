#pragma once

namespace velorin {

// Writes an "Action:<selector>" line for every action message any control sends, before it is
// delivered, and a "Page:<class name>" line whenever a screen's base will-appear step has run.
// Installed once per process before the app runs; later calls do nothing.
void installTrackingHooks();

}  // namespace velorin
