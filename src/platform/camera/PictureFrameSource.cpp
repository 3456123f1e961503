/*
 * Serves as a camera made from files. open loads either one still picture, which every read
 * returns, or a sorted and capped list of the picture files in a folder, which read cycles
 * through. read keeps to kFramesPerSecond by sleeping until a due time and then moving that time
 * forward.
 */
#include "platform/camera/PictureFrameSource.h"

#include <algorithm>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "platform/image/PictureFileNames.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"

namespace platform {

PictureFrameSource::PictureFrameSource(std::string path) : path_(std::move(path)) {}

std::optional<std::string> PictureFrameSource::open() {
    if (!isDirectory(path_)) {
        std::optional<cv::Mat> still = decode(path_);
        if (!still) {
            return path_ + " is neither a picture nor a folder of pictures";
        }
        still_ = std::move(*still);
    } else {
        std::vector<std::string> names = listDirectory(path_).value_or(std::vector<std::string>{});
        std::erase_if(names, [](const std::string& name) { return !isPictureFileName(name); });
        std::sort(names.begin(), names.end());
        // Only the first kMaxFrames names in sorted order are kept.
        names.resize(std::min(names.size(), kMaxFrames));
        for (const std::string& name : names) {
            frames_.push_back(joinPath(path_, name));
        }
        if (frames_.empty()) {
            return path_ + " holds no pictures";
        }
    }
    // The first read returns at once.
    due_ = std::chrono::steady_clock::now();
    return std::nullopt;
}

std::optional<cv::Mat> PictureFrameSource::read() {
    std::this_thread::sleep_until(due_);
    // The next due time is one frame period after this one but never in the past, so a slow reader
    // gets no burst of catch-up frames.
    due_ = std::max(due_ + std::chrono::microseconds(static_cast<long>(1e6 / kFramesPerSecond)),
                    std::chrono::steady_clock::now());
    if (!still_.empty()) {
        return still_;
    }
    // A frame that does not decode is skipped; a whole round without one ends the source.
    for (std::size_t tried = 0; tried < frames_.size(); ++tried) {
        const std::string& file = frames_[next_];
        // next_ wraps to 0 after the last file, so the folder repeats.
        next_ = (next_ + 1) % frames_.size();
        if (std::optional<cv::Mat> frame = decode(file)) {
            return frame;
        }
        systemLog("camera picture " + file + " does not decode; skipped");
    }
    return std::nullopt;
}

std::optional<cv::Mat> PictureFrameSource::decode(const std::string& file) const {
    const UIImagePtr image = UIImage::imageWithContentsOfFile(file);
    if (!image) {
        return std::nullopt;
    }
    cv::Mat bgr;
    // Decoded pictures are upright already.
    cv::cvtColor(image->pixels(), bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

}  // namespace platform
