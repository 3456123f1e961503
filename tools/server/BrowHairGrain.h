#pragma once

#include <opencv2/core.hpp>

#include <cstdint>

namespace refserver {

// Which way the hairs of a template lie, read from its strokes: per pixel, the doubled angle of
// the strokes' edges (cos 2a, sin 2a), weighted by how clearly they show (CV_32FC2). Doubled angles
// average rightly, so the field can be shrunk with the template.
cv::Mat hairFlowOf(const cv::Mat& mask);

// How strongly a template drawn at `shrink` of its size needs the grain of hairs put back: none
// while its own strokes are wide enough to show on the photo, all of it once they are thinner
// than a pixel and the shrinking has averaged them into an even shade.
double hairGrainAmount(double shrink);

// Puts back into a shrunk opacity (CV_32F, 0 to 1) the grain that its hairs give a real brow at
// that size: each pixel holds some more hairs or some fewer, in short streaks along the hairs'
// way (`flow`, hairFlowOf shrunk alike), so the brow is no even shade and skin shows between hairs.
// `amount` is the spread of the opacity, as a share of it; the same seed gives the same grain.
void addHairGrain(cv::Mat& opacity, const cv::Mat& flow, double amount, std::uint64_t seed);

}  // namespace refserver
