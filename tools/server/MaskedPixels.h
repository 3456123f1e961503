#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace refserver {

// The values of `picture` (one channel of T) where `mask` (CV_8UC1 of the same size) is not 0.
template <typename T>
std::vector<T> pixelsUnder(const cv::Mat& picture, const cv::Mat& mask) {
    std::vector<T> values;
    for (int y = 0; y < picture.rows; ++y) {
        const T* row = picture.ptr<T>(y);
        const unsigned char* inside = mask.ptr<unsigned char>(y);
        for (int x = 0; x < picture.cols; ++x) {
            if (inside[x] != 0) {
                values.push_back(row[x]);
            }
        }
    }
    return values;
}

// The value below which `share` (0 to 1) of `values` lie; reorders them. `values` must not be empty.
template <typename T>
T quantileOf(std::vector<T>& values, double share) {
    const auto at = values.begin() + std::ptrdiff_t(share * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

}  // namespace refserver
