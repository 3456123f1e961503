#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "GeometryPrinting.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIWindow.h"

namespace platform::testing {

// Remembers every action it receives, in order, with its sender, in a log that other parties of a
// test (the action hook) may write to as well.
class ActionRecorder : public ActionTarget {
public:
    explicit ActionRecorder(
        std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>())
        : log(std::move(log)) {}

    bool performAction(std::string_view selector, NSObject& sender, const UIEvent*) override {
        log->emplace_back(selector);
        senders.push_back(&sender);
        return true;
    }

    std::shared_ptr<std::vector<std::string>> log;
    std::vector<NSObject*> senders;
};

// A plain image of the given size in points.
inline UIImagePtr imageOfSize(int width, int height) {
    return UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
}

// A visible key window of 375 × 667 points, driven by a manual clock.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        installClock(clock);
        window->makeKeyAndVisible();
    }
    void TearDown() override { installClock(nullptr); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
};

}  // namespace platform::testing
