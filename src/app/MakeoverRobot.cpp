/*
 * Drives the app headless as a user would to make one makeover, then writes the result picture.
 * runMakeoverRobot reads the arguments, points the bundle and data root where asked, makes the
 * photo the front camera's picture, launches the app and hands over to makeOneMakeover.
 * makeOneMakeover reaches the upload screen through reachUploadScreen, taps next and waits for the
 * result screen. Each wait runs the main run loop until its condition or a visible alert holds,
 * within the time left on one Deadline shared by the whole run. A visible alert or a used-up
 * deadline turns into the exit code.
 */
#include "app/MakeoverRobot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppLaunch.h"
#include "diagnostics/Tracking.h"
#include "home/WebViewController.h"
#include "makeover/CourseViewController.h"
#include "makeover/GPUCameraViewController.h"
#include "makeover/ResultViewController.h"
#include "makeover/ViewController.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/ui/UIApplication.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/web/LitehtmlWebViewEngine.h"
#include "platform/web/WebViewPage.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "usage: velorin makeover --photo PATH --gender woman|man --out RESULT.jpg [--data-dir DIR] [--resources DIR]";

// The size check comes first so that the subtraction in substr cannot wrap below zero; "a.png"
// against ".png" gives 5 >= 4, then substr(1) == ".png".
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Real time left before the robot gives up.
class Deadline {
public:
    // The end is fixed once, at construction: now plus the seconds, converted from double seconds
    // to the steady clock's own tick.
    explicit Deadline(double seconds)
        : end_(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))) {}
    // Clamped at zero, so an expired deadline hands runUntil a limit of 0 rather than a negative
    // one.
    double secondsLeft() const {
        return std::max(0.0, std::chrono::duration<double>(end_ - std::chrono::steady_clock::now()).count());
    }

private:
    std::chrono::steady_clock::time_point end_;
};

// Non-null only when the upload screen has presented a navigation stack whose top is a
// ResultViewController that is appearing.
std::shared_ptr<ResultViewController> resultOnShow(const platform::UIViewController& uploadScreen) {
    const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(
        uploadScreen.presentedViewController());
    const auto result =
        stack ? std::dynamic_pointer_cast<ResultViewController>(stack->topViewController()) : nullptr;
    return result && result->isAppearing() ? result : nullptr;
}

int reportAlert(const platform::VisibleAlert& alert) {
    std::fprintf(stderr, "alert: %s\n%s\n", alert.title.c_str(), alert.message.c_str());
    // The alert is printed to stderr before the exit code is returned.
    return kRobotSawAnAlert;
}

int timedOut(const MakeoverRobotOptions& options, const char* waitingFor) {
    // The number printed is the whole run's limit, not the time this one step waited, since every
    // wait draws on the same Deadline.
    std::fprintf(stderr, "gave up after %.0f s waiting for %s\n", options.timeLimitSeconds, waitingFor);
    return kRobotTimedOut;
}

bool writeImage(const platform::UIImage& image, const std::string& path) {
    // The extension picks the format: a ".png" path gets PNG, any other path gets JPEG at quality
    // 1.0.
    const std::optional<platform::Bytes> bytes = endsWith(path, ".png")
                                                     ? platform::UIImagePNGRepresentation(image)
                                                     : platform::UIImageJPEGRepresentation(image, 1.0);
    // False when encoding gives no bytes or the atomic write fails.
    return bytes && platform::writeFileAtomically(path, *bytes);
}

void tapCentreOf(platform::UIWindow& window, const platform::UIView& view) {
    // Converting to a nullptr view gives the frame in the coordinates that window.tap takes, so
    // the tap lands on the view's centre.
    const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    window.tap({frame.midX(), frame.midY()});
}

bool showsOnScreen(const std::shared_ptr<platform::UIView>& view) {
    // Only the view's own hidden flag is checked, together with its being in a window.
    return view && view->window() != nullptr && !view->isHidden();
}

// What covers the page on a first start: the advertisement and the welcome tour, each skipped.
void skipAdvertisementAndTour(platform::UIWindow& window, WebViewController& home) {
    const auto views = home.view()->subviews();
    // The search runs from the last subview, so the frontmost visible ad-skip button is the one
    // tapped; with none, nothing is tapped.
    const auto adSkip = std::find_if(views.rbegin(), views.rend(), [](const auto& view) {
        return view->tag() == WebViewController::kAdSkipButtonTag && !view->isHidden();
    });
    if (adSkip != views.rend()) {
        tapCentreOf(window, **adSkip);
    }
    // The tour's skip button is tapped only while PScrollView exists and the button shows.
    if (home.PScrollView() && showsOnScreen(home.skipBtn())) {
        tapCentreOf(window, *home.skipBtn());
    }
}

