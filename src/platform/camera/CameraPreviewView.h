#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <opencv2/core/mat.hpp>

#include "platform/ui/UIImageView.h"

namespace platform {

// Shows the camera's live pictures over its whole bounds, filled, and takes touches. Pictures come from the camera's
// capture thread into the view's picture sink, which keeps the latest and asks the main run loop to
// show it, once at a time: pictures that come faster than the loop shows them replace one another,
// never queue.
class CameraPreviewView : public UIImageView {
public:
    // The capture thread's side of the view: it never holds the view itself, so the view always
    // ends on the main thread. Thread-safe.
    class PictureSink {
    public:
        // The pictures' size in pixels: the view's bounds at the main screen's scale.
        cv::Size pixelSize() const { return {pixelWidth_.load(), pixelHeight_.load()}; }
        // An 8-bit continuous RGBA picture, of pixelSize() for the sharpest result, taken over:
        // nothing may write to it afterwards.
        void deliverPicture(cv::Mat rgba);

    private:
        friend class CameraPreviewView;

        std::weak_ptr<UIView> view_;
        double scale_ = 1;
        std::atomic<int> pixelWidth_{0};
        std::atomic<int> pixelHeight_{0};
        std::mutex mutex_;
        UIImagePtr latest_;
        bool posted_ = false;
    };

    explicit CameraPreviewView(Rect frame);

    std::string_view className() const override { return "CameraPreviewView"; }

    void setFrame(Rect frame) override;
    void setBounds(Rect bounds) override;

    const std::shared_ptr<PictureSink>& pictureSink();

    // Pictures shown since the view was made.
    std::uint64_t picturesShown() const { return shown_; }

private:
    void showLatest();
    void updatePixelSize();

    std::shared_ptr<PictureSink> sink_ = std::make_shared<PictureSink>();
    std::uint64_t shown_ = 0;
};

}  // namespace platform
