#pragma once

#include "server/FaceLandmarks.h"
#include "server/FaceMeasures.h"
#include "server/TemplateTable.h"

#include <opencv2/core.hpp>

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
    const cv::Mat& photo() const { return photo_; }
    const FaceLandmarks& landmarks() const { return landmarks_; }
    const FaceMeasures& measures() const { return measures_; }
    const std::string& pictureId() const { return pictureId_; }

    // The photo with the user's own brows removed, made on the first makeover and kept.
    cv::Mat browless() const;

    // The template of the latest makeover, or the first recommendation before any.
    std::string currentTemplate() const;
    void setCurrentTemplate(std::string id);

private:
    const std::string id_;
    const Gender gender_;
    const cv::Mat photo_;
    const FaceLandmarks landmarks_;
    const FaceMeasures measures_;
    const std::string pictureId_;

    mutable std::mutex mutex_;
    mutable cv::Mat browless_;
    std::string currentTemplate_;
};

}  // namespace refserver