// Scrolls the home page to its start link, as a user would, and touches it. False when the page
// has no such link.
bool touchStartLink(platform::UIWindow& window, WebViewController& home) {
    const auto webView = home.webView();
    const auto engine = webView ? std::dynamic_pointer_cast<platform::LitehtmlWebViewEngine>(webView->engine()) : nullptr;
    // The page must be fitted to the view first, so that the boxes found below match what the view
    // shows.
    if (!engine || !engine->page() || !platform::fitWebPageToView(*webView)) {
        return false;
    }
    // These are the boxes of links whose href begins with "command:startMakeUp", in page
    // coordinates; only the first is used.
    const std::vector<platform::Rect> links = engine->page()->boxesOf("a[href^=\"command:startMakeUp\"]");
    if (links.empty()) {
        return false;
    }
    const platform::Point link{links.front().midX(), links.front().midY()};
    const auto scrollView = webView->scrollView();
    // lowest is the largest offset the content allows, never below 0. For example, content 2000
    // high in a view 800 high gives 1200; a link at y 1900 asks for 1500, which is clamped to
    // 1200.
    const double lowest = std::max(0.0, scrollView->contentSize().height - scrollView->bounds().size.height);
    scrollView->setContentOffset({0, std::clamp(link.y - scrollView->bounds().size.height / 2, 0.0, lowest)});
    // The offset is read back after setting it, so the tap follows the scroll actually made: 1900
    // − 1200 taps at 700 in the web view.
    window.tap(webView->convertPointToView({link.x, link.y - scrollView->contentOffset().y}, nullptr));
    return true;
}

template <class Screen>
std::shared_ptr<Screen> topOfPresentedStack(const platform::UIViewController& presenter) {
    const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(presenter.presentedViewController());
    const auto top = stack ? std::dynamic_pointer_cast<Screen>(stack->topViewController()) : nullptr;
    return top && top->isAppearing() ? top : nullptr;
}

// From the home page to the upload screen the way a user goes: the page's start link, the start
// page's woman or man, the camera screen's photo button (the camera shows the robot's photo).
std::variant<std::shared_ptr<CourseViewController>, int> reachUploadScreen(const MakeoverRobotOptions& options,
                                                                          platform::UIWindow& window,
                                                                          WebViewController& home,
                                                                          const Deadline& deadline) {
    // Every wait also ends when an alert shows, so a true result does not mean the condition
    // holds; the alert checks after each wait sort this out.
    const auto waitFor = [&](const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(
            [&] { return platform::visibleAlert(window).has_value() || condition(); }, deadline.secondsLeft());
    };
    // The home screen must be appearing and must have loaded its page at least once before its
    // covers and links are looked at.
    if (!waitFor([&] { return home.isAppearing() && home.webLoadCount() >= 1; })) {
        return timedOut(options, "the home page");
    }
    skipAdvertisementAndTour(window, home);
    // Lets the skip taps take effect before the start link is looked for.
    platform::RunLoop::main().runUntilIdle();
    if (!touchStartLink(window, home)) {
        std::fprintf(stderr, "the home page has no start link\n");
        return kRobotCannotStart;
    }
    std::shared_ptr<ViewController> startPage;
    // startPage is assigned inside the condition, so it keeps the screen found once the wait
    // succeeds.
    if (!waitFor([&] { return (startPage = topOfPresentedStack<ViewController>(home)) != nullptr; })) {
        return timedOut(options, "the start page");
    }
    if (const auto alert = platform::visibleAlert(window)) {
        return reportAlert(*alert);
    }
    // womanManFlag 0 taps the woman button; any other value taps the man button.
    const auto gender = options.womanManFlag == 0 ? startPage->WomanStartBtn() : startPage->ManStartBtn();
    tapCentreOf(window, *gender);
    std::shared_ptr<GPUCameraViewController> camera;
    if (!waitFor([&] {
            camera = topOfPresentedStack<GPUCameraViewController>(home);
            // The camera screen alone is not enough: its photo button must also show before it can
            // be tapped.
            return camera && showsOnScreen(camera->photoBtn());
        })) {
        return timedOut(options, "the camera screen");
    }
    if (const auto alert = platform::visibleAlert(window)) {
        return reportAlert(*alert);
    }
    tapCentreOf(window, *camera->photoBtn());
    std::shared_ptr<CourseViewController> uploadScreen;
    if (!waitFor([&] { return (uploadScreen = topOfPresentedStack<CourseViewController>(home)) != nullptr; })) {
        return timedOut(options, "the upload screen");
    }
    return uploadScreen;
}

