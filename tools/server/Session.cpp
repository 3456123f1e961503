#include "server/Session.h"

#include "server/BrowRemoval.h"

namespace refserver {

Session::Session(std::string id, Gender gender, cv::Mat photo, FaceLandmarks landmarks, FaceMeasures measures,
                 std::string pictureId, std::string firstRecommendation)
    : id_(std::move(id)),
      gender_(gender),
      photo_(std::move(photo)),
      landmarks_(landmarks),
      measures_(measures),
      pictureId_(std::move(pictureId)),
      currentTemplate_(std::move(firstRecommendation)) {}

cv::Mat Session::browless() const {
    const std::lock_guard lock(mutex_);
    if (browless_.empty()) {
        browless_ = removeBrows(photo_, landmarks_);
    }
    return browless_;
}

std::string Session::currentTemplate() const {
    const std::lock_guard lock(mutex_);
    return currentTemplate_;
}

void Session::setCurrentTemplate(std::string id) {
    const std::lock_guard lock(mutex_);
    currentTemplate_ = std::move(id);
}

}  // namespace refserver
