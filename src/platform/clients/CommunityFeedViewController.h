#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

namespace platform {

class CommunityClient;

// The forum's feed screen: the forum's page in a web view that fills the screen, and a sign-in
// button ("登录") in the navigation bar that asks the client for the app's sign-in screen.
class CommunityFeedViewController : public UIViewController {
public:
    static constexpr std::string_view kSignInSelector = "signInPressed:";

    // The client outlives its screens.
    explicit CommunityFeedViewController(CommunityClient& client);

    std::string_view className() const override { return "CommunityFeedViewController"; }

    std::shared_ptr<UIWebView> webView() const { return webView_; }

    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    static const ActionTable<CommunityFeedViewController>& actions();
    void signInPressed();

    CommunityClient& client_;
    std::shared_ptr<UIWebView> webView_;
};

}  // namespace platform
