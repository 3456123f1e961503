#include "server/BrowHairGrain.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double flowReach = 3.0;  // template pixels: a few hairs' widths decide their way
constexpr int flowCoarsening = 4;
// A hair is about this wide on the template; on the photo it shows as a stroke of its own from
// resolvedHair pixels on and melts into an even shade below lostHair.
constexpr double templateHairWidth = 1.5;
constexpr double resolvedHair = 1.1;
constexpr double lostHair = 0.6;
// The spread of a real brow's darkness from one pixel to the next, as a share of its darkness,
// where its hairs are thinner than a pixel: each pixel holds a few hairs, more or fewer by chance.
constexpr double fullGrain = 0.25;
constexpr double streakStep = 0.6;  // pixels between the samples of a streak
constexpr std::array<float, 5> streakWeights{1, 2, 3, 2, 1};

}  // namespace

cv::Mat hairFlowOf(const cv::Mat& mask) {
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(mask, dx, CV_32F, 1, 0);
    cv::Sobel(mask, dy, CV_32F, 0, 1);
    cv::Mat flow;
    cv::merge(std::vector<cv::Mat>{dx.mul(dx) - dy.mul(dy), 2 * dx.mul(dy)}, flow);
    cv::GaussianBlur(flow, flow, cv::Size(), flowReach);
    // The way of the hairs changes over a few hairs' widths: a coarser field holds it, and is
    // cheaper to bring to the size of each brow.
    cv::resize(flow, flow, cv::Size(), 1.0 / flowCoarsening, 1.0 / flowCoarsening, cv::INTER_AREA);
    return flow;
}

double hairGrainAmount(double shrink) {
    const double hairOnPhoto = templateHairWidth * shrink;
    return fullGrain * std::clamp((resolvedHair - hairOnPhoto) / (resolvedHair - lostHair), 0.0, 1.0);
}

void addHairGrain(cv::Mat& opacity, const cv::Mat& flow, double amount, std::uint64_t seed) {
    if (amount <= 0.0 || opacity.empty()) {
        return;
    }
    cv::Mat noise(opacity.size(), CV_32F);
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0.0, 1.0);

    // The way of the hairs at every pixel: across the edges whose doubled angle the flow holds.
    cv::Mat flowHere;
    cv::resize(flow, flowHere, opacity.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat doubled[2];
    cv::split(flowHere, doubled);
    cv::Mat edge;
    cv::phase(doubled[0], doubled[1], edge);
    cv::Mat alongX;
    cv::Mat alongY;
    cv::polarToCart(cv::Mat(), edge * 0.5 + pi / 2.0, alongX, alongY);

    cv::Mat columns(1, opacity.cols, CV_32F);
    for (int x = 0; x < opacity.cols; ++x) {
        columns.at<float>(x) = float(x);
    }
    cv::Mat rows(opacity.rows, 1, CV_32F);
    for (int y = 0; y < opacity.rows; ++y) {
        rows.at<float>(y) = float(y);
    }
    const cv::Mat gridX = cv::repeat(columns, opacity.rows, 1);
    const cv::Mat gridY = cv::repeat(rows, 1, opacity.cols);
    cv::Mat streaks = cv::Mat::zeros(opacity.size(), CV_32F);
    const int half = int(streakWeights.size() / 2);
    for (int step = -half; step <= half; ++step) {
        cv::Mat sampled;
        cv::remap(noise, sampled, gridX + alongX * (step * streakStep), gridY + alongY * (step * streakStep),
                  cv::INTER_LINEAR, cv::BORDER_REFLECT);
        streaks += sampled * streakWeights[std::size_t(step + half)];
    }
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(streaks, mean, spread);
    if (spread[0] <= 0.0) {
        return;
    }
    const cv::Mat grain = 1.0 + (streaks - mean[0]) * (amount / spread[0]);
    opacity = cv::min(cv::max(opacity.mul(grain), 0.0), 1.0);
}

}  // namespace refserver
