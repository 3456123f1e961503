#include "makeover/FaceClassifier.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"

namespace velorin {

namespace {

std::unique_ptr<cv::CascadeClassifier>& loadedClassifier() {
    static std::unique_ptr<cv::CascadeClassifier> classifier;
    return classifier;
}

std::unique_ptr<cv::CascadeClassifier> readClassifier(const std::string& path) {
    auto classifier = std::make_unique<cv::CascadeClassifier>();
    try {
        if (!classifier->load(path) || classifier->empty()) {
            return nullptr;
        }
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return classifier;
}

}  // namespace

cv::CascadeClassifier* sharedFaceClassifier() {
    std::unique_ptr<cv::CascadeClassifier>& classifier = loadedClassifier();
    if (!classifier) {
        const std::optional<std::string> path =
            platform::Bundle::main().pathForResource("haarcascade_frontalface_alt", "xml");
        if (!path) {
            platform::systemLog("RROR: Could not load classifier cascade");
            return nullptr;
        }
        classifier = readClassifier(*path);
    }
    return classifier.get();
}

void forgetSharedFaceClassifierForTesting() {
    loadedClassifier().reset();
}

}  // namespace velorin
