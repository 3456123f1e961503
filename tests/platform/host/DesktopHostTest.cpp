/*
 * Tests the SDL desktop host that runs the app's UI. runHost calls runDesktopHost with argv as a
 * program would, along with a launch callback that builds the app's window. Screenshot options
 * render the key window to a PNG and exit, --headless runs the loop until SIGINT, and bad options
 * return 2 without launching. WindowedHost opens a window on SDL's dummy video driver and drives
 * it one step at a time with pushed SDL events. TearDown restores the shared screen bounds, scale,
 * status bar and run loop.
 */
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/host/DesktopHost.h"
#include "platform/image/UIImage.h"
#include "platform/net/HttpRequest.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITestSupport.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// The app's window of a desktop-host test: white, a red square at the top left and a button.
struct DemoApp {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> square;
    std::shared_ptr<UIButton> button;
    // Logs the action names the button sends.
    std::shared_ptr<testing::ActionRecorder> recorder = std::make_shared<testing::ActionRecorder>();

    // The square spans points 0 to 100 across and 100 to 200 down; the button spans 100 to 250
    // across and 300 to 350 down. The screenshot tests probe pixels inside and outside these areas
    // at the screen scale.
    void launch() {
        window = std::make_shared<UIWindow>();
        window->setBackgroundColor(UIColor::white());
        square = std::make_shared<UIView>(Rect(0, 100, 100, 100));
        square->setBackgroundColor(UIColor::rgb(1, 0, 0));
        window->addSubview(square);
        button = std::make_shared<UIButton>(Rect(100, 300, 150, 50));
        button->setBackgroundColor(UIColor::rgb(0, 0, 1));
        button->addTarget(recorder, "demoPressed:", UIControlEvents::TouchUpInside);
        window->addSubview(button);
        window->makeKeyAndVisible();
    }
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver lets SDL create windows without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UIApplication::sharedApplication().setStatusBarHidden(true);
    }
    void TearDown() override {
        RunLoop::main().reset();
        UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
        UIScreen::mainScreen().setScale(2);
        UIApplication::sharedApplication().setStatusBarHidden(false);
    }

    // Runs the host as the program would be run with the arguments; the demo app by default.
    int runHost(std::vector<std::string> arguments, const std::function<void()>& launch = {}) {
        // argv[0] is the program name, as on a real command line.
        arguments.insert(arguments.begin(), "velorin");
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            // argv points into the strings owned by arguments, which stay alive until
            // runDesktopHost returns.
            argv.push_back(argument.data());
        }
        return runDesktopHost(static_cast<int>(argv.size()), argv.data(), launch ? launch : [this] { app.launch(); });
    }

    // OpenCV indexes by row, then column, so y comes first.
    static cv::Vec4b pixelAt(const UIImagePtr& image, int x, int y) { return image->pixels().at<cv::Vec4b>(y, x); }

    DemoApp app;
    testsupport::TempDir folder;
};

// The default screen is 375x667 points at scale 2, which gives 750x1334 pixels. Point (50,150)
// inside the square is pixel (100,300) and must be red, while pixel (300,300) lies outside both
// views and must be white.
TEST_F(DesktopHostTest, ScreenshotWritesTheWindowAtTheScreenScale) {
    const std::string path = folder.file("shot.png");

    ASSERT_EQ(runHost({"--screenshot", path}), 0);

    const auto image = UIImage::imageWithContentsOfFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    EXPECT_EQ(pixelAt(image, 100, 300), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(image, 300, 300), cv::Vec4b(255, 255, 255, 255));
}

// --size 320x480 with --scale 1 sets the screen before launch, so the window takes that frame and
// the image has the same pixel size.
TEST_F(DesktopHostTest, ScreenshotSubcommandTakesTheScreenOptions) {
    const std::string path = folder.file("small.png");

    ASSERT_EQ(runHost({"screenshot", path, "--size", "320x480", "--scale", "1"}), 0);

    const auto image = UIImage::imageWithContentsOfFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 480);
    EXPECT_EQ(app.window->frame(), Rect(0, 0, 320, 480));
}

// The square starts transparent and fades in over 0.3 s. A red pixel therefore means the shot was
// taken after the animation ended, not at launch.
TEST_F(DesktopHostTest, ScreenshotWaitsForAnimationsToFinish) {
    const std::string path = folder.file("settled.png");

    ASSERT_EQ(runHost({"--screenshot", path},
                      [this] {
                          app.launch();
                          app.square->setAlpha(0);
                          UIView::animateWithDuration(0.3, [this] { app.square->setAlpha(1); });
                      }),
              0);

    const auto image = UIImage::imageWithContentsOfFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelAt(image, 100, 300), cv::Vec4b(255, 0, 0, 255));
}

// The launch builds no window, so there is no key window to capture. The run must return a
// non-zero status and write no file.
TEST_F(DesktopHostTest, ScreenshotOfAnAppWithoutAWindowFails) {
    ASSERT_EQ(UIWindow::keyWindow(), nullptr);

    const int status = runHost({"--screenshot", folder.file("none.png")}, [] {});

    EXPECT_NE(status, 0);
    EXPECT_FALSE(std::ifstream(folder.file("none.png")).good());
}

// A timer raises SIGINT 0.05 s after launch, and the host must end its loop on it and return 0.
TEST_F(DesktopHostTest, HeadlessRunsTheAppsLoopUntilTheProcessIsInterrupted) {
    bool timerFired = false;

    const int status = runHost({"--headless"}, [&] {
        app.launch();
        RunLoop::main().scheduleTimer(0.05, [&] {
            timerFired = true;
            std::raise(SIGINT);
        });
    });

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(timerFired);
}

