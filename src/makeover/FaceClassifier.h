#pragma once

#include <mutex>

#include "platform/image/ObjectCascade.h"

namespace velorin {

// The frontal-face classifier that every face check shares: read from the app resource
// "haarcascade_frontalface_alt" of type "xml" by the first call that finds it, and kept for the life
// of the process. While none is loaded, every call looks again. Any thread, holding
// holdSharedFaceClassifier from the call until the classifier is no longer used.
//
// Nothing while the resource is missing (each such call writes "RROR: Could not load classifier
// cascade" to the system log) or while its file does not load (without a log line).
platform::ObjectCascade* sharedFaceClassifier();

// The right to load and use the shared classifier, which serves one thread at a time.
std::unique_lock<std::mutex> holdSharedFaceClassifier();

// Loads the classifier on the global queue, so that a check about to need it finds it read. Only
// when its resource is there, as the check itself writes the log line for a missing one.
void loadSharedFaceClassifierAhead();

// Forgets the loaded classifier, so that the next call reads the resource again.
void forgetSharedFaceClassifierForTesting();

}  // namespace velorin
