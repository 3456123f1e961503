#include "makeover/ResultViewController.h"

#include "app/AppDelegate.h"
#include "platform/ui/UINavigationController.h"

namespace velorin {

void ResultViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto root = view();
    root->setBackgroundColor(platform::UIColor::white());
    resultImageView_ = std::make_shared<platform::UIImageView>(root->bounds());
    resultImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    if (const auto session = AppDelegate::shared()) {
        resultImageView_->setImage(session->makeUpImage());
    }
    root->addSubview(resultImageView_);
}

void ResultViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (const auto stack = navigationController()) {
        stack->setNavigationBarHidden(true, false);
    }
}

}  // namespace velorin
