#pragma once

#include <string_view>

#include "platform/ui/UIViewController.h"

namespace velorin {

// The version-information screen, for now: its title on a white page.
class VersionInfoViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "VersionInfoViewController"; }

protected:
    void viewDidLoad() override;
};

}  // namespace velorin
