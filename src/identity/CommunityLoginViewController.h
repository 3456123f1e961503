#pragma once

#include <functional>
#include <string_view>

#include "platform/ui/UIViewController.h"

namespace velorin {

// The app's sign-in screen for the community forum: its layout file's button signs the
// installation's user in as an account of the app's own kind.
class CommunityLoginViewController : public platform::UIViewController {
public:
    std::string_view className() const override { return "CommunityLoginViewController"; }
    std::string_view layoutName() const override { return "CommunityLoginViewController"; }

    // The community client's sign-in handler: presents a new sign-in screen, as the root of a new
    // navigation stack, from `presenter`, animated. The finish callback is not wanted.
    static void presentSignIn(platform::UIViewController& presenter, const std::function<void()>& finished);

    // Signs in with the user id of the session's device identity record ("UUID", empty text
    // included); without a record or an id in it only a system-log line.
    void doLogin();

    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

private:
    static const platform::ActionTable<CommunityLoginViewController>& actions();
};

}  // namespace velorin
