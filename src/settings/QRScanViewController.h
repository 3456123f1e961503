#pragma once

#include <string_view>

#include "platform/ui/UIViewController.h"

namespace velorin {

// The QR reader screen, for now: its title on a white page.
class QRScanViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "QRScanViewController"; }

protected:
    void viewDidLoad() override;
};

}  // namespace velorin
