#pragma once

#include <string_view>

#include "platform/ui/UIViewController.h"

namespace velorin {

// The home screen, the root of the app's first navigation stack. For now it shows the app's name.
class WebViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "WebViewController"; }

    // The home screen's appearance never reaches the platform's will-appear step, so no page line
    // is written for it.
    void viewWillAppear(bool animated) override;

protected:
    void viewDidLoad() override;
};

}  // namespace velorin
