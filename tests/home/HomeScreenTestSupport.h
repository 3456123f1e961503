#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "appsupport/AppTestData.h"
#include "appsupport/ReferencePeers.h"
#include "home/WebViewController.h"
#include "platform/ui/UINavigationController.h"

namespace hometest {

// The launched app on its home screen as a user sees it, with the reference server's account, log
// and content peers on loopback, fresh user defaults and the page engine the desktop host uses.
class HomeScreenTest : public velorin::testing::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Uses a copy of the app's resources pointed at `base` (the peers unless given), changed by `edit`.
    void useResources(const std::function<void(const std::string& resourceFolder)>& edit = {},
                      const std::string& base = "");

    // Launches and waits until the start-up exchanges (bundle check, account) have ended.
    void launchHome();
    // As launchHome, on a later run of this version: no tour, and the advertisement counted down.
    void launchPastTourAndAd();
    // The next run of the app: the settings as written, a new window and home screen.
    void launchAgain();
    // The tour already seen for this version.
    static void markTourSeen();

    std::shared_ptr<velorin::WebViewController> home() const { return delegate->webViewController(); }
    std::shared_ptr<platform::UINavigationController> stack() const { return delegate->navController(); }

    // Runs what is due now, without moving the clock.
    static void settle();
    // Lets animations and transitions end.
    static void finishTransitions();
    // Scrolls the home page so that the element shows and taps its centre, then settles.
    void tapElement(const std::string& selector);
    void tapCentreOf(const platform::UIView& view);
    std::string currentAddress() const;
    // Presents a plain screen over the home screen and dismisses it: the home screen appears again.
    void appearAgain();

    std::unique_ptr<appsupport::ReferencePeers> peers = std::make_unique<appsupport::ReferencePeers>();
    std::string resourceFolder;

private:
    void waitForStartUpExchanges();
    std::unique_ptr<appsupport::ResourcesFor> resources_;
};

}  // namespace hometest
