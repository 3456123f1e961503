/*
 * Sets up the process-wide state a result screen needs and opens one for the benchmarks.
 * selfiePixels supplies the session's photo; Scene's constructor points the data root, bundle
 * resources, defaults, clock and main run loop at fresh values before creating the AppDelegate and
 * a visible window with an empty navigation stack, and its destructor unwinds those settings.
 * openWithTwoCachedResults fills the session with answers and images for two templates and
 * presents a ResultViewController, which resultScreen finds again through the presented navigation
 * controller. A Scene must exist before openWithTwoCachedResults is called, and resultScreen
 * answers null until something is presented.
 */
#pragma once

// The app around a result screen, for the benchmarks of the result screen and of what it opens.

#include <memory>
#include <stdexcept>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/AppDelegate.h"
#include "makeover/ResultViewController.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/ResourceCopy.h"
#include "support/TempDir.h"

// The astronaut's face, cropped and enlarged to a phone's 3:4 selfie.
inline cv::Mat selfiePixels() {
    // imread loads 3-channel BGR and gives an empty Mat, not an exception, when the file cannot be
    // read, hence the explicit check.
    const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png");
    if (astronaut.empty()) {
        throw std::runtime_error("the astronaut fixture is missing");
    }
    cv::Mat selfie;
    // The 192 × 256 crop at (130, 30) is already 3:4, and 1080/192 = 1440/256 = 5.625, so the
    // enlargement is uniform.
    cv::resize(astronaut(cv::Rect(130, 30, 192, 256)), selfie, cv::Size(1080, 1440), 0, 0, cv::INTER_CUBIC);
    cv::Mat rgba;
    cv::cvtColor(selfie, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// The app around a result screen: data folder, resources, manual clock, the session of a woman's
// makeover and a visible window whose stack the result screen's stack is presented from.
class Scene {
public:
    // Each named address in the copied resources is set from serverBase; downloadImageURL gets the
    // base itself.
    explicit Scene(const std::string& serverBase) {
        testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources_.path(),
                                                {{"upLoadImageURL", serverBase + "/makeover/upload"},
                                                 {"makeUpURLnew", serverBase + "/makeover/makeup"},
                                                 {"downloadImageURL", serverBase}});
        // Every process-wide setting is in place before the AppDelegate is constructed below.
        platform::AppFolders::setDataRoot(data_.path());
        platform::Bundle::main().setResourcePath(resources_.path());
        platform::UserDefaults::resetStandardForTesting();
        platform::installClock(std::make_shared<platform::ManualClock>());
        platform::RunLoop::main().reset();
        session = std::make_shared<velorin::AppDelegate>();
        platform::UIApplication::sharedApplication().setDelegate(session);
        session->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
        session->setWomanManFlag(0);
        session->setGetImage(platform::UIImage::imageWithPixels(selfiePixels()));
        window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
        stack = platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
        window->setRootViewController(stack);
        platform::RunLoop::main().advance(1.0);
    }
    ~Scene() {
        // Undoes the constructor's settings roughly in reverse, detaching the view controllers
        // before the delegate is cleared.
        window->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::installClock(nullptr);
        platform::AppFolders::setDataRoot("");
    }

    void tap(const platform::UIView& view) {
        // Converts the bounds to window coordinates, with nullptr as the target view, and taps the
        // centre; the view must be in this scene's window.
        const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
    }

    // Non-null only when the stack has presented a navigation controller whose top controller is a
    // ResultViewController.
    std::shared_ptr<velorin::ResultViewController> resultScreen() const {
        const auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(
            stack->presentedViewController() ? stack->presentedViewController() : nullptr);
        return presented ? std::dynamic_pointer_cast<velorin::ResultViewController>(presented->topViewController())
                         : nullptr;
    }

    std::shared_ptr<velorin::AppDelegate> session;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> stack;

private:
    // Like every member, built before the constructor body runs and destroyed after the destructor
    // body, so the folders outlive the settings that point at them.
    testsupport::TempDir data_;
    testsupport::TempDir resources_;
};

// A result screen whose session holds the results of two templates, as after choosing the second
// one: no request is needed to go from one to the other.
inline std::shared_ptr<velorin::ResultViewController> openWithTwoCachedResults(Scene& scene) {
    const platform::UIImagePtr first = scene.session->getImage();
    cv::Mat flipped;
    // Flip code 1 mirrors around the vertical axis, giving the second template a result image
    // distinct from the first.
    cv::flip(first->pixels(), flipped, 1);
    const platform::UIImagePtr second = platform::UIImage::imageWithPixels(flipped);
    const platform::Map answer{{"header", "success"}, {"scoreAfter", "0.86"}, {"boutlineURL", "/files/line.jpg"}};
    scene.session->setMakeUpImage(first);
    scene.session->setAdjustKeyDic(
        platform::makeSharedMap({{"templateID", "B004"}, {"color", "black"}, {"density", "0.70"}, {"browSize", "M"}}));
    scene.session->setRecommendBrow(platform::makeSharedList({"B004"}));
    // Both templates share one answer map; only their images differ.
    scene.session->setMakeUpResponse(platform::makeSharedMap({{"B004", answer}, {"P003", answer}}));
    scene.session->setAllMadeUpImage(std::make_shared<velorin::SessionState::ImageMap::element_type>(
        velorin::SessionState::ImageMap::element_type{{"B004", first}, {"P003", second}}));
    scene.session->setAllBrowLineImg(std::make_shared<velorin::SessionState::ImageMap::element_type>(
        velorin::SessionState::ImageMap::element_type{{"B004", first}, {"P003", second}}));
    // Presented without animation from the scene's stack, wrapped in its own navigation
    // controller, which is the shape resultScreen looks for.
    scene.stack->presentViewController(
        platform::UINavigationController::initWithRootViewController(std::make_shared<velorin::ResultViewController>()),
        false);
    platform::RunLoop::main().advance(1.0);
    return scene.resultScreen();
}
