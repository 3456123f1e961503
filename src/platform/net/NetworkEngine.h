#pragma once

#include <cstdint>
#include <functional>

#include "platform/net/TransferSetup.h"

namespace platform {

using TransferId = std::uint64_t;
// Runs on the main run loop with what the transfer ended with.
using TransferCompletion = std::function<void(TransferOutcome)>;

// Hands the transfer to the process's network thread and returns at once. Unless the transfer is
// cancelled first, its completion is posted to the main run loop exactly once, after any retries.
TransferId startTransfer(TransferSetup setup, TransferCompletion completion);

// Stops the transfer if it is still running; its completion is never called. Whatever the
// completion holds is released on the main run loop, where its owner lives.
void cancelTransfer(TransferId id);

}  // namespace platform
