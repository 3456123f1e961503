/*
 * Keeps one process-wide face cascade, loaded lazily from the main bundle the first time it is
 * asked for. A single mutex is held by callers while loading or using it.
 * loadSharedFaceClassifierAhead loads it on a background queue so the first check need not wait.
 * The testing hook drops it so the next request loads it again.
 */
#include "makeover/FaceClassifier.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"

namespace velorin {

namespace {

std::unique_ptr<platform::ObjectCascade>& loadedClassifier() {
    static std::unique_ptr<platform::ObjectCascade> classifier;
    return classifier;
}

std::optional<std::string> classifierPath() {
    return platform::Bundle::main().pathForResource("haarcascade_frontalface_alt", "xml");
}

}  // namespace

std::unique_lock<std::mutex> holdSharedFaceClassifier() {
    static std::mutex classifierInUse;
    return std::unique_lock(classifierInUse);
}

platform::ObjectCascade* sharedFaceClassifier() {
    std::unique_ptr<platform::ObjectCascade>& classifier = loadedClassifier();
    // The cascade is loaded once; later calls return the same object.
    if (!classifier) {
        const std::optional<std::string> path = classifierPath();
        // Without the resource file this logs and returns null, and it tries again on the next
        // call.
        if (!path) {
            platform::systemLog("RROR: Could not load classifier cascade");
            return nullptr;
        }
        classifier = platform::loadObjectCascade(*path);
    }
    return classifier.get();
}

void loadSharedFaceClassifierAhead() {
    // The background task is skipped when the resource file is absent.
    if (!classifierPath()) {
        return;
    }
    platform::DispatchQueue::global().async([] {
        // The lock is held while loading, so the load cannot overlap a caller that holds the same
        // lock.
        const std::unique_lock hold = holdSharedFaceClassifier();
        sharedFaceClassifier();
    });
}

void forgetSharedFaceClassifierForTesting() {
    const std::unique_lock hold = holdSharedFaceClassifier();
    loadedClassifier().reset();
}

}  // namespace velorin
