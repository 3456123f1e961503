#include "app/MakeoverRobot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/AppDelegate.h"
#include "app/AppLaunch.h"
#include "diagnostics/Tracking.h"
#include "makeover/CourseViewController.h"
#include "makeover/ResultViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "usage: velorin makeover --photo PATH --gender woman|man --out RESULT.jpg [--data-dir DIR] [--resources DIR]";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Real time left before the robot gives up.
class Deadline {
public:
    explicit Deadline(double seconds)
        : end_(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))) {}
    double secondsLeft() const {
        return std::max(0.0, std::chrono::duration<double>(end_ - std::chrono::steady_clock::now()).count());
    }

private:
    std::chrono::steady_clock::time_point end_;
};

std::shared_ptr<ResultViewController> resultOnShow(const platform::UIViewController& uploadScreen) {
    const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(
        uploadScreen.presentedViewController());
    const auto result =
        stack ? std::dynamic_pointer_cast<ResultViewController>(stack->topViewController()) : nullptr;
    return result && result->isAppearing() ? result : nullptr;
}

int reportAlert(const platform::VisibleAlert& alert) {
    std::fprintf(stderr, "alert: %s\n%s\n", alert.title.c_str(), alert.message.c_str());
    return kRobotSawAnAlert;
}

int timedOut(const MakeoverRobotOptions& options, const char* waitingFor) {
    std::fprintf(stderr, "gave up after %.0f s waiting for %s\n", options.timeLimitSeconds, waitingFor);
    return kRobotTimedOut;
}

bool writeImage(const platform::UIImage& image, const std::string& path) {
    const std::optional<platform::Bytes> bytes = endsWith(path, ".png")
                                                     ? platform::UIImagePNGRepresentation(image)
                                                     : platform::UIImageJPEGRepresentation(image, 1.0);
    return bytes && platform::writeFileAtomically(path, *bytes);
}

int makeOneMakeover(const MakeoverRobotOptions& options, const platform::UIImagePtr& photo, const Deadline& deadline) {
    const auto session = AppDelegate::shared();
    const auto window = session ? session->window() : nullptr;
    const auto home = session ? session->navController() : nullptr;
    if (!window || !home) {
        std::fprintf(stderr, "the app did not launch\n");
        return kRobotCannotStart;
    }
    if (!platform::RunLoop::main().runUntil([&home] { return home->topViewController()->isAppearing(); },
                                            deadline.secondsLeft())) {
        return timedOut(options, "the home screen");
    }
    // As the camera screen leaves it: the photo in the session, the upload screen pushed onto the
    // makeover stack that the home screen presents.
    session->setWomanManFlag(options.womanManFlag);
    session->setGetImage(photo);
    const auto makeover =
        platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
    std::shared_ptr<platform::UIViewController> presenter = home->topViewController();
    while (presenter->presentedViewController()) {
        presenter = presenter->presentedViewController();
    }
    presenter->presentViewController(makeover, false);
    const auto uploadScreen = std::make_shared<CourseViewController>();
    makeover->pushViewController(uploadScreen, true);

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

    const bool ended = platform::RunLoop::main().runUntil(
        [&] { return platform::visibleAlert(*window).has_value() || resultOnShow(*uploadScreen) != nullptr; },
        deadline.secondsLeft());
    if (const auto alert = platform::visibleAlert(*window)) {
        return reportAlert(*alert);
    }
    if (!ended) {
        return timedOut(options, "the result screen");
    }
    const platform::UIImagePtr result = resultOnShow(*uploadScreen)->imageView()->image();
    if (!result || !writeImage(*result, options.out)) {
        std::fprintf(stderr, "cannot write the result image to %s\n", options.out.c_str());
        return kRobotCannotStart;
    }
    std::printf("wrote %s (%d x %d)\n", options.out.c_str(), result->pixelWidth(), result->pixelHeight());
    return kRobotSucceeded;
}

}  // namespace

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
    if (options.photo.empty() || options.out.empty() || gender.empty()) {
        error = "--photo, --gender and --out are required";
        return std::nullopt;
    }
    if (gender != "woman" && gender != "man") {
        error = "--gender is woman or man";
        return std::nullopt;
    }
    options.womanManFlag = gender == "woman" ? 0 : 1;
    return options;
}

int runMakeoverRobot(const std::vector<std::string>& arguments) {
    std::string error;
    const std::optional<MakeoverRobotOptions> options = parseMakeoverRobotArguments(arguments, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), kUsage);
        return kRobotBadArguments;
    }
    return runMakeoverRobot(*options);
}

int runMakeoverRobot(const MakeoverRobotOptions& options) {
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

    const Deadline deadline(options.timeLimitSeconds);
    installTrackingHooks();
    launchVelorin();
    const int status = makeOneMakeover(options, photo, deadline);
    platform::terminateApplication();
    return status;
}

}  // namespace velorin
