#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The version-information screen that the settings screen pushes: the app's version, the user id
// after a triple tap on the version, and an update button when the store check at launch found a
// newer version. The session is read once, when the view loads.
class VersionInfoViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "VersionInfoViewController"; }
    std::string_view layoutName() const override { return "VersionInfoViewController"; }

    // Shows the user id in place of the version.
    void clickLabel(platform::UITapGestureRecognizer& recognizer);
    // Opens the newer version's store page.
    void versionUpdatePressed(platform::NSObject& sender);

    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    std::shared_ptr<platform::UILabel> versionLabel() const { return versionLabel_.lock(); }
    std::shared_ptr<platform::UIButton> versionUpdateButton() const { return versionUpdateButton_.lock(); }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    std::weak_ptr<platform::UILabel> versionLabel_;
    std::weak_ptr<platform::UIButton> versionUpdateButton_;
};

}  // namespace velorin
