/*
 * Builds a fixture that runs the makeover upload screen inside a real window, navigation stack and
 * main run loop. Configuration starts as Parameter.plist in the resource folder. sourceParameters
 * parses it, the address helpers edit its "URL" map, and TestBundle writes the edited map into a
 * temporary copy of the resources, which useParameters installs as the main bundle's resource
 * path. SetUp must call freshDataRoot before anything else so analytics starts before the per-test
 * data root replaces the process one. It then installs the bundle, the manual clock, the delegate
 * session and the window. The tap helpers hit-test at view centres in window coordinates. TearDown
 * resets each global that SetUp changed.
 */
#include "UploadScreenHarness.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "FaceImages.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/values/PropertyList.h"
#include "ui/ClickImage.h"

namespace uploadscreen {

namespace fs = std::filesystem;

// When the environment variable is set, its folder is used; otherwise the path comes from
// VELORIN_SOURCE_RESOURCES.
std::string sourceResources() {
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

platform::Map sourceParameters() {
    // A missing file is not dereferenced: it goes on as empty bytes, and the check below throws
    // unless a map comes out of the parse.
    const std::optional<platform::Bytes> bytes = platform::readFile(sourceResources() + "/Parameter.plist");
    const std::optional<platform::Value> parameters = platform::parsePropertyList(bytes.value_or(platform::Bytes{}));
    // A plist whose root is not a dictionary, such as an array, fails here as well.
    if (!parameters || parameters->map() == nullptr) {
        throw std::runtime_error("the resources hold no readable Parameter.plist");
    }
    // The map is returned by value, and each call reads and parses the file again, so one test's
    // edits never reach the next.
    return *parameters->map();
}

namespace {

// Makes sure "URL" holds a map, replacing a missing or non-map value with an empty one. The
// returned reference points inside `parameters`.
platform::Map& addresses(platform::Map& parameters) {
    platform::Value* urls = parameters.find("URL");
    if (urls == nullptr || urls->map() == nullptr) {
        parameters.set("URL", platform::Map{});
        // The lookup runs again because the earlier pointer was null or pointed at the value that
        // `set` just replaced.
        urls = parameters.find("URL");
    }
    return *urls->map();
}

}  // namespace

void pointMakeoverAddressesAt(platform::Map& parameters, const std::string& base) {
    platform::Map& urls = addresses(parameters);
    urls.set("upLoadImageURL", platform::List{"http://127.0.0.1:9/unused", base + "upload"});
    urls.set("makeUpURLnew", platform::List{"http://127.0.0.1:9/unused", base + "makeup"});
    urls.set("downloadImageURL", platform::List{"http://127.0.0.1:9/unused", base});
}

// The rewritten map is built separately and stored afterwards, so the map being iterated is never
// modified during the loop. A value that is not a list becomes an empty list, and a non-text entry
// becomes an empty string.
void rewriteAddresses(platform::Map& parameters, const std::string& from, const std::string& to) {
    platform::Map rewritten;
    for (const auto& [name, list] : addresses(parameters)) {
        platform::List entries;
        for (const platform::Value& entry : list.list() != nullptr ? *list.list() : platform::List{}) {
            std::string address = entry.text() != nullptr ? *entry.text() : std::string();
            // Only the first occurrence is replaced. With from "a" and to "b", "a/a" becomes
            // "b/a".
            if (const auto at = address.find(from); at != std::string::npos) {
                address.replace(at, from.size(), to);
            }
            entries.emplace_back(address);
        }
        rewritten.set(name, entries);
    }
    parameters.set("URL", rewritten);
}

// The temporary folder member exists before this body runs. Every entry except Parameter.plist is
// copied, with directories copied recursively, and then the given map is written in its place as
// XML. If serialisation yields nothing, an empty file is written.
TestBundle::TestBundle(const platform::Map& parameters) {
    for (const auto& entry : fs::directory_iterator(sourceResources())) {
        if (entry.path().filename() != "Parameter.plist") {
            fs::copy(entry.path(), fs::path(path()) / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    const std::optional<std::string> plist = toXmlPropertyList(platform::Value(parameters));
    platform::writeFileAtomically(path() + "/Parameter.plist", plist.value_or(""));
}

platform::UIImagePtr astronautPhoto() { return faceimages::imageOf(faceimages::astronautRGBA()); }

std::unique_ptr<testsupport::TempDir> freshDataRoot() {
    // The analytics client is made once per process, in the folders of that moment; they stay.
    static const testsupport::TempDir processData;
    // The process folder is installed before the first start so that analytics settles in it. The
    // static TempDir outlives every test.
    platform::AppFolders::setDataRoot(processData.path());
    if (!platform::AnalyticsClient::shared().isStarted()) {
        platform::AnalyticsClient::shared().start("makeover-screen-tests", 1, "tests");
    }
    // The caller owns the returned folder; the fixture keeps it in dataRoot_ for the length of one
    // test.
    auto dataRoot = std::make_unique<testsupport::TempDir>();
    platform::AppFolders::setDataRoot(dataRoot->path());
    // Defaults are reset after the data root has switched to the test's own folder.
    platform::UserDefaults::resetStandardForTesting();
    return dataRoot;
}

void UploadScreenTest::SetUp() {
    dataRoot_ = freshDataRoot();
    // The resource path is saved before useParameters changes it, so TearDown can restore it.
    previousResources_ = platform::Bundle::main().resourcePath();
    // Installs an unedited copy, so every test has a bundle even if it never calls useParameters.
    useParameters([](platform::Map&) {});

    // The manual clock is installed before the run loop is reset, so timers scheduled later run on
    // it.
    platform::installClock(clock);
    platform::RunLoop::main().reset();

    session = std::make_shared<velorin::AppDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(session);
    // Fixed device details, so every test sends the same ones.
    session->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"},
                                                    {"deviceType", "x86_64"},
                                                    {"systemVersion", "12"},
                                                    {"appVersion", "1.0.0"}}));
    session->setGetImage(astronautPhoto());

    window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    window->makeKeyAndVisible();
    camera = std::make_shared<platform::UIViewController>();
    stack = platform::UINavigationController::initWithRootViewController(camera);
    window->setRootViewController(stack);
    // Lets the window's first display and the stack's setup finish before any test acts.
    finishAnimations();
}

// The window drops its controllers first, then the fixture releases the screen. Each remaining
// global set in SetUp is then restored or cleared, the data root last.
void UploadScreenTest::TearDown() {
    window->setRootViewController(nullptr);
    screen.reset();
    platform::RunLoop::main().reset();
    platform::UIApplication::sharedApplication().setDelegate(nullptr);
    platform::installClock(nullptr);
    platform::Bundle::main().setResourcePath(previousResources_);
    platform::UserDefaults::resetStandardForTesting();
    platform::AppFolders::setDataRoot("");
}

// Each call starts again from the source configuration, so edits from earlier calls do not pile
// up.
void UploadScreenTest::useParameters(const std::function<void(platform::Map&)>& edit) {
    platform::Map parameters = sourceParameters();
    edit(parameters);
    bundle_ = std::make_unique<TestBundle>(parameters);
    platform::Bundle::main().setResourcePath(bundle_->path());
}

// The screen is kept in `screen` so the tap helpers, overlayShown and TearDown can reach it.
std::shared_ptr<velorin::CourseViewController> UploadScreenTest::openUploadScreen() {
    screen = std::make_shared<velorin::CourseViewController>();
    stack->pushViewController(screen, true);
    finishAnimations();
    return screen;
}

bool UploadScreenTest::waitFor(const std::function<bool()>& condition) {
    // Returns false if ten seconds pass first; callers assert on the result.
    return platform::RunLoop::main().runUntil(condition, 10.0);
}

void UploadScreenTest::finishAnimations() {
    // Moves the main loop one second on.
    platform::RunLoop::main().advance(1.0);
}

// Only entries whose "page" equals `page` are kept. Each of them is expected to carry a text
// "type".
std::vector<std::string> UploadScreenTest::analyticsPageEntries(const std::string& page) {
    std::vector<std::string> entries;
    for (const platform::Value& entry : platform::AnalyticsClient::shared().journal().entries()) {
        if (entry["page"] == platform::Value(page)) {
            entries.push_back(*entry["type"].text());
        }
    }
    return entries;
}

// Either the completion or the failure callback ends the wait, so an answer of either kind
// returns. When the wait times out, ASSERT_TRUE records a fatal failure and returns from this
// function.
void UploadScreenTest::roundTripTo(const std::string& address) {
    bool done = false;
    auto probe = platform::HttpRequest::requestWithURL(address);
    probe->setCompletionBlock([&done](platform::HttpRequest&) { done = true; });
    probe->setFailedBlock([&done](platform::HttpRequest&) { done = true; });
    probe->startAsynchronous();
    ASSERT_TRUE(waitFor([&done] { return done; }));
}

namespace {

platform::Point centreInWindow(const platform::UIView& view) {
    // Converting to a null view gives window coordinates, which window->tap expects.
    const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {frame.midX(), frame.midY()};
}

}  // namespace

// Only the direct subviews of the screen's view are searched, and the first title match is tapped.
// If nothing matches, a non-fatal failure is recorded and the test goes on.
void UploadScreenTest::tapButton(const std::string& title) {
    for (const auto& subview : screen->view()->subviews()) {
        const auto button = std::dynamic_pointer_cast<platform::UIButton>(subview);
        if (button && button->currentTitle() == title) {
            window->tap(centreInWindow(*button));
            return;
        }
    }
    ADD_FAILURE() << "the upload screen shows no button " << title;
}

void UploadScreenTest::tapPhoto() {
    // Taps the first ClickImage among the direct subviews.
    for (const auto& subview : screen->view()->subviews()) {
        if (std::dynamic_pointer_cast<velorin::ClickImage>(subview)) {
            window->tap(centreInWindow(*subview));
            return;
        }
    }
    ADD_FAILURE() << "the upload screen shows no photo";
}

void UploadScreenTest::answerAlert() {
    const std::optional<platform::VisibleAlert> shown = alert();
    ASSERT_TRUE(shown.has_value()) << "no alert on show";
    // Taps the first button of the alert.
    window->tap(shown->buttonCentre(0));
}

bool UploadScreenTest::overlayShown() const {
    // False when no overlay is attached to the screen's view, as well as when one is attached but
    // hidden.
    const auto overlay = platform::ProgressOverlay::HUDForView(*screen->view());
    return overlay != nullptr && overlay->isShown();
}

// The result screen must be the top of a navigation controller presented over the stack. Any other
// kind of presented controller, or none, gives nullptr.
std::shared_ptr<velorin::ResultViewController> UploadScreenTest::resultScreen() const {
    const auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(stack->presentedViewController());
    return presented ? std::dynamic_pointer_cast<velorin::ResultViewController>(presented->topViewController()) : nullptr;
}

}  // namespace uploadscreen