struct StatusCase {
    std::vector<std::string> arguments;
    int status;
    bool launches;
};

class HostExitStatus : public DesktopHostTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HostExitStatus, AnswersWithoutLaunchingTheAppForHelpOrBadOptions) {
    EXPECT_EQ(runHost(GetParam().arguments), GetParam().status);
    EXPECT_EQ(app.window != nullptr, GetParam().launches);
}

// --help exits 0, while an unknown option or a scale of 0 exits 2. None of the three calls the
// launch callback.
INSTANTIATE_TEST_SUITE_P(Arguments, HostExitStatus,
                         ::testing::Values(StatusCase{{"--help"}, 0, false}, StatusCase{{"--bogus"}, 2, false},
                                           StatusCase{{"--scale", "0"}, 2, false}));

class WindowedHost : public DesktopHostTest {
protected:
    // The window is opened with default options before the app launches, so the host has a window
    // by the first step.
    void SetUp() override {
        DesktopHostTest::SetUp();
        HostOptions options;
        host = std::make_unique<DesktopHost>(options);
        std::string error;
        ASSERT_TRUE(host->openWindow(error)) << error;
        app.launch();
    }

    // Coordinates are window pixels. Motion events carry the left button held, and button events
    // carry the pressed or released state.
    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&event);
    }

    std::unique_ptr<DesktopHost> host;
};

// step presents a frame only when the model has changed since the last one. The first step draws,
// a second with no change does not, and a colour change draws again.
TEST_F(WindowedHost, DrawsOnlyWhenTheModelChanged) {
    ASSERT_TRUE(host->step(0));
    const int first = host->framesPresented();
    ASSERT_TRUE(host->step(0));
    const int unchanged = host->framesPresented();
    app.square->setBackgroundColor(UIColor::rgb(0, 1, 0));
    ASSERT_TRUE(host->step(0));

    EXPECT_EQ(first, 1);
    EXPECT_EQ(unchanged, 1);
    EXPECT_EQ(host->framesPresented(), 2);
}

// The button's centre at (175,325) points is (350,650) in window pixels at scale 2. Moving 4
// pixels before release still ends inside the button, so the touch counts as a tap.
TEST_F(WindowedHost, MouseClickInWindowPixelsTapsTheButtonUnderIt) {
    host->step(0);
    const int x = 175 * 2, y = 325 * 2;
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEMOTION, x + 4, y);
    pushMouse(SDL_MOUSEBUTTONUP, x + 4, y);

    host->step(0);

    EXPECT_EQ(*app.recorder->log, (std::vector<std::string>{"demoPressed:"}));
}

// Work dispatched to the main run loop runs during the next step.
TEST_F(WindowedHost, RunsTheMainRunLoopsWork) {
    bool ran = false;
    dispatchToMain([&] { ran = true; });

    host->step(0);

    EXPECT_TRUE(ran);
}

// The request can only finish through the main run loop, which here turns only through step. The
// test allows up to 1000 calls of step(10).
TEST_F(WindowedHost, ARequestRunsToItsEndWhileOnlyTheWindowTurnsTheLoop) {
    testsupport::LoopbackServer server;
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    server.start();
    auto request = HttpRequest::requestWithURL(server.url("/hello"));
    request->startAsynchronous();

    for (int turn = 0; turn < 1000 && !request->isFinished(); ++turn) {
        ASSERT_TRUE(host->step(10));
    }

    EXPECT_EQ(request->responseString(), "hello");
}

// After SDL_QUIT, step answers false, and it keeps answering false on later calls.
TEST_F(WindowedHost, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    EXPECT_FALSE(host->step(0));
    EXPECT_FALSE(host->step(0));
}

class LifecycleRecorder : public UIApplicationDelegate {
public:
    void willResignActive(UIApplication&) override { steps.push_back("resign"); }
    void didEnterBackground(UIApplication&) override { steps.push_back("background"); }
    void willEnterForeground(UIApplication&) override { steps.push_back("foreground"); }
    void didBecomeActive(UIApplication&) override { steps.push_back("active"); }
    std::vector<std::string> steps;
};

// Steps from activation and the first frame are cleared first. The five pushed window events must
// then yield exactly these six delegate steps, in order. The delegate is unset at the end because
// UIApplication is shared.
TEST_F(WindowedHost, FocusMinimiseAndRestoreOfTheWindowReachTheAppsDelegate) {
    const auto delegate = std::make_shared<LifecycleRecorder>();
    runApplication(delegate);
    UIApplication::sharedApplication().becomeActive();
    host->step(0);
    delegate->steps.clear();
    for (const Uint8 windowEvent : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                                    SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = windowEvent;
        SDL_PushEvent(&event);
    }

    host->step(0);

    EXPECT_EQ(delegate->steps,
              (std::vector<std::string>{"resign", "active", "resign", "background", "foreground", "active"}));
    UIApplication::sharedApplication().setDelegate(nullptr);
}

// A screenshot run makes the launched app active once, after runApplication has installed the
// delegate, and calls no other lifecycle step.
TEST_F(DesktopHostTest, TheLaunchedAppBecomesActive) {
    const auto delegate = std::make_shared<LifecycleRecorder>();

    const int status = runHost({"screenshot", folder.file("shot.png")}, [&] {
        runApplication(delegate);
        app.launch();
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(delegate->steps, std::vector<std::string>{"active"});
    UIApplication::sharedApplication().setDelegate(nullptr);
}

}  // namespace
}  // namespace platform
