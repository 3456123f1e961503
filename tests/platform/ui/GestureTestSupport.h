#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"

namespace platform::testing {

// Records the recognizer's state at each action, and may act on the recognizer as a screen would.
class GestureRecorder : public ActionRecorder {
public:
    using ActionRecorder::ActionRecorder;

    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override {
        auto& recognizer = dynamic_cast<UIGestureRecognizer&>(sender);
        states.push_back(recognizer.state());
        if (onAction) {
            onAction(recognizer);
        }
        return ActionRecorder::performAction(selector, sender, event);
    }

    std::vector<UIGestureRecognizerState> states;
    std::function<void(UIGestureRecognizer&)> onAction;
};

// A view that keeps the touches it is given (and passes none on), by phase.
class TouchLoggingView : public UIView {
public:
    using UIView::UIView;

    void touchesBegan(const UITouchSet& touches, const UIEvent&) override { log("began", touches); }
    void touchesMoved(const UITouchSet& touches, const UIEvent&) override { log("moved", touches); }
    void touchesEnded(const UITouchSet& touches, const UIEvent&) override { log("ended", touches); }
    void touchesCancelled(const UITouchSet& touches, const UIEvent&) override { log("cancelled", touches); }

    std::vector<std::string> calls;
    std::vector<std::size_t> touchCounts;

private:
    void log(const char* phase, const UITouchSet& touches) {
        calls.emplace_back(phase);
        touchCounts.push_back(touches.size());
    }
};

// The window of WindowTest with a touch-logging `area` (50, 100, 200, 200) and a gesture recorder.
class GestureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(area);
    }

    std::shared_ptr<TouchLoggingView> area = std::make_shared<TouchLoggingView>(Rect(50, 100, 200, 200));
    std::shared_ptr<GestureRecorder> recorder = std::make_shared<GestureRecorder>();
};

}  // namespace platform::testing
