#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/render/Renderer.h"
#include "platform/ui/GeometryPrinting.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace platform::testing {

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;

    friend bool operator==(const Rgba&, const Rgba&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c) {
        return out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    }
};

// Whether every channel is within `tolerance` of the other's.
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

inline Rgba rgbaOf(const UIColor& color) {
    const auto channel = [](double value) { return static_cast<int>(std::lround(value * 255)); };
    return {channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
}

// A drawn frame of a window at scale 2, read in points.
class Frame {
public:
    static constexpr double kScale = 2;

    explicit Frame(cv::Mat rgba) : rgba_(std::move(rgba)) {}

    const cv::Mat& pixels() const { return rgba_; }

    // The pixel whose top left corner is at the point.
    Rgba at(Point point) const { return atPixel(static_cast<int>(point.x * kScale), static_cast<int>(point.y * kScale)); }
    Rgba atPixel(int x, int y) const {
        const auto& p = rgba_.at<cv::Vec4b>(y, x);
        return {p[0], p[1], p[2], p[3]};
    }

    // The pixels inside the rectangle (in points) that differ from `background`.
    int countDifferentIn(const Rect& rect, const Rgba& background, int tolerance = 8) const {
        return countIn(rect, [&](const Rgba& pixel) { return !near(pixel, background, tolerance); });
    }
    // The pixels outside the rectangle that differ from `background`.
    int countDifferentOutside(const Rect& rect, const Rgba& background, int tolerance = 8) const {
        return countDifferentIn(Rect(0, 0, rgba_.cols / kScale, rgba_.rows / kScale), background, tolerance) -
               countDifferentIn(rect, background, tolerance);
    }
    int countIn(const Rect& rect, const std::function<bool(const Rgba&)>& predicate) const {
        const int left = std::max(0, static_cast<int>(std::floor(rect.minX() * kScale)));
        const int top = std::max(0, static_cast<int>(std::floor(rect.minY() * kScale)));
        const int right = std::min(rgba_.cols, static_cast<int>(std::ceil(rect.maxX() * kScale)));
        const int bottom = std::min(rgba_.rows, static_cast<int>(std::ceil(rect.maxY() * kScale)));
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                count += predicate(atPixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // The smallest rectangle (in points) holding every pixel that differs from `background`.
    Rect paintedBox(const Rgba& background, int tolerance = 8) const {
        int left = rgba_.cols, top = rgba_.rows, right = -1, bottom = -1;
        for (int y = 0; y < rgba_.rows; ++y) {
            for (int x = 0; x < rgba_.cols; ++x) {
                if (!near(atPixel(x, y), background, tolerance)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            return {};
        }
        return {left / kScale, top / kScale, (right + 1 - left) / kScale, (bottom + 1 - top) / kScale};
    }

private:
    cv::Mat rgba_;
};

// Draws the window as a user sees it, keeps the picture as NAME.png in $VELORIN_SCREENSHOT_DIR (else in
// `fallbackFolder`) and answers the frame to look at.
inline Frame drawAndKeepScreenshot(UIWindow& window, const std::string& fallbackFolder, const std::string& name) {
    Renderer renderer;
    const RenderSurface& surface = renderer.render(window, Frame::kScale);
    const std::optional<Bytes> png = surface.toPNG();
    EXPECT_TRUE(png.has_value());
    const char* folder = std::getenv("VELORIN_SCREENSHOT_DIR");
    const std::string out = folder != nullptr && *folder != '\0' ? folder : fallbackFolder;
    EXPECT_TRUE(createDirectories(out));
    EXPECT_TRUE(writeFileAtomically(out + "/" + name + ".png", png.value_or(Bytes{})));
    return Frame(surface.toRGBA());
}

// A visible white key window of 375 × 667 points under a manual clock, with the status bar hidden
// so that only the test's views paint.
class RenderTest : public ::testing::Test {
protected:
    static constexpr Rgba kWhite{255, 255, 255, 255};

    void SetUp() override {
        installClock(clock);
        UIApplication::sharedApplication().setStatusBarHidden(true);
        window->setBackgroundColor(UIColor::white());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        RunLoop::main().reset();
        UIApplication::sharedApplication().setStatusBarHidden(false);
        installClock(nullptr);
    }

    Frame draw() { return Frame(renderer.render(*window, Frame::kScale).toRGBA()); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    Renderer renderer;
};

}  // namespace platform::testing
