/*
 * Tests the start page of the makeover flow inside the MakeoverScreensTest harness. They cover how
 * loading copies the settings file's switches into the session, which folder the tip picture comes
 * from, the tip's tap feedback, how the start buttons open the camera screen or a permission
 * alert, and the page's analytics, bars, cancel, settings and loading-failure behaviour.
 * settingsWith writes settings rows in the file's layout, and switchesOf and pageEvents read the
 * state that the screens leave in the session and the analytics journal. The journal is shared by
 * the whole process, so counts are compared as differences.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "MakeoverScreensHarness.h"
#include "makeover/ViewController.h"
#include "platform/audio/AudioServices.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "settings/SetUpViewController.h"
#include "settings/SettingsFile.h"

namespace makeoverscreens {
namespace {

using velorin::GPUCameraViewController;
using velorin::ViewController;

// One section holding two rows. Row number 0 carries `sounds` and row 1 carries `savePhotoToo`, so
// settingsWith(false, true) shows up in the session as switches {false, true}.
platform::List settingsWith(bool sounds, bool savePhotoToo) {
    const auto row = [](const char* title, int number, bool value) {
        return platform::Value(platform::Map{{"itemName", title}, {"number", number}, {"value", value}});
    };
    return {platform::Map{{"p_Name", "通用"}, {"p_SetUp", platform::List{row("声音", 0, sounds), row("原图", 1, savePhotoToo)}}}};
}

// Reads only the two switches that settingsWith writes.
std::vector<bool> switchesOf(const velorin::AppDelegate& session) {
    return {session.settingsSwitch(0), session.settingsSwitch(1)};
}

// Counts "PageOne" entries of the given type. The journal keeps entries from earlier tests, so
// callers compare counts taken before and after.
int pageEvents(std::string_view type) {
    int count = 0;
    for (const platform::Value& entry : platform::AnalyticsClient::shared().journal().entries()) {
        count += entry["type"] == platform::Value(type) && entry["page"] == platform::Value("PageOne") ? 1 : 0;
    }
    return count;
}

using StartPage = MakeoverScreensTest;

TEST_F(StartPage, LoadingCopiesTheSettingsSwitchesAndMarksTheMakeoverEntered) {
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{false, false}));
    EXPECT_FALSE(session->ReMakeUpFlag());

    const auto start = openStartPage();

    // With no settings file written by the test, loading turns on the first switch only.
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{true, false}));
    EXPECT_TRUE(session->ReMakeUpFlag());
    ASSERT_NE(start->TipView(), nullptr);
    EXPECT_EQ(start->TipView()->image(), platform::UIImage::imageNamed("pic_0_di"));
    EXPECT_EQ(start->TipView()->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
}

TEST_F(StartPage, TheDocumentsCopyWinsAndAChangeReachesTheSessionAtTheNextStartPage) {
    ASSERT_TRUE(velorin::writeSettingsFile(settingsWith(false, true)));
    openStartPage();
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{false, true}));

    ASSERT_TRUE(velorin::writeSettingsFile(settingsWith(true, true)));
    // Writing the file alone does not change the session; the change arrives only when a start
    // page loads again.
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{false, true}));
    makeoverStack()->dismissViewControllerAnimated(false);
    openStartPage();
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{true, true}));
}

TEST_F(StartPage, ASettingsFileWithTooFewRowsReadsTheMissingSwitchesAsOff) {
    platform::List sections = settingsWith(true, true);
    // Keeps only the first row, so switch 1 has no row and reads as off.
    sections[0].map()->set("p_SetUp", platform::List{(*sections[0]["p_SetUp"].list())[0]});
    ASSERT_TRUE(velorin::writeSettingsFile(sections));
    openStartPage();
    EXPECT_EQ(switchesOf(*session), (std::vector<bool>{true, false}));
}

// `slot` is stored under "currentHtmlFile" (when null, nothing is stored). `slotWithPicture` names
// the documents subfolder that gets welcomeAD/pic_0_di. `showsSlotPicture` says whether the tip
// should be that picture.
struct TipCase {
    const char* name;
    const char* slot;
    const char* slotWithPicture;
    bool showsSlotPicture;
};

class TipPicture : public MakeoverScreensTest, public testing::WithParamInterface<TipCase> {};

TEST_P(TipPicture, ComesFromTheActiveBundleSlotElseTheApp) {
    const TipCase& c = GetParam();
    if (c.slot != nullptr) {
        platform::UserDefaults::standard().setString("currentHtmlFile", c.slot);
    }
    // 30 pixels wide, so a width of 30 tells this picture apart from the app's own tip image.
    cv::Mat green(40, 30, CV_8UC3, cv::Scalar(0, 255, 0));
    if (c.slotWithPicture != nullptr) {
        const std::string folder = platform::joinPath(platform::AppFolders::documents(), c.slotWithPicture) + "/welcomeAD";
        ASSERT_TRUE(platform::createDirectories(folder));
        std::vector<std::uint8_t> png;
        cv::imencode(".png", green, png);
        ASSERT_TRUE(platform::writeFileAtomically(folder + "/pic_0_di", png));
    }

    const platform::UIImagePtr tip = openStartPage()->TipView()->image();

    ASSERT_NE(tip, nullptr);
    if (c.showsSlotPicture) {
        EXPECT_EQ(tip->pixelWidth(), 30);
    } else {
        EXPECT_EQ(tip, platform::UIImage::imageNamed("pic_0_di"));
    }
}

// The passing cases pair file_1 with httpFile1 and file_2 with httpFile2. When file_1's folder has
// no picture, the app image is used. For file_0, for no slot and for file_3, the documents folder
// is not read at all.
INSTANTIATE_TEST_SUITE_P(
    Slots, TipPicture,
    testing::Values(TipCase{"FirstSlotWithItsPicture", "file_1", "httpFile1", true},
                    TipCase{"SecondSlotWithItsPicture", "file_2", "httpFile2", true},
                    TipCase{"FirstSlotWithoutAPicture", "file_1", "httpFile2", false},
                    TipCase{"AppSlotDoesNotLookAtTheDocuments", "file_0", "httpFile1", false},
                    TipCase{"NoSlotDoesNotLookAtTheDocuments", nullptr, "httpFile1", false},
                    TipCase{"UnknownSlot", "file_3", "httpFile1", false}),
    [](const testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST_F(StartPage, TappingTheTipVibratesAndShakesIt) {
    const auto start = openStartPage();
    // The vibration counter is global, so the check counts only the vibrations added from this
    // point.
    const std::uint64_t vibrations = platform::timesSystemSoundPlayed(platform::kSystemSoundID_Vibrate);

    tap(*start->TipView());
    tap(*start->TipView());

    EXPECT_EQ(platform::timesSystemSoundPlayed(platform::kSystemSoundID_Vibrate), vibrations + 2);
}

TEST_F(StartPage, TheShakeTurnsTheTipBackAndForthFiveTimesAndATapDuringItReplacesIt) {
    const auto start = openStartPage();
    const platform::Point tip{start->TipView()->frame().midX(), start->TipView()->frame().midY()};
    // Two taps leave a single animation key, so the second shake replaces the first under the same
    // key.
    window->tap(tip);
    window->tap(tip);
    const std::vector<std::string> keys = start->TipView()->layer().animationKeys();
    EXPECT_EQ(keys, std::vector<std::string>{"animateLayer"});
    const platform::CAAnimation* shake = start->TipView()->layer().animationForKey("animateLayer");
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->keyPath, "transform.rotation.z");
    // The expected values are float constants widened to double, so the comparison is exact.
    EXPECT_EQ(shake->fromValue, platform::AnimationValue(static_cast<double>(-0.1F)));
    EXPECT_EQ(shake->toValue, platform::AnimationValue(static_cast<double>(0.1F)));
    EXPECT_EQ(shake->duration, 0.05);
    EXPECT_EQ(shake->repeatCount, 5);
    EXPECT_TRUE(shake->autoreverses);
}

TEST_F(StartPage, WomanPushesTheCameraScreenFromTheRight) {
    const auto start = openStartPage();
    // Set to 1 first, so the check shows the woman button wrote 0.
    session->setWomanManFlag(1);
    window->tap({start->WomanStartBtn()->frame().midX(), start->WomanStartBtn()->frame().midY()});

    EXPECT_EQ(session->womanManFlag(), 0);
    ASSERT_NE(std::dynamic_pointer_cast<GPUCameraViewController>(topScreen()), nullptr);
    const auto& running = makeoverStack()->view()->layer().animations();
    ASSERT_EQ(running.size(), 1U);
    EXPECT_EQ(running[0].key, "");
    EXPECT_EQ(running[0].animation.kind, platform::CAAnimationKind::Transition);
    EXPECT_EQ(running[0].animation.type, "push");
    EXPECT_EQ(running[0].animation.subtype, "fromRight");
    EXPECT_EQ(running[0].animation.duration, 0.8);
    EXPECT_EQ(running[0].animation.timingFunction, platform::CAMediaTimingFunction::Default);
}

TEST_F(StartPage, WomanThenBackThenManLeavesTheManChosen) {
    // openCameraScreen leaves the woman flag at 0, as the check after cancel shows; cancel then
    // returns to the start page.
    const auto camera = openCameraScreen();
    tap(*camera->cancleBtn());
    ASSERT_NE(std::dynamic_pointer_cast<ViewController>(topScreen()), nullptr);
    EXPECT_EQ(session->womanManFlag(), 0);

    tap(*std::dynamic_pointer_cast<ViewController>(topScreen())->ManStartBtn());

    EXPECT_EQ(session->womanManFlag(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<GPUCameraViewController>(topScreen()), nullptr);
}

// Opening the camera screen adds one begin (the start page showing) and one end (leaving it).
// Coming back adds a second begin.
TEST_F(StartPage, ReportsItsPageEachTimeItShows) {
    const int begins = pageEvents("pageBegin");
    const int ends = pageEvents("pageEnd");
    const auto camera = openCameraScreen();
    EXPECT_EQ(pageEvents("pageBegin"), begins + 1);
    EXPECT_EQ(pageEvents("pageEnd"), ends + 1);
    tap(*camera->cancleBtn());
    EXPECT_EQ(pageEvents("pageBegin"), begins + 2);
}

TEST_F(StartPage, HidesTheStatusAndNavigationBars) {
    openStartPage();
    EXPECT_TRUE(platform::UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(platform::UIApplication::sharedApplication().statusBarAnimation(), platform::UIStatusBarAnimation::Slide);
    EXPECT_TRUE(makeoverStack()->isNavigationBarHidden());
}

// A camera authorization status that the start page must refuse, with the name used for the test.
struct RefusalCase {
    const char* name;
    platform::AVAuthorizationStatus status;
};

class CameraRefused : public MakeoverScreensTest, public testing::WithParamInterface<RefusalCase> {};

// The man button still sets the flag to 1 before the refusal. The alert has one cancel-style
// action, and answering it leaves the start page on top with nothing presented.
TEST_P(CameraRefused, ShowsThePermissionAlertAndStays) {
    platform::PictureCamera camera = cameraShowing(astronautSelfie());
    camera.authorization = GetParam().status;
    useCameras({camera});
    const auto start = openStartPage();
    platform::SystemLogCapture log;

    tap(*start->ManStartBtn());

    EXPECT_EQ(session->womanManFlag(), 1);
    EXPECT_TRUE(log.contains("相机权限受限"));
    const auto permission = std::dynamic_pointer_cast<platform::UIAlertController>(makeoverStack()->presentedViewController());
    ASSERT_NE(permission, nullptr);
    EXPECT_EQ(permission->title(), "无法启动相机");
    EXPECT_EQ(permission->message(), "请为Velorin开启访问相机权限：\n“设置>隐私>相机>Velorin”");
    EXPECT_EQ(permission->preferredStyle(), platform::UIAlertControllerStyle::Alert);
    ASSERT_EQ(permission->actions().size(), 1U);
    EXPECT_EQ(permission->actions()[0].title(), "确定");
    EXPECT_EQ(permission->actions()[0].style(), platform::UIAlertActionStyle::Cancel);

    answerAlert();
    EXPECT_EQ(makeoverStack()->presentedViewController(), nullptr);
    EXPECT_EQ(topScreen(), start);
}

INSTANTIATE_TEST_SUITE_P(Statuses, CameraRefused,
                         testing::Values(RefusalCase{"Restricted", platform::AVAuthorizationStatus::Restricted},
                                         RefusalCase{"Denied", platform::AVAuthorizationStatus::Denied}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// With no cameras and the device folder in the test's files, the authorization status is still
// undetermined. The camera screen opens anyway, and its photo button leads to an alert that
// returns to the start page.
TEST_F(StartPage, WithoutAnyCameraTheCameraScreenOpensAndItsPhotoLeadsBack) {
    useCameras({});
    platform::AVCaptureDevice::setVideoDeviceFolder(files.path());
    ASSERT_EQ(platform::AVCaptureDevice::authorizationStatusForMediaType(platform::AVMediaType::Video),
              platform::AVAuthorizationStatus::NotDetermined);
    const auto camera = openCameraScreen();
    ASSERT_NE(camera, nullptr);

    tap(*camera->photoBtn());
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "无图像");
    EXPECT_EQ(alert()->message, "未获取到拍照图像");
    EXPECT_EQ(alert()->buttonTitles, std::vector<std::string>{"确认"});
    answerAlert();

    EXPECT_NE(std::dynamic_pointer_cast<ViewController>(topScreen()), nullptr);
}

// The presentation chain is home, then the result stack, then the start page's own stack. Cancel
// must remove only the last of these, and the result screen's top controller shows again.
TEST_F(StartPage, CancelDismissesItsOwnStackOnly) {
    // As the result screen presents it: over a stack that is itself presented.
    auto result = platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
    home->topViewController()->presentViewController(result, false);
    settle();
    auto start = std::make_shared<ViewController>();
    result->topViewController()->presentViewController(platform::UINavigationController::initWithRootViewController(start),
                                                       true);
    settle();

    tap(*start->cancleBtn());

    EXPECT_EQ(home->presentedViewController(), result);
    EXPECT_EQ(result->presentedViewController(), nullptr);
    EXPECT_TRUE(result->topViewController()->isAppearing());
}

TEST_F(StartPage, TheSettingsButtonPresentsTheSettingsInTheirOwnStack) {
    const auto start = openStartPage();
    std::shared_ptr<platform::UIView> settingsButton;
    // Picks the button by its image; if several match, the last one wins.
    for (const auto& subview : start->view()->subviews()) {
        const auto button = std::dynamic_pointer_cast<platform::UIButton>(subview);
        if (button && button->currentImage() == platform::UIImage::imageNamed("btn_setUp")) {
            settingsButton = button;
        }
    }
    ASSERT_NE(settingsButton, nullptr);

    tap(*settingsButton);

    const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(makeoverStack()->presentedViewController());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->viewControllers().size(), 1U);
    const auto settings = std::dynamic_pointer_cast<velorin::SetUpViewController>(stack->topViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->title(), "设置");
    // Unlike the start page's stack, the settings stack shows its navigation bar.
    EXPECT_FALSE(stack->isNavigationBarHidden());
}

TEST_F(StartPage, TheLoadingRequestReportsAFailureInAnAlert) {
    const auto start = openStartPage();
    // Points the request at an address where the test expects it to fail.
    start->requestStart("http://127.0.0.1:9/templates");
    ASSERT_NE(start->HUD(), nullptr);
    EXPECT_EQ(start->HUD()->labelText(), "化妆准备中，请稍后！");
    // The HUD exists with its label right after the call but is not shown yet.
    EXPECT_FALSE(start->HUD()->isShown());

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "网络连接断开");
    EXPECT_EQ(alert()->message, "请检查您的网络！");
    answerAlert();
    EXPECT_EQ(topScreen(), start);
}

}  // namespace
}  // namespace makeoverscreens
