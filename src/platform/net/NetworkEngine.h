#pragma once

#include <cstdint>
#include <functional>

#include "platform/net/TransferSetup.h"

namespace platform {

using TransferId = std::uint64_t;
// Runs on the main run loop with what the transfer ended with.
using TransferCompletion = std::function<void(TransferOutcome)>;

// Starts the transfer on the main run loop and returns at once; from another thread, the start is
// posted to the main loop. Unless the transfer is cancelled first, its completion runs on the main
// run loop exactly once, after any retries, in a task of its own.
TransferId startTransfer(TransferSetup setup, TransferCompletion completion);

// Stops the transfer if it is still running; its completion is never called. Whatever the
// completion holds is released on the main run loop, where its owner lives, in a task of its own.
void cancelTransfer(TransferId id);

}  // namespace platform
