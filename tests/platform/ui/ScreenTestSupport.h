#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryPrinting.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace platform::testing {

using Log = std::shared_ptr<std::vector<std::string>>;

inline Log makeLog() { return std::make_shared<std::vector<std::string>>(); }

// A screen that writes each of its lifecycle steps, after the base step, to a shared log:
// "A load", "A willAppear", "A didAppear animated"…
class RecordingScreen : public UIViewController {
public:
    RecordingScreen(std::string name, Log log) : name(std::move(name)), log(std::move(log)) {}

    std::string_view className() const override { return "RecordingScreen"; }

    void viewDidLoad() override { log->push_back(name + " load"); }
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        record("willAppear", animated);
    }
    void viewDidAppear(bool animated) override {
        UIViewController::viewDidAppear(animated);
        record("didAppear", animated);
    }
    void viewWillDisappear(bool animated) override {
        UIViewController::viewWillDisappear(animated);
        record("willDisappear", animated);
    }
    void viewDidDisappear(bool animated) override {
        UIViewController::viewDidDisappear(animated);
        record("didDisappear", animated);
    }

    std::string name;
    Log log;

private:
    void record(const std::string& step, bool animated) {
        log->push_back(name + " " + step + (animated ? " animated" : ""));
    }
};

// A visible key window of 375 × 667 points, a manual clock and a clean main run loop; every
// process-wide hook and setting the screens touch is put back afterwards.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        installClock(clock);
        RunLoop::main().reset();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        window->setRootViewController(nullptr);
        RunLoop::main().reset();
        UIControl::removeActionHook();
        UIViewController::removeWillAppearHook();
        UIApplication::sharedApplication().setStatusBarHidden(false);
        installClock(nullptr);
    }

    std::shared_ptr<RecordingScreen> screen(const std::string& name) { return std::make_shared<RecordingScreen>(name, log); }

    // The log's entries since the last call.
    std::vector<std::string> takeLog() {
        std::vector<std::string> entries = std::move(*log);
        log->clear();
        return entries;
    }

    void finishTransitions() { RunLoop::main().advance(UIViewController::kTransitionDuration); }

    static Point centreInWindow(const UIView& view) {
        const Rect frame = view.convertRectToView(view.bounds(), nullptr);
        return {frame.midX(), frame.midY()};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    Log log = makeLog();
};

}  // namespace platform::testing
