/*
 * Builds the forum feed screen: once its view loads, a web view on the client's forum address
 * fills it and a sign-in button goes into the navigation bar. The button reaches signInPressed by
 * selector through the action table, which hands the request back to the client with this screen
 * as presenter.
 */
#include "platform/clients/CommunityFeedViewController.h"

#include "platform/clients/CommunityClient.h"
#include "platform/ui/UIBarButtonItem.h"

namespace platform {

// Built once per process on first use. respondsToAction and performAction both look selectors up
// here, so a selector missing from this table is neither offered nor run.
const ActionTable<CommunityFeedViewController>& CommunityFeedViewController::actions() {
    static const ActionTable<CommunityFeedViewController> table{
        {kSignInSelector, &CommunityFeedViewController::signInPressed}};
    return table;
}

CommunityFeedViewController::CommunityFeedViewController(CommunityClient& client) : client_(client) {}

void CommunityFeedViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("社区");
    webView_ = std::make_shared<UIWebView>(view()->bounds());
    view()->addSubview(webView_);
    webView_->loadRequest(client_.forumAddress());
    // The button gets the screen only as a weak target, so it does not keep the screen alive.
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        "登录", UIBarButtonItemStyle::Plain, std::weak_ptr<ActionTarget>(shared_from_this()),
        std::string(kSignInSelector)));
}

void CommunityFeedViewController::signInPressed() { client_.requestSignIn(*this); }

bool CommunityFeedViewController::respondsToAction(std::string_view selector) const {
    return actions().contains(selector);
}

bool CommunityFeedViewController::performAction(std::string_view selector, NSObject& sender, const UIEvent* event) {
    return actions().perform(*this, selector, sender, event);
}

}  // namespace platform