int makeOneMakeover(const MakeoverRobotOptions& options, const Deadline& deadline) {
    // Without a delegate, or before the launch has set the window and the home screen, the run
    // ends with kRobotCannotStart.
    const auto session = AppDelegate::shared();
    const auto window = session ? session->window() : nullptr;
    const auto home = session ? session->webViewController() : nullptr;
    if (!window || !home) {
        std::fprintf(stderr, "the app did not launch\n");
        return kRobotCannotStart;
    }
    const auto reached = reachUploadScreen(options, *window, *home, deadline);
    // The int alternative is an exit code already printed by reachUploadScreen.
    if (const int* status = std::get_if<int>(&reached)) {
        return *status;
    }
    const auto uploadScreen = std::get<std::shared_ptr<CourseViewController>>(reached);

    // The upload-screen wait may have ended because of an alert as well, so it is checked before
    // tapping.
    if (const auto alert = platform::visibleAlert(*window)) {
        return reportAlert(*alert);
    }
    const auto next = uploadScreen->nextBtn();
    if (!next) {
        std::fprintf(stderr, "the upload screen shows no next button\n");
        return kRobotCannotStart;
    }
    const platform::Rect frame = next->convertRectToView(next->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});

    // ended is false only when the deadline ran out with neither an alert nor the result screen
    // showing.
    const bool ended = platform::RunLoop::main().runUntil(
        [&] { return platform::visibleAlert(*window).has_value() || resultOnShow(*uploadScreen) != nullptr; },
        deadline.secondsLeft());
    // The alert is checked before the time-out, so an alert showing at the deadline is reported as
    // an alert.
    if (const auto alert = platform::visibleAlert(*window)) {
        return reportAlert(*alert);
    }
    if (!ended) {
        return timedOut(options, "the result screen");
    }
    // The result screen is present here: the wait ended, and an alert was ruled out just above.
    const platform::UIImagePtr result = resultOnShow(*uploadScreen)->imageView()->image();
    if (!result || !writeImage(*result, options.out)) {
        std::fprintf(stderr, "cannot write the result image to %s\n", options.out.c_str());
        return kRobotCannotStart;
    }
    std::printf("wrote %s (%d x %d)\n", options.out.c_str(), result->pixelWidth(), result->pixelHeight());
    return kRobotSucceeded;
}

}  // namespace

// Arguments are read in name–value pairs. A name without a value, or an unknown name, fails; a
// repeated name keeps its last value. timeLimitSeconds always stays at its default.
std::optional<MakeoverRobotOptions> parseMakeoverRobotArguments(const std::vector<std::string>& arguments,
                                                                std::string& error) {
    MakeoverRobotOptions options;
    std::string gender;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[i + 1];
        if (name == "--photo") {
            options.photo = value;
        } else if (name == "--gender") {
            gender = value;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--data-dir") {
            options.dataDir = value;
        } else if (name == "--resources") {
            options.resources = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // Required fields are checked before the gender's value, so a missing gender reports the
    // required-fields error.
    if (options.photo.empty() || options.out.empty() || gender.empty()) {
        error = "--photo, --gender and --out are required";
        return std::nullopt;
    }
    if (gender != "woman" && gender != "man") {
        error = "--gender is woman or man";
        return std::nullopt;
    }
    // For example, "--gender man" gives womanManFlag 1.
    options.womanManFlag = gender == "woman" ? 0 : 1;
    return options;
}

int runMakeoverRobot(const std::vector<std::string>& arguments) {
    std::string error;
    // On failure, the reason and the usage go to stderr, and the run returns kRobotBadArguments.
    const std::optional<MakeoverRobotOptions> options = parseMakeoverRobotArguments(arguments, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), kUsage);
        return kRobotBadArguments;
    }
    return runMakeoverRobot(*options);
}

int runMakeoverRobot(const MakeoverRobotOptions& options) {
    // An empty resources or data-dir keeps the default; both are set before the photo is read and
    // the app launches.
    if (!options.resources.empty()) {
        platform::Bundle::main().setResourcePath(options.resources);
    }
    if (!options.dataDir.empty()) {
        platform::AppFolders::setDataRoot(options.dataDir);
    }
    const platform::UIImagePtr photo = platform::UIImage::imageWithContentsOfFile(options.photo);
    if (!photo) {
        std::fprintf(stderr, "cannot read a picture from %s\n", options.photo.c_str());
        return kRobotCannotStart;
    }

    // The front camera shows the photo.
    platform::AVCaptureDevice::usePictureCameras({platform::PictureCamera{options.photo, {}, {}}});
    // The deadline starts before the launch, so the launch's own time counts against the limit.
    const Deadline deadline(options.timeLimitSeconds);
    installTrackingHooks();
    launchVelorin();
    const int status = makeOneMakeover(options, deadline);
    platform::terminateApplication();
    // The picture cameras are cleared after termination, so whatever runs next in the process sees
    // none.
    platform::AVCaptureDevice::usePictureCameras({});
    return status;
}

}  // namespace velorin
