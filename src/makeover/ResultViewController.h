#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

// The result screen, for now: the result image on show (makeUpImage of the session) over the whole
// screen, fitted without distortion, and nothing else (its stack's navigation bar is hidden).
class ResultViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "ResultViewController"; }

    // The view that shows the result image; nothing before the view has loaded.
    std::shared_ptr<platform::UIImageView> resultImageView() const { return resultImageView_; }

    void viewWillAppear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UIImageView> resultImageView_;
};

}  // namespace velorin
