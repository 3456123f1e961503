#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/TypewriterLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The advisor: a cat at the lower left of the screen that, 2 s after its view loads, types the
// brow advice of the current try-on ("difference") beside it in blue, one character every 0.3 s,
// and hides the text 2 s after the last one. Its view is a small square, 0.1 of the screen height
// on each side, whose text reaches past its right edge to the screen's; show it by adding its view
// over a screen. Both delays keep the overlay alive until they have run. Main thread only.
class CatViewController : public platform::UIViewController {
public:
    static constexpr double kTextDelay = 2.0;
    static constexpr double kTypingInterval = 0.3;
    static constexpr double kHideDelay = 2.0;
    // Shown when the answer has no advice text (null, absent or not text).
    static constexpr const char* kNoAdvice = "无";

    std::string_view className() const override { return "CatViewController"; }

    // Makes the typed text and starts typing.
    void catTextOutPut();
    // The "difference" of the makeover answer of the current template, read from the session afresh.
    std::string getFaceAndBrowAdvise();
    void catTextHidden();

    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    const std::shared_ptr<platform::UIImageView>& catView() const { return catView_; }
    // Null until the text is made.
    const std::shared_ptr<platform::TypewriterLabel>& catText() const { return catText_; }

protected:
    void viewDidLoad() override;

private:
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    std::shared_ptr<platform::UIImageView> catView_;
    std::shared_ptr<platform::TypewriterLabel> catText_;
};

}  // namespace velorin
