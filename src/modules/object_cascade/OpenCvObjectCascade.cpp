/*
 * Loads an OpenCV cascade classifier file and runs its multi-scale detection behind
 * platform::ObjectCascade. velorinReadObjectCascade creates one and passes ownership to the caller
 * only when the file loaded.
 */
#include <opencv2/objdetect.hpp>

#include "modules/ObjectCascadeModule.h"

namespace {

class OpenCvObjectCascade : public platform::ObjectCascade {
public:
    bool load(const char* path) {
        try {
            // A file that reads but leaves the classifier empty still counts as a failure.
            return classifier_.load(path) && !classifier_.empty();
        } catch (const cv::Exception&) {
            return false;
        }
    }

    std::vector<cv::Rect> detectMultiScale(const cv::Mat& grey, double scaleStep, int minimumNeighbours,
                                           bool cannyPruning, cv::Size smallest, cv::Size largest) override {
        std::vector<cv::Rect> found;
        try {
            classifier_.detectMultiScale(grey, found, scaleStep, minimumNeighbours,
                                         cannyPruning ? cv::CASCADE_DO_CANNY_PRUNING : 0, smallest, largest);
        } catch (const std::exception&) {
            // Any exception answers with no rectangles rather than a partial list.
            return {};
        }
        return found;
    }

private:
    cv::CascadeClassifier classifier_;
};

}  // namespace

extern "C" platform::ObjectCascade* velorinReadObjectCascade(const char* path) {
    try {
        auto cascade = std::make_unique<OpenCvObjectCascade>();
        return cascade->load(path) ? cascade.release() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}
