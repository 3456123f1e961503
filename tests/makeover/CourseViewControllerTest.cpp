/*
 * Tests the upload screen against FakeMakeoverServer, whose address replaces the configured
 * makeover addresses. Opening the screen checks the photo for a face off the main thread and
 * encodes it as JPEG within the configured size. It then uploads the photo with a sex field, asks
 * /makeup for the first recommended template with the adjust keys, and downloads the result image
 * into the session. Tests hold and release the server's Upload, MakeUp and Image places to land
 * taps between those steps. They check which alert shows, whether the progress overlay covers the
 * buttons, which screen is on top and what the server received.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "FakeMakeoverServer.h"
#include "HeldJpegEncodings.h"
#include "UploadScreenHarness.h"
#include "diagnostics/LogWithJson.h"
#include "makeover/CourseViewController.h"
#include "makeover/FaceClassifier.h"
#include "makeover/MakeoverRequests.h"
#include "makeover/UploadPreparation.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIButton.h"
#include "ui/ClickImage.h"

namespace uploadscreen {
namespace {

using Place = FakeMakeoverServer::Place;
using Texts = std::vector<std::string>;

// Button titles that tapButton and the subview order check use to find the next and retake
// buttons.
constexpr const char* kNext = "下一步";
constexpr const char* kRetake = "重拍";

// The upload screen against a fake makeover server whose addresses the configuration names.
class UploadScreen : public UploadScreenTest {
protected:
    void SetUp() override {
        UploadScreenTest::SetUp();
        // Every test starts with the makeover addresses on the fake server; a later useParameters
        // call replaces this change, so one that still needs the server repeats
        // pointMakeoverAddressesAt itself.
        useParameters([this](platform::Map& parameters) { pointMakeoverAddressesAt(parameters, server.base()); });
    }

    // Tests treat the result image as the sign the whole chain finished, and check uploads and
    // makeovers only after it.
    bool resultImageArrived() const { return session->makeUpImage() != nullptr; }

    static Texts textsOf(const platform::SharedList& list) {
        Texts texts;
        for (const platform::Value& value : *list) {
            // Non-text entries show as <not text>, so a mismatch names them in the failure
            // message.
            texts.push_back(value.text() != nullptr ? *value.text() : "<not text>");
        }
        return texts;
    }

    static bool isTheFakeServersImage(const platform::UIImagePtr& image) {
        // Recognises the fake server's result picture by its 60 × 40 pixel size.
        return image != nullptr && image->pixelWidth() == 60 && image->pixelHeight() == 40;
    }

    // Every line of the action log files.
    static std::string actionLog() {
        std::string lines;
        for (const std::string& name : platform::listDirectory(velorin::LogWithJson::logFolder()).value_or(Texts{})) {
            const auto bytes = platform::readFile(platform::joinPath(velorin::LogWithJson::logFolder(), name));
            lines.append(bytes->begin(), bytes->end());
        }
        return lines;
    }

    // Runs a request of the test's own through the main loop to the server and back; the notices
    // of the screen's requests that were answered before it have then been delivered.
    void roundTripThroughTheMainLoop() { roundTripTo(server.base() + "probe"); }

    // Lives as long as the fixture; answer, hold and letGo change how each of its places replies.
    FakeMakeoverServer server;
};

struct GenderCase {
    const char* name;
    std::int64_t womanManFlag;
    const char* sex;
    const char* recommend;
    Texts recommended;
};

class UploadScreenGender : public UploadScreen, public testing::WithParamInterface<GenderCase> {};

// The recommend string the server returns, such as B004P003, comes back as the list B004, P003.
// The makeover is then asked for its first entry with browSize M, density 0.70 and color black.
TEST_P(UploadScreenGender, UploadsThePhotoThenMakesOverTheBestTemplateAndDownloadsItsResult) {
    session->setWomanManFlag(GetParam().womanManFlag);
    server.answer(Place::Upload, {FakeMakeoverServer::uploadAccepted(GetParam().recommend)});

    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return resultImageArrived(); }));

    const auto uploads = server.receivedAt("/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].fields.at("sex"), GetParam().sex);
    EXPECT_EQ(uploads[0].fileName, "0123456789ABCDEF(x86_64)");
    EXPECT_EQ(uploads[0].fileContentType, "image/jpeg");
    // FF D8 is the JPEG start-of-image marker, so the upload carries an encoded JPEG.
    EXPECT_EQ(uploads[0].fileBytes.substr(0, 2), "\xFF\xD8");
    const auto makeovers = server.receivedAt("/makeup");
    ASSERT_EQ(makeovers.size(), 1u);
    EXPECT_EQ(makeovers[0].fields, (std::map<std::string, std::string>{{"templateID", GetParam().recommended.front()},
                                                                       {"browSize", "M"},
                                                                       {"density", "0.70"},
                                                                       {"color", "black"}}));
    EXPECT_EQ(server.receivedAt("/files/result.jpg").size(), 1u);

    EXPECT_EQ(textsOf(session->recommendBrow()), GetParam().recommended);
    EXPECT_EQ(session->adjustKeyDic()->get("templateID"), platform::Value(GetParam().recommended.front()));
    EXPECT_EQ(session->purhaseURL(), "https://shop.example/brow");
    EXPECT_EQ(session->makeUpResponse()->get(GetParam().recommended.front())["resultURL"],
              platform::Value("/files/result.jpg"));
    EXPECT_TRUE(isTheFakeServersImage(session->makeUpImage()));
    // The same result is also kept in allMadeUpImage under its template name.
    EXPECT_EQ(session->allMadeUpImage()->at(GetParam().recommended.front()), session->makeUpImage());
    // Even with the result ready, the result screen waits for the next button.
    EXPECT_EQ(resultScreen(), nullptr) << "nothing opens before the next button";
    EXPECT_FALSE(alert().has_value());
}

INSTANTIATE_TEST_SUITE_P(Genders, UploadScreenGender,
                         testing::Values(GenderCase{"Woman", 0, "woman", "B004P003", {"B004", "P003"}},
                                         GenderCase{"Man", 1, "man", "NJ002NJ001", {"NJ002", "NJ001"}}),
                         [](const testing::TestParamInfo<GenderCase>& info) { return info.param.name; });

// With the image already there, next opens the result screen at once as the root of a new
// navigation stack, while the upload screen stays on top of its own stack.
TEST_F(UploadScreen, NextAfterTheResultIsReadyOpensTheResultScreenAtOnceInANewStack) {
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return resultImageArrived(); }));

    tapButton(kNext);

    const auto result = resultScreen();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(topScreen(), screen) << "the upload screen stays beneath";
    EXPECT_FALSE(overlayShown());
    finishAnimations();
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    EXPECT_EQ(result->imageView()->window(), window);
    EXPECT_TRUE(result->navigationController()->isNavigationBarHidden());
}

TEST_F(UploadScreen, NextBeforeTheResultIsReadyWaitsUnderTheOverlayAndTheImageOpensTheResult) {
    // Holding Image stops the chain at the download, after /upload and /makeup have been answered
    // and the file requested.
    server.hold(Place::Image);
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/files").size() == 1; }));

    tapButton(kNext);

    // Next shows the overlay with its waiting label. The arriving image then opens the result
    // screen and hides the overlay without another tap.
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(platform::ProgressOverlay::HUDForView(*screen->view())->labelText(), "正在画眉中，请稍后！");
    EXPECT_EQ(resultScreen(), nullptr);

    server.letGo(Place::Image);
    ASSERT_TRUE(waitFor([this] { return resultScreen() != nullptr; }));
    EXPECT_FALSE(overlayShown());
    finishAnimations();
    EXPECT_TRUE(isTheFakeServersImage(resultScreen()->imageView()->image()));
    EXPECT_FALSE(alert().has_value());
}

TEST_F(UploadScreen, NextPressedAgainWhileWaitingKeepsTheOverlayAndSendsNothing) {
    server.hold(Place::Image);
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/files").size() == 1; }));
    tapButton(kNext);

    // A second tap while waiting neither hides the overlay nor starts requests. The round trip
    // lets anything it might have sent reach the server before counting.
    tapButton(kNext);
    roundTripThroughTheMainLoop();

    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(server.receivedAt("/upload").size(), 1u);
    EXPECT_EQ(server.receivedAt("/makeup").size(), 1u);
    server.letGo(Place::Image);
    ASSERT_TRUE(waitFor([this] { return resultScreen() != nullptr; }));
}

struct RefusalCase {
    const char* name;
    Place place;
    Answer answer;
};

class UploadScreenRefusal : public UploadScreen, public testing::WithParamInterface<RefusalCase> {};

// An answer that is not JSON, or whose header is not success, from upload or makeover counts as an
// unclear face. No download follows, and the alert's single button leads back to the camera.
TEST_P(UploadScreenRefusal, ShowsTheFaceAlertWhoseButtonGoesBackToTheCamera) {
    server.answer(GetParam().place, {GetParam().answer});
    openUploadScreen();

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "人脸图像不清晰");
    EXPECT_EQ(alert()->message, "请重新上传！");
    EXPECT_EQ(alert()->buttonTitles, Texts{"确认"});
    EXPECT_TRUE(server.receivedAt("/files").empty());

    answerAlert();
    finishAnimations();

    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(topScreen(), camera);
    EXPECT_EQ(resultScreen(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UploadScreenRefusal,
    testing::Values(RefusalCase{"UploadAnswerThatIsNoJson", Place::Upload, {200, "<html>busy</html>", "text/html"}},
                    RefusalCase{"UploadAnswerWithAnotherHeader", Place::Upload,
                                {200, R"({"header":"failure","reason":"no face"})"}},
                    RefusalCase{"MakeoverAnswerWithAnotherHeader", Place::MakeUp, {200, R"({"header":"error"})"}},
                    RefusalCase{"MakeoverAnswerThatIsNoJson", Place::MakeUp, {200, "success"}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    Place place;
    Answer answer;
};

class UploadScreenFailure : public UploadScreen, public testing::WithParamInterface<FailureCase> {};

// A non-200 status even with a success body, an upload answer past kTextAnswerMaxBytes, or an
// image that doesn't decode all show the network alert and keep the upload screen with no image
// stored.
TEST_P(UploadScreenFailure, ShowsTheNetworkAlertAndStaysOnTheUploadScreen) {
    server.answer(GetParam().place, {GetParam().answer});
    openUploadScreen();

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "网络连接失败");
    EXPECT_EQ(alert()->message, "请检查网络信号！");
    EXPECT_EQ(alert()->buttonTitles, Texts{"确认"});

    answerAlert();
    finishAnimations();

    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(session->makeUpImage(), nullptr);
    EXPECT_EQ(resultScreen(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UploadScreenFailure,
    testing::Values(
        FailureCase{"UploadStatus500WithASuccessBody", Place::Upload,
                    {500, FakeMakeoverServer::uploadAccepted("B004").body}},
        FailureCase{"UploadAnswerPastTheSizeOfAnAnswer", Place::Upload,
                    FakeMakeoverServer::uploadAccepted(std::string(velorin::kTextAnswerMaxBytes, 'B'))},
        FailureCase{"MakeoverStatus404", Place::MakeUp, {404, "not found", "text/plain"}},
        FailureCase{"ImageStatus500", Place::Image, {500, "", "text/plain"}},
        FailureCase{"ImageThatDoesNotDecode", Place::Image, {200, "not a picture", "image/jpeg"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(UploadScreen, UnreachableServerShowsTheNetworkAlert) {
    // The addresses point at port 9 on the loopback address, where the test expects no server to
    // accept the connection.
    useParameters([](platform::Map& parameters) { pointMakeoverAddressesAt(parameters, "http://127.0.0.1:9/"); });
    openUploadScreen();

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));

    EXPECT_EQ(alert()->title, "网络连接失败");
    EXPECT_EQ(alert()->message, "请检查网络信号！");
}

TEST_F(UploadScreen, ImageThatDoesNotDecodeWhileTheUserWaitsHidesTheOverlayAndOpensNothing) {
    // The undecodable answer is set and then held, so the failure arrives only after next has
    // raised the overlay, which the failure must then take down.
    server.answer(Place::Image, {{200, "not a picture", "image/jpeg"}});
    server.hold(Place::Image);
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/files").size() == 1; }));
    tapButton(kNext);
    ASSERT_TRUE(overlayShown());

    server.letGo(Place::Image);
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));

    EXPECT_EQ(alert()->title, "网络连接失败");
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(resultScreen(), nullptr);
    EXPECT_EQ(topScreen(), screen);
}

TEST_F(UploadScreen, NextAfterANetworkFailureUploadsAgainAndTheResultOpensByItself) {
    // The first upload fails with 500 and the second is accepted. After the alert, next starts
    // again from the upload and opens the result by itself when the image arrives.
    server.answer(Place::Upload, {{500, "busy", "text/plain"}, FakeMakeoverServer::uploadAccepted("B004")});
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    answerAlert();
    finishAnimations();
    EXPECT_FALSE(overlayShown());

    tapButton(kNext);

    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(waitFor([this] { return resultScreen() != nullptr; }));
    EXPECT_EQ(server.receivedAt("/upload").size(), 2u);
    // The second upload sends the same bytes as the first, so the photo is not prepared anew.
    EXPECT_EQ(server.receivedAt("/upload")[1].fileBytes, server.receivedAt("/upload")[0].fileBytes);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(textsOf(session->recommendBrow()), Texts{"B004"});
}

enum class AfterTheAlert { Next, Retake };

class UploadScreenAlertWhileWaiting : public UploadScreen, public testing::WithParamInterface<AfterTheAlert> {};

// The overlay covers the buttons while it shows: answering the alert must take it away, or the user
// is stuck behind it.
TEST_P(UploadScreenAlertWhileWaiting, AnsweringTheNetworkAlertHidesTheOverlaySoTheButtonsWorkAgain) {
    // Holding the failing upload lets next raise the overlay before the 500 arrives.
    server.answer(Place::Upload, {{500, "busy", "text/plain"}, FakeMakeoverServer::uploadAccepted("B004")});
    server.hold(Place::Upload);
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/upload").size() == 1; }));
    tapButton(kNext);
    ASSERT_TRUE(overlayShown());
    server.letGo(Place::Upload);
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));

    answerAlert();
    finishAnimations();

    EXPECT_FALSE(overlayShown());
    // Next must start a second upload and retake must reach the camera; neither works while the
    // overlay covers the buttons.
    if (GetParam() == AfterTheAlert::Next) {
        tapButton(kNext);
        EXPECT_TRUE(overlayShown());
        ASSERT_TRUE(waitFor([this] { return resultScreen() != nullptr; }));
        EXPECT_EQ(server.receivedAt("/upload").size(), 2u);
    } else {
        tapButton(kRetake);
        finishAnimations();
        EXPECT_EQ(topScreen(), camera);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, UploadScreenAlertWhileWaiting, testing::Values(AfterTheAlert::Next, AfterTheAlert::Retake),
                         [](const testing::TestParamInfo<AfterTheAlert>& info) {
                             return info.param == AfterTheAlert::Next ? "Next" : "Retake";
                         });

struct RetakeCase {
    const char* name;
    Place held;
    // The requests the server has by the time the held place stops the chain: 1 while uploading,
    // and 3 (upload, makeover, file) while downloading.
    std::size_t requestsSent;
};

class UploadScreenRetake : public UploadScreen, public testing::WithParamInterface<RetakeCase> {};

TEST_P(UploadScreenRetake, CancelsTheRunningRequestWithoutAnAlertAndGoesBackToTheCamera) {
    server.hold(GetParam().held);
    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.received().size() == GetParam().requestsSent; }));

    tapButton(kRetake);
    finishAnimations();
    EXPECT_EQ(topScreen(), camera);

    server.letGo(GetParam().held);
    // Once the server has answered every held request, a round trip lets any late reply reach the
    // screen; none may raise an alert, send more or store an image.
    ASSERT_TRUE(waitFor([this] { return server.answered() == GetParam().requestsSent; }));
    roundTripThroughTheMainLoop();

    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(server.received().size(), GetParam().requestsSent);
    EXPECT_EQ(session->makeUpImage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, UploadScreenRetake,
                         testing::Values(RetakeCase{"WhileUploading", Place::Upload, 1},
                                         RetakeCase{"WhileDownloadingTheResult", Place::Image, 3}),
                         [](const testing::TestParamInfo<RetakeCase>& info) { return info.param.name; });

TEST_F(UploadScreen, PhotoWithoutAFaceSendsNothingAndTheAlertGoesBackToTheCamera) {
    // A flat grey 640 × 480 picture holds no face, so the check fails before anything is sent.
    session->setGetImage(platform::UIImage::imageWithPixels(cv::Mat(480, 640, CV_8UC4, cv::Scalar(128, 128, 128, 255))));

    openUploadScreen();

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "人脸图像不清晰");
    EXPECT_EQ(alert()->message, "请重新上传！");
    answerAlert();
    finishAnimations();
    EXPECT_EQ(topScreen(), camera);
    roundTripThroughTheMainLoop();
    EXPECT_TRUE(server.received().empty());
}

TEST_F(UploadScreen, WithoutItsClassifierTheScreenShowsTheFaceAlertLogsOnceAndSendsNothing) {
    // Removing the cascade file and forgetting the shared classifier makes the screen's check try
    // to load it and fail.
    std::filesystem::remove(platform::Bundle::main().resourcePath() + "/haarcascade_frontalface_alt.xml");
    velorin::forgetSharedFaceClassifierForTesting();
    const platform::SystemLogCapture log;

    openUploadScreen();

    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "人脸图像不清晰");
    roundTripThroughTheMainLoop();
    EXPECT_TRUE(server.received().empty());
    const std::vector<std::string> lines = log.lines();
    // The load failure appears exactly once in the captured log for the screen's single check.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RROR: Could not load classifier cascade"), 1);
}

// Holds the shared face classifier on a thread of its own until let go, ten seconds at most, so that
// a face check started meanwhile waits at its detection.
class ClassifierHeldElsewhere {
public:
    ClassifierHeldElsewhere() {
        // The thread takes the classifier first and only then sets held_. So once the constructor
        // returns, any face check started meanwhile waits on it.
        holder_ = std::thread([this] {
            const std::unique_lock hold = velorin::holdSharedFaceClassifier();
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            // The hold lasts ten seconds at most, so a failing test cannot block the thread
            // forever.
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return letGo_; });
            // Set after the wait ends but before hold is destroyed, so it turns true just ahead of
            // the classifier's release.
            released_ = true;
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // Lets go and joins, so the thread never outlives the object even when an assertion leaves the
    // test early.
    ~ClassifierHeldElsewhere() {
        letGo();
        holder_.join();
    }
    void letGo() {
        const std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }
    bool released() {
        const std::lock_guard lock(mutex_);
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool letGo_ = false;
    bool released_ = false;
    std::thread holder_;
};

TEST_F(UploadScreen, RetakeWhileThePhotoIsCheckedSendsNothingAndShowsNoAlert) {
    ClassifierHeldElsewhere classifier;
    openUploadScreen();
    // Nothing can have been sent yet, since the check is stuck on the held classifier.
    EXPECT_TRUE(server.received().empty()) << "the screen opened while its check waited";

    tapButton(kRetake);
    finishAnimations();
    EXPECT_EQ(topScreen(), camera);
    // The screen goes at once: its check is given up, not waited for on the main thread.
    const std::weak_ptr<velorin::CourseViewController> left = screen;
    screen.reset();
    EXPECT_TRUE(left.expired());
    // Still false, so dropping the screen did not wait for its check to end.
    EXPECT_FALSE(classifier.released()) << "the screen's end waited for its check";
    classifier.letGo();
    // Waiting for every preparation to end and then a round trip gives the abandoned check every
    // chance to send or alert before the final checks.
    velorin::UploadPreparation::waitUntilIdleForTesting();
    roundTripThroughTheMainLoop();

    EXPECT_FALSE(alert().has_value());
    EXPECT_TRUE(server.received().empty());
}

// The process's teardown would otherwise run beside the photo's encoding or its face check.
TEST_F(UploadScreen, TheAppsEndWaitsForAPreparationStillRunningAndSendsNothing) {
    // After the move, only the preparation and the weak pointer refer to the photo.
    platform::UIImagePtr photo = uploadscreen::astronautPhoto();
    const std::weak_ptr<const platform::UIImage> prepared = photo;
    bool handedOver = false;
    // Starts with a 200 size limit and a completion that only records whether it ran.
    velorin::UploadPreparation::start(std::move(photo), 200,
                                      [&handedOver](velorin::PreparedUpload) { handedOver = true; });

    // willTerminate must wait for the running preparation. Once it returns the photo is freed, and
    // the completion stays unrun even after the main loop turns.
    session->willTerminate(platform::UIApplication::sharedApplication());

    EXPECT_TRUE(prepared.expired()) << "the preparation still held its photo";
    roundTripThroughTheMainLoop();
    EXPECT_FALSE(handedOver);
}

// Every thread of the loop is held inside its first encoding when the preparation is abandoned; a
// whole loop would go on through every quality, since no encoding fits a limit of 0.
TEST_F(UploadScreen, AnAbandonedPreparationBeginsNoFurtherEncodingAndHandsNothingOver) {
    const platform::UIImagePtr photo = uploadscreen::astronautPhoto();
    velorin::HeldJpegEncodings held;
    bool handedOver = false;
    const auto preparation = velorin::UploadPreparation::start(
        photo, 0, [&handedOver](velorin::PreparedUpload) { handedOver = true; },
        held.encoder(velorin::jpegEncoderOf(photo)));
    // The preparation encodes on uploadJpegHelpers() helper threads plus one more, and held keeps
    // each inside its first encoding.
    const std::size_t threads = velorin::uploadJpegHelpers() + 1;
    EXPECT_TRUE(held.waitUntilBegun(threads));

    preparation->abandon();
    held.letGo();
    velorin::UploadPreparation::waitUntilIdleForTesting();
    roundTripThroughTheMainLoop();

    // After abandon the count stays at one encoding per thread, fewer than the qualities a whole
    // loop would try with a limit of 0.
    EXPECT_EQ(held.begun(), threads) << "of " << velorin::uploadJpegQualities().size() << " in a whole loop";
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(UploadScreen, WritesThePictureIdOfA68CharacterFileAddressToTheActionLog) {
    // 32 letters and 32 digits make a 64-character id; with .jpg the file address is 68
    // characters, and the log line must end with the id and CRLF.
    const std::string pictureId = std::string(32, 'a') + std::string(32, '9');
    server.answer(Place::Upload, {FakeMakeoverServer::uploadAccepted("B004", pictureId + ".jpg")});

    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/makeup").size() == 1; }));

    EXPECT_NE(actionLog().find(" PictureID:" + pictureId + "\r\n"), std::string::npos) << actionLog();
}

// The answer's JSON escapes the line breaks; the picture id the app reads holds them.
TEST_F(UploadScreen, APictureIdWithLineBreaksStaysOnItsOwnActionLogLine) {
    // After JSON unescaping, the two CRLF pairs take four characters, so the id the app reads is
    // exactly 64 characters: breaks, forged text, breaks, padding.
    const std::string forgedLine = "2016-03-10 14:05:09 Action:forged:";
    const std::string padding(64 - forgedLine.size() - 4, 'a');
    const std::string escapedPictureId = "\\r\\n" + forgedLine + "\\r\\n" + padding;
    server.answer(Place::Upload, {FakeMakeoverServer::uploadAccepted("B004", escapedPictureId + ".jpg")});

    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/makeup").size() == 1; }));

    const std::string log = actionLog();
    // The logged id has its line breaks removed, so the forged text and padding stay on the
    // PictureID line and no log line begins with the forged text.
    EXPECT_NE(log.find(" PictureID:" + forgedLine + padding + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n" + forgedLine), std::string::npos) << log;
}

TEST_F(UploadScreen, EmptyRecommendationStillSendsTheMakeoverRequestForTheConfiguredTemplate) {
    // An empty recommendation leaves recommendBrow empty. The makeover still uses the configured
    // B004, its result is stored under B004, and next opens it.
    server.answer(Place::Upload, {FakeMakeoverServer::uploadAccepted("")});

    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return resultImageArrived(); }));

    const auto makeovers = server.receivedAt("/makeup");
    ASSERT_EQ(makeovers.size(), 1u);
    EXPECT_EQ(makeovers[0].fields.at("templateID"), "B004");
    EXPECT_TRUE(session->recommendBrow()->empty());
    EXPECT_EQ(session->allMadeUpImage()->count("B004"), 1u);
    tapButton(kNext);
    EXPECT_NE(resultScreen(), nullptr);
}

struct UploadSizeCase {
    const char* name;
    // Limit as upLoadImgSize takes it, paired with the JPEG quality the screen is expected to
    // choose under it.
    std::optional<std::int64_t> limitKilobytes;
    float quality;
};

class UploadScreenJpeg : public UploadScreen, public testing::WithParamInterface<UploadSizeCase> {};

TEST_P(UploadScreenJpeg, UploadsThePhotoAtTheQualityTheSizeLimitAllows) {
    useParameters([this](platform::Map& parameters) {
        pointMakeoverAddressesAt(parameters, server.base());
        // The limit is erased first so that the nullopt case runs with no limit configured at all.
        parameters.erase("upLoadImgSize");
        if (GetParam().limitKilobytes) {
            parameters.set("upLoadImgSize", *GetParam().limitKilobytes);
        }
    });

    openUploadScreen();
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/upload").size() == 1; }));

    // The expected bytes are the session photo encoded at the case's quality, so equality shows
    // which quality the screen chose.
    const auto expected = platform::UIImageJPEGRepresentation(*session->getImage(), GetParam().quality);
    EXPECT_EQ(server.receivedAt("/upload")[0].fileBytes, std::string(expected->begin(), expected->end()));
}

INSTANTIATE_TEST_SUITE_P(Limits, UploadScreenJpeg,
                         testing::Values(UploadSizeCase{"WithinTheLimitAtFullQuality", 100'000, 1.0F},
                                         UploadSizeCase{"NoLimitConfiguredAtTheLowestQuality", std::nullopt,
                                                        -7.301569127e-08F}),
                         [](const testing::TestParamInfo<UploadSizeCase>& info) { return info.param.name; });

TEST_F(UploadScreen, ShowsThePhotoUnderARandomTipPictureWithTheButtonsOnTop) {
    // The resource images the screen may show, by what they are.
    const auto pictureOf = [](const platform::UIImagePtr& image) -> std::string {
        // Any of the five tip pictures counts as the tip, since the screen picks one at random.
        for (const char* tip : {"bgd1", "bgd2", "bgd3", "bgd4", "bgd5"}) {
            if (image == platform::UIImage::imageNamed(tip)) {
                return "tip";
            }
        }
        return image == platform::UIImage::imageNamed("course_bottom_back") ? "bottom" : "unknown picture";
    };

    openUploadScreen();

    Texts backToFront;
    std::shared_ptr<velorin::ClickImage> photo;
    // Subviews run from back to front, so the expected list reads photo, tip, bottom picture, then
    // the two buttons on top.
    for (const auto& view : screen->view()->subviews()) {
        if (auto found = std::dynamic_pointer_cast<velorin::ClickImage>(view)) {
            photo = found;
            backToFront.push_back("photo");
        } else if (auto button = std::dynamic_pointer_cast<platform::UIButton>(view)) {
            backToFront.push_back(button->currentTitle().value_or(""));
        } else if (auto image = std::dynamic_pointer_cast<platform::UIImageView>(view)) {
            backToFront.push_back(pictureOf(image->image()));
        }
    }
    EXPECT_EQ(backToFront, (Texts{"photo", "tip", "bottom", kNext, kRetake}));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->image(), session->getImage());
    // The photo spans 60% of the width from 20% in, and 48% of the height from 42% down: 75,
    // 280.14, 225, 320.16 on the 375 × 667 screen.
    EXPECT_EQ(photo->frame(), platform::Rect(0.2 * 375, 0.42 * 667, 0.6 * 375, 0.48 * 667));
    EXPECT_EQ(photo->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
}

TEST_F(UploadScreen, TappingThePhotoShowsItAcrossTheWholeScreenWidth) {
    openUploadScreen();
    const std::size_t before = window->subviews().size();

    // The zoom adds one view to the window, holding a copy of the photo tagged 1 that is as wide
    // as the screen.
    tapPhoto();
    finishAnimations();

    ASSERT_EQ(window->subviews().size(), before + 1);
    const auto zoom = window->subviews().back();
    const auto copy = std::dynamic_pointer_cast<platform::UIImageView>(zoom->viewWithTag(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->image(), session->getImage());
    EXPECT_EQ(copy->frame().size.width, 375);
}

TEST_F(UploadScreen, ReportsItsPageToTheAnalyticsClientWhileItIsShown) {
    const Texts before = analyticsPageEntries("PageFour");

    openUploadScreen();
    tapButton(kRetake);
    finishAnimations();

    const Texts after = analyticsPageEntries("PageFour");
    // Only entries added during this test count, since the analytics log may already hold PageFour
    // entries. Showing the screen begins its page, and retake ends it.
    const Texts added(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end());
    EXPECT_EQ(added, (Texts{"pageBegin", "pageEnd"}));
}

}  // namespace
}  // namespace uploadscreen
