#pragma once

#include "server/BrowTemplates.h"
#include "server/FaceLandmarker.h"

#include <opencv2/core.hpp>

#include <string>

namespace servertest {

// The server's face models and templates, loaded once for the whole test binary.
const refserver::FaceLandmarker& landmarker();
const refserver::BrowTemplates& browTemplates();

// A photo of tests/fixtures, decoded, and the landmarks of the face the server would take.
struct FacePhoto {
    cv::Mat photo;
    refserver::FaceLandmarks landmarks;
};

FacePhoto facePhoto(const std::string& fixture);

// How a face drawn from landmarks is lit and what grows around its brows.
struct FaceDrawing {
    double shadeAcross = 0.0;  // the share of the light lost from the left-hand brow's tail to the right-hand one's
    double shadeFrom = 0.0;    // the share of that way at which the light starts to fall
    double fringeReach = 0.0;  // brow lengths beyond the brows over which fine hairs darken the skin by a tenth
    double grain = 4.0;        // grey levels: the spread of the skin's grain
    double grainSize = 0.0;    // pixels: how wide its flecks are, 0 for grain as fine as the pixels
    double creaseAbove = 0.0;  // brow lengths above each upper lid at which its crease runs, 0 for none
    double hairsDownTo = 0.0;  // brow lengths above each upper lid down to which brow hairs hang, 0 for none
    double ridgeLight = 0.0;   // the share by which the skin within a tenth of a brow length of the brows is
                               // lighter than the rest, as on a brow ridge facing the light
};

// A face drawn from `landmarks` on a picture of `size`: evenly coloured, grained skin, dark eyes, and dark
// brown brows along the brow landmarks; `browless` is the same picture without the brows or their fringe,
// and with the lids' creases if it has them. `crease` and `hairsOnLids` are 255 where those show.
struct DrawnFace {
    cv::Mat photo;
    cv::Mat browless;
    cv::Mat crease;
    cv::Mat hairsOnLids;
};

DrawnFace drawnFace(const refserver::FaceLandmarks& landmarks, cv::Size size, const FaceDrawing& drawing);

// How far the brightness of `filled` over `where` departs from that of the face's `browless` picture,
// as a share of the latter.
double levelOffSkin(const cv::Mat& filled, const DrawnFace& face, const cv::Mat& where);

// 255 on both eyes, grown by `margin` pixels.
cv::Mat eyesOf(cv::Size size, const refserver::FaceLandmarks& landmarks, int margin);

}  // namespace servertest
