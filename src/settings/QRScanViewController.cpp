#include "settings/QRScanViewController.h"

namespace velorin {

void QRScanViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::white());
}

}  // namespace velorin
