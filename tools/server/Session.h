#pragma once

#include "server/BrowTemplates.h"
#include "server/FaceLandmarks.h"
#include "server/FaceMeasures.h"
#include "server/TemplateTable.h"
#include "server/TryOnCanvas.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace refserver {

// What one upload leaves for the makeovers that follow it: the photo, its face and its advice.
class Session {
public:
    Session(std::string id, Gender gender, cv::Mat photo, FaceLandmarks landmarks, FaceMeasures measures,
            std::string pictureId, std::string firstRecommendation);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& id() const { return id_; }
    Gender gender() const { return gender_; }
    const FaceLandmarks& landmarks() const { return landmarks_; }
    const FaceMeasures& measures() const { return measures_; }
    const std::string& pictureId() const { return pictureId_; }

    // What the makeovers draw on, made from the photo on the first call; the photo then goes. Null
    // when it cannot be made.
    std::shared_ptr<const TryOnCanvas> canvas(const BrowTemplates& templates, int quality);

    // The memory the session keeps: the photo until the canvas is made, then the canvas.
    std::size_t footprint() const { return footprint_; }

    // The template of the latest makeover, or the first recommendation before any.
    std::string currentTemplate() const;
    void setCurrentTemplate(std::string id);

private:
    std::size_t ownFootprint() const;

    const std::string id_;
    const Gender gender_;
    const FaceLandmarks landmarks_;
    const FaceMeasures measures_;
    const std::string pictureId_;

    std::mutex canvasMutex_;
    cv::Mat photo_;
    std::shared_ptr<const TryOnCanvas> canvas_;
    std::atomic<std::size_t> footprint_;

    mutable std::mutex templateMutex_;
    std::string currentTemplate_;
};

}  // namespace refserver
