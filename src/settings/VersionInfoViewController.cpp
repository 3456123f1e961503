#include "settings/VersionInfoViewController.h"

namespace velorin {

void VersionInfoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::white());
}

}  // namespace velorin
