#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>
#include <opencv2/quality/qualitybrisque.hpp>

#include <optional>
#include <string>
#include <vector>

namespace browquality {

// Where the measures look, drawn from the landmarks alone so that they judge the removal and the
// rendering without sharing their idea of where a brow is. 255 inside, the size of the photo.
struct MeasureRegions {
    // One stretch of a brow, between two of its landmarks, and the forehead skin right above it.
    struct Stretch {
        cv::Mat brow;
        cv::Mat foreheadSkin;
    };

    cv::Mat brows;         // the band the brow hairs cover, along both brows' landmarks
    cv::Mat foreheadSkin;  // the skin of a band above the brows: its bright part, so that a fringe of hair drops out
    std::vector<Stretch> stretches;  // the stretches of both brows that have forehead skin above them
};

MeasureRegions measureRegions(const cv::Mat& bgrPhoto, const refserver::FaceLandmarks& landmarks);

// The pixels that the removal changed: 255 where `browless` differs from the photo.
cv::Mat changedRegion(const cv::Mat& bgrPhoto, const cv::Mat& browless);

// How much of the skin's fine texture the filled region keeps: the spread of the high-pass image
// (the picture minus its Gaussian blur of sigma 1.5) where the brows were, inside the changed region
// and away from its border (the seam has a measure of its own), over that in the forehead skin. A
// flat patch scores near 0; skin as textured as the forehead scores 1; hair left over scores more.
double textureKept(const cv::Mat& browless, const cv::Mat& changed, const MeasureRegions& regions,
                   const refserver::FaceLandmarks& landmarks);

// How visible the changed region's outline is: the mean gradient magnitude along its border over
// that in the skin around it, both where they run over skin (a lid's crease or a lash has edges of
// its own, whatever the removal did). No seam scores about 1.
double seam(const cv::Mat& browless, const cv::Mat& changed, const refserver::FaceLandmarks& landmarks);

// How much darker the brow band is than the forehead skin, as a fraction of the skin's brightness:
// near 0 when the brows are gone, well above it while they show. Each stretch of a brow is judged
// against the forehead skin right above it, so that the light falling off towards the temples or
// across a face lit from one side does not count as brow.
double browDarkness(const cv::Mat& picture, const MeasureRegions& regions);

// The part of the picture around both brows and down to the eyes, for judging it by eye or by score.
cv::Rect browCrop(cv::Size photoSize, const refserver::FaceLandmarks& landmarks);

// The natural-image score BRISQUE of OpenCV's quality module (lower is more natural), with the
// model files of `modelFolder`, of a picture brought down to a width of 512 pixels when wider;
// nothing when the files cannot be read.
class NaturalImageScore {
public:
    static std::optional<NaturalImageScore> load(const std::string& modelFolder);
    double of(const cv::Mat& picture) const;

private:
    explicit NaturalImageScore(cv::Ptr<cv::quality::QualityBRISQUE> brisque);

    cv::Ptr<cv::quality::QualityBRISQUE> brisque_;
};

}  // namespace browquality
