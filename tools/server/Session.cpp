/*
 * Holds one upload's face data and photo. The photo is turned into a try-on canvas on first demand
 * under canvasMutex_, and footprint_ follows that change. The current template has its own mutex,
 * so makeovers can read and set it without waiting on a canvas being built.
 */
#include "server/Session.h"

namespace refserver {

// footprint_ is initialised after photo_, id_ and pictureId_ because it is declared after them, so
// both ownFootprint and the photo's size see their final values.
Session::Session(std::string id, Gender gender, cv::Mat photo, FaceLandmarks landmarks, FaceMeasures measures,
                 std::string pictureId, std::string firstRecommendation)
    : id_(std::move(id)),
      gender_(gender),
      landmarks_(landmarks),
      measures_(measures),
      pictureId_(std::move(pictureId)),
      photo_(std::move(photo)),
      footprint_(ownFootprint() + photo_.total() * photo_.elemSize()),
      currentTemplate_(std::move(firstRecommendation)) {}

// Counts the object and its two id buffers; currentTemplate_'s buffer is left out.
std::size_t Session::ownFootprint() const { return sizeof(*this) + id_.capacity() + pictureId_.capacity(); }

std::shared_ptr<const TryOnCanvas> Session::canvas(const BrowTemplates& templates, int quality) {
    const std::lock_guard lock(canvasMutex_);
    // A failed make keeps the photo, so a later call tries again. A session whose photo is already
    // gone returns the canvas it has.
    if (!canvas_ && !photo_.empty()) {
        if (auto made = TryOnCanvas::make(photo_, landmarks_, templates, quality)) {
            canvas_ = std::make_shared<const TryOnCanvas>(std::move(*made));
            // The canvas now holds what is drawn on, so the photo's pixels are released. The store
            // learns of the new size only when footprintChanged is called.
            photo_ = cv::Mat();
            footprint_ = ownFootprint() + canvas_->footprint();
        }
    }
    return canvas_;
}

std::string Session::currentTemplate() const {
    const std::lock_guard lock(templateMutex_);
    return currentTemplate_;
}

void Session::setCurrentTemplate(std::string id) {
    const std::lock_guard lock(templateMutex_);
    currentTemplate_ = std::move(id);
}

}  // namespace refserver
