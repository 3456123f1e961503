/*
 * Checks the brow adjustment panels of the result screen against a reference or a fake makeover
 * server. The panels cover colour, the density slider and size, with cancel and confirm buttons.
 * Each change sends a makeover request while an overlay shows. The session keeps made-up images
 * per template in a cache, which a colour or size change empties down to the template on show.
 * Confirming writes the gender's choices to the user defaults under allMakeUpInfo, one entry per
 * gender. Failed requests give a single network alert and keep the new setting.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultScreenHarness.h"
#include "platform/storage/UserDefaults.h"
#include "ui/LoadVoice.h"

namespace uploadscreen {
namespace {

using Place = FakeMakeoverServer::Place;

// The template of the strip that is not the best recommendation, the first one of `candidates`.
std::string anotherTemplate(const std::string& best, const std::vector<std::string>& candidates) {
    // Picks whichever of the first two candidates is not best. For best "P003" and candidates
    // {"P003", "A002"} it returns "A002". With fewer than two candidates at() throws.
    return candidates.at(0) == best ? candidates.at(1) : candidates.at(0);
}

// A colour change drops the cached images of other templates, while a template change adds to the
// cache.
TEST_F(ReferenceResultScreen, ColourChangeEmptiesTheCacheAndATemplateChangeDoesNot) {
    ASSERT_NE(openResultScreen(), nullptr);
    const std::string best = currentTemplate();
    const std::string other = anotherTemplate(best, {"P003", "A002"});
    chooseTemplate(other);
    waitForTheScreen();
    // After two templates have been shown, the cache holds one image for each.
    ASSERT_EQ(session->allMadeUpImage()->size(), 2u) << "both templates' images kept";

    // Opens the colour panel, then picks brown.
    touch(*result->AdjustBrowBtn());
    touch(*result->AdjustBrownBtn());
    // The overlay marks the request the colour change sent.
    EXPECT_TRUE(overlayOnShow());
    waitForTheScreen();

    // brown1 is the colour key the brown button sets.
    EXPECT_EQ(brow("color"), "brown1");
    ASSERT_EQ(session->allMadeUpImage()->size(), 1u);
    EXPECT_EQ(session->allMadeUpImage()->at(other), session->makeUpImage());
    EXPECT_EQ(titleOf(result->browNowColorBtn()), "棕色");
    // The suffix _1 marks the chosen button and _0 an unchosen one. After a cancel, black returns
    // to gray_1 and brown to _0.
    EXPECT_EQ(backgroundOf(result->AdjustBrownBtn()), platform::UIImage::imageNamed("btn_brwon_1"));
    EXPECT_EQ(backgroundOf(result->AdjustBlackBtn()), platform::UIImage::imageNamed("btn_gray_0"));

    // Closes the panel before switching templates.
    touch(*result->AdjustBrowCheck());
    const std::size_t before = makeoverRequests();
    chooseTemplate(best);
    // The best template's image was dropped from the cache by the colour change, so showing it
    // again needs a new request, with its overlay.
    EXPECT_TRUE(overlayOnShow()) << "the best template's image went with the colour change";
    waitForTheScreen();
    EXPECT_EQ(makeoverRequests(), before + 1);
    EXPECT_EQ(session->allMadeUpImage()->size(), 2u);
    EXPECT_FALSE(alert().has_value());
}

// Density is kept to two decimals, so 0.40 and 0.402 give the same value. The second drag still
// sends a request but keeps the cache.
TEST_F(ReferenceResultScreen, TwoSliderActionsWithTheSameTextSendTwoRequestsAndTheSecondKeepsTheCache) {
    ASSERT_NE(openResultScreen(), nullptr);
    touch(*result->AdjustBrowBtn());
    const std::size_t before = makeoverRequests();

    dragSlider({0.40});
    EXPECT_EQ(brow("density"), "0.40");
    waitForTheScreen();
    // Taken after the first answer, so the second drag's effect on the cache can be compared with
    // it.
    const velorin::SessionState::ImageMap cacheAfterFirst = session->allMadeUpImage();
    ASSERT_EQ(cacheAfterFirst->size(), 1u);
    const platform::UIImagePtr firstImage = session->makeUpImage();

    dragSlider({0.402});
    EXPECT_EQ(brow("density"), "0.40");
    // The cache is unchanged even before the second answer arrives.
    EXPECT_EQ(session->allMadeUpImage(), cacheAfterFirst) << "the cache is not emptied";
    EXPECT_EQ(session->allMadeUpImage()->at(currentTemplate()), firstImage);
    waitForTheScreen();

    // Two requests: one for each drag, although both carry 0.40.
    EXPECT_EQ(makeoverRequests(), before + 2);
    EXPECT_EQ(session->allMadeUpImage(), cacheAfterFirst);
    // The last adjustment sent carries the rounded density.
    EXPECT_EQ(result->lastAdjustKeyDic().get("density"), platform::Value("0.40"));
}

// Cancel puts back the image, the colour, the density, the slider and the button backgrounds. The
// labels keep the values from the last answer.
TEST_F(ReferenceResultScreen, CancelBringsBackImageSliderAndButtonsButNotTheLabels) {
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::UIImagePtr before = session->makeUpImage();
    const std::string scoreBefore = titleOf(result->BrowScore());
    touch(*result->AdjustBrowBtn());
    touch(*result->AdjustBrownBtn());
    waitForTheScreen();
    dragSlider({0.20});
    waitForTheScreen();
    ASSERT_NE(session->makeUpImage(), before);
    // The colour label's title after the brown and 0.20 answers. The same title must survive the
    // cancel below.
    ASSERT_EQ(titleOf(result->browNowColorBtn()), "浅棕色");
    const std::size_t requests = makeoverRequests();

    touch(*result->AdjustBrowCancle());

    EXPECT_EQ(session->makeUpImage(), before);
    EXPECT_EQ(result->imageView()->image(), before);
    EXPECT_EQ(brow("color"), "black");
    // Black at 0.70 is the starting brow setting that cancel goes back to.
    EXPECT_EQ(brow("density"), "0.70");
    EXPECT_FLOAT_EQ(static_cast<float>(result->AdjustSliderBtn()->value()), 0.7f);
    EXPECT_EQ(backgroundOf(result->AdjustBlackBtn()), platform::UIImage::imageNamed("btn_gray_1"));
    EXPECT_EQ(backgroundOf(result->AdjustBrownBtn()), platform::UIImage::imageNamed("btn_brwon_0"));
    EXPECT_EQ(titleOf(result->browNowColorBtn()), "浅棕色") << "the labels keep the last answer's values";
    EXPECT_EQ(titleOf(result->BrowScore()), scoreBefore);
    EXPECT_FALSE(result->table()->isHidden());
    EXPECT_TRUE(result->AdjustSliderBtn()->isHidden());
    settleTheServer();
    EXPECT_EQ(makeoverRequests(), requests) << "cancel sends nothing";
    // lastAdjustKeyDic is not rolled back by cancel: it still holds the colour last sent.
    EXPECT_EQ(result->lastAdjustKeyDic().get("color"), platform::Value("brown1"));
}

// A panel opener, plus the button of the value that is already chosen when the screen opens.
struct ChosenAlready {
    const char* name;
    std::shared_ptr<platform::UIButton> (velorin::ResultViewController::*panelButton)() const;
    std::shared_ptr<platform::UIButton> (velorin::ResultViewController::*choice)() const;
};

class PressingTheChosenValue : public ReferenceResultScreen, public testing::WithParamInterface<ChosenAlready> {};

// Touching the value already chosen must send no request and show no overlay.
TEST_P(PressingTheChosenValue, SendsNothingAndChangesNoImage) {
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::UIImagePtr before = session->makeUpImage();
    // Opening the panel may cause server traffic, so it is settled before the request count is
    // read.
    touch(*(result.get()->*GetParam().panelButton)());
    settleTheServer();
    const std::size_t requests = makeoverRequests();

    touch(*(result.get()->*GetParam().choice)());

    EXPECT_FALSE(overlayOnShow());
    settleTheServer();
    EXPECT_EQ(makeoverRequests(), requests);
    EXPECT_EQ(result->imageView()->image(), before);
    EXPECT_EQ(brow("color"), "black");
    EXPECT_EQ(brow("browSize"), "M");
}

// Black and the medium size are the starting choices, as the checks on brow() in the test show.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PressingTheChosenValue,
    testing::Values(ChosenAlready{"Black", &velorin::ResultViewController::AdjustBrowBtn,
                                  &velorin::ResultViewController::AdjustBlackBtn},
                    ChosenAlready{"Medium", &velorin::ResultViewController::BrowThickness,
                                  &velorin::ResultViewController::btn_M}),
    [](const testing::TestParamInfo<ChosenAlready>& info) { return std::string(info.param.name); });

// Gender 1 is a man. His small-size button is shown but disabled, so touching it changes nothing.
TEST_F(ReferenceResultScreen, AMansSmallSizeButtonDoesNothing) {
    ASSERT_NE(openResultScreen(1), nullptr);
    touch(*result->BrowThickness());
    settleTheServer();
    const std::size_t requests = makeoverRequests();
    ASSERT_FALSE(result->btn_S()->isHidden());

    touch(*result->btn_S());

    EXPECT_FALSE(result->btn_S()->isEnabled());
    EXPECT_FALSE(overlayOnShow());
    settleTheServer();
    EXPECT_EQ(makeoverRequests(), requests);
    EXPECT_EQ(brow("browSize"), "M");
    EXPECT_EQ(backgroundOf(result->btn_S()), platform::UIImage::imageNamed("btn_S_0"));
    EXPECT_EQ(backgroundOf(result->btn_M()), platform::UIImage::imageNamed("btn_M_1"));

    // btn_X stores size L and takes the btn_L_1 background.
    touch(*result->btn_X());
    waitForTheScreen();
    EXPECT_EQ(brow("browSize"), "L");
    EXPECT_EQ(makeoverRequests(), requests + 1);
    EXPECT_EQ(backgroundOf(result->btn_X()), platform::UIImage::imageNamed("btn_L_1"));
    EXPECT_EQ(titleOf(result->browNowSizeBtn()), "粗");
}

// A panel opener, the analytics event its touch must log, and whether it is the colour panel. The
// colour panel shows the slider and colour buttons, and the size panel shows the size buttons.
struct PanelCase {
    const char* name;
    std::shared_ptr<platform::UIButton> (velorin::ResultViewController::*opener)() const;
    const char* event;
    bool colour;
};

class OpeningAPanel : public FakeServerResultScreen, public testing::WithParamInterface<PanelCase> {};

// Opening either panel hides the main controls and the template strip. The community button and
// the second button background stay.
TEST_P(OpeningAPanel, HidesTheMainControlsAndTheStripAndKeepsTheForumButton) {
    ASSERT_NE(openResultScreen(), nullptr);

    touch(*(result.get()->*GetParam().opener)());

    for (const auto& main : {result->compareImg(), result->ReTakePhotoBtn(), result->browLineBtn(),
                             result->BrowThickness(), result->AdjustBrowBtn(), result->SaveAndShare(),
                             result->productBtn(), result->adviseBtn(), result->browNowBtn(), result->BrowScore(),
                             result->browNowNameBtn(), result->navHomeBtn()}) {
        // The button's title, or an empty string, tells which control failed.
        EXPECT_TRUE(main->isHidden()) << main->currentTitle().value_or("");
    }
    EXPECT_TRUE(result->table()->isHidden());
    EXPECT_TRUE(result->firstButtonBackground()->isHidden());
    EXPECT_FALSE(result->communityBtn()->isHidden());
    EXPECT_FALSE(result->secondButtonBackground()->isHidden());
    EXPECT_FALSE(result->AdjustBrowCancle()->isHidden());
    EXPECT_FALSE(result->AdjustBrowCheck()->isHidden());
    // The slider and colour buttons show only on the colour panel, and the size buttons only on
    // the size panel.
    EXPECT_EQ(result->AdjustSliderBtn()->isHidden(), !GetParam().colour);
    EXPECT_EQ(result->AdjustBrownBtn()->isHidden(), !GetParam().colour);
    EXPECT_EQ(result->btn_M()->isHidden(), GetParam().colour);
    // Opening a panel logs exactly one analytics event, the one named by the case.
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{GetParam().event});

    // Confirming brings back the strip and hides the panel's controls.
    touch(*result->AdjustBrowCheck());
    EXPECT_FALSE(result->table()->isHidden());
    EXPECT_TRUE(result->secondButtonBackground()->isHidden());
    EXPECT_TRUE(result->AdjustBrowCheck()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Panels, OpeningAPanel,
    testing::Values(PanelCase{"Colour", &velorin::ResultViewController::AdjustBrowBtn, "browColor", true},
                    PanelCase{"Size", &velorin::ResultViewController::BrowThickness, "thickness", false}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

// womanManFlag is 0 for a woman and 1 for a man. It also indexes the gender's entry in the stored
// list.
struct GenderChoice {
    const char* name;
    std::int64_t womanManFlag;
};

class ConfirmingTheSize : public FakeServerResultScreen, public testing::WithParamInterface<GenderChoice> {};

// Confirming a size writes only this gender's entry of allMakeUpInfo, and the next upload sends
// those choices.
TEST_P(ConfirmingTheSize, StoresTheChoicesOfTheGenderAndTheNextMakeoverSendsThem) {
    const std::int64_t gender = GetParam().womanManFlag;
    ASSERT_NE(openResultScreen(gender), nullptr);
    const platform::Value storedBefore = platform::UserDefaults::standard().objectForKey("allMakeUpInfo");
    // The list must already exist, so the other gender's entry can be compared before and after.
    ASSERT_NE(storedBefore.list(), nullptr);
    touch(*result->BrowThickness());
    touch(*result->btn_X());
    waitForTheScreen();
    touch(*result->AdjustBrowCheck());

    const platform::Value stored = platform::UserDefaults::standard().objectForKey("allMakeUpInfo");
    ASSERT_NE(stored.list(), nullptr);
    ASSERT_EQ(stored.list()->size(), 2u);
    // The entry holds colour, density and size as strings. Black and 0.70 are unchanged and L
    // comes from btn_X.
    EXPECT_EQ(stored[static_cast<std::size_t>(gender)],
              platform::Value(platform::Map{{"color", "black"}, {"density", "0.70"}, {"browSize", "L"}}));
    EXPECT_EQ(stored[static_cast<std::size_t>(1 - gender)], storedBefore[static_cast<std::size_t>(1 - gender)])
        << "the other gender's choices stay";
    // Confirming an adjustment does not count as saving the result.
    EXPECT_FALSE(result->makeupSaveFlag());

    // Leaves the result screen and opens the upload screen again, which sends a fresh makeover
    // request.
    stack->dismissViewControllerAnimated(false);
    result.reset();
    openUploadScreen();
    // Three requests: the first upload, the size change, and the new upload.
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/makeup").size() == 3; }));
    EXPECT_EQ(server.receivedAt("/makeup").back().fields.at("browSize"), "L");
    EXPECT_EQ(server.receivedAt("/makeup").back().fields.at("color"), "black");
}

INSTANTIATE_TEST_SUITE_P(Genders, ConfirmingTheSize,
                         testing::Values(GenderChoice{"Woman", 0}, GenderChoice{"Man", 1}),
                         [](const testing::TestParamInfo<GenderChoice>& info) { return std::string(info.param.name); });

// With nothing stored, confirming as a man writes his entry at index 1. Index 0 is filled with the
// woman's configured choices, including template B004 and size M.
TEST_F(FakeServerResultScreen, ConfirmWithoutStoredChoicesFillsTheOtherGenderWithTheConfiguredOnes) {
    ASSERT_NE(openResultScreen(1), nullptr);
    platform::UserDefaults::standard().removeObjectForKey("allMakeUpInfo");
    touch(*result->AdjustBrowBtn());
    touch(*result->AdjustBrownBtn());
    waitForTheScreen();

    touch(*result->AdjustBrowCheck());

    const platform::Value stored = platform::UserDefaults::standard().objectForKey("allMakeUpInfo");
    ASSERT_NE(stored.list(), nullptr);
    ASSERT_EQ(stored.list()->size(), 2u);
    EXPECT_EQ(stored[0]["browSize"], platform::Value("M"));
    EXPECT_EQ(stored[0]["templateID"], platform::Value("B004"));
    EXPECT_EQ(stored[1], platform::Value(platform::Map{{"color", "brown1"}, {"density", "0.70"}, {"browSize", "M"}}));
}

TEST_F(FakeServerResultScreen, ASliderDragAgainstAFailingServerShowsTheNetworkAlertOnce) {
    // The first makeover answer is accepted, for the request the upload screen sends. After that
    // the server answers 500.
    server.answer(Place::MakeUp, {FakeMakeoverServer::makeUpAccepted(), Answer{500, "down"}});
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::UIImagePtr before = session->makeUpImage();
    touch(*result->AdjustBrowBtn());

    // Three slider values make three failing requests.
    dragSlider({0.3, 0.35, 0.5});
    // Waits until the server has answered 7 requests, the alert is up and the overlay has gone.
    ASSERT_TRUE(waitFor([this] { return server.answered() == 7 && alert().has_value() && !overlayOnShow(); }));
    settleTheServer();
    finishAnimations();

    // Four makeover requests: the upload screen's and one for each slider value.
    EXPECT_EQ(makeoverRequests(), 4u) << "the upload screen's request and three of the slider";
    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->title, "网络连接失败");
    EXPECT_EQ(alert()->message, "请检查网络信号");
    EXPECT_EQ(alert()->buttonTitles, std::vector<std::string>{"确认"});
    answerAlert();
    // Answering the one alert leaves none behind, so three failures gave a single alert.
    EXPECT_FALSE(alert().has_value()) << "one alert, not one per failed request";
    EXPECT_EQ(result->imageView()->image(), before);
    // The density stays at the last slider value, 0.50, although its request failed.
    EXPECT_EQ(brow("density"), "0.50") << "a failure reverts nothing";

    dragSlider({0.6});
    // Once the alert is answered, a new failure raises the alert again.
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); })) << "the next failure is told again";
}

// Where the fake server fails (the makeover call or the image fetch) and the answer it gives
// there.
struct FailureCase {
    const char* name;
    Place place;
    Answer answer;
};

class ResultScreenFailure : public FakeServerResultScreen, public testing::WithParamInterface<FailureCase> {};

TEST_P(ResultScreenFailure, GivesTheNetworkAlertWithItsSoundAndLeavesTheChangedSetting) {
    ASSERT_NE(openResultScreen(), nullptr);
    // Waits until the screen is ready before the failing answer is set, so opening the screen is
    // not affected by it.
    ASSERT_TRUE(waitFor([this] { return result->readyBrowLineFlag(); }));
    const platform::UIImagePtr before = session->makeUpImage();
    // Only requests sent after this line get the failing answer.
    server.answer(GetParam().place, {GetParam().answer});
    touch(*result->BrowThickness());

    touch(*result->btn_X());
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));

    EXPECT_EQ(alert()->title, "网络连接失败");
    EXPECT_EQ(alert()->message, "请检查网络信号");
    EXPECT_FALSE(overlayOnShow());
    ASSERT_NE(result->loadVoice(), nullptr);
    // The sound loaded is the error sound, checked by its duration against the err.wav sound
    // object.
    EXPECT_DOUBLE_EQ(result->loadVoice()->duration(), velorin::LoadVoice::getSoundObject("err", "wav")->duration());
    EXPECT_EQ(result->imageView()->image(), before);
    EXPECT_EQ(brow("browSize"), "L");
    EXPECT_EQ(result->lastAdjustKeyDic().get("browSize"), platform::Value("L"));
    // The size change emptied the cache before its request failed, and nothing refills it.
    EXPECT_TRUE(session->allMadeUpImage()->empty()) << "the emptied cache stays empty";
}

// A 500 fails even with a success body. A 200 fails when the header says fail or the body is not
// JSON. The image fetch fails on an undecodable body or a 404.
INSTANTIATE_TEST_SUITE_P(
    Failures, ResultScreenFailure,
    testing::Values(FailureCase{"MakeoverStatus500", Place::MakeUp, Answer{500, R"({"header":"success"})"}},
                    FailureCase{"MakeoverRefused", Place::MakeUp, Answer{200, R"({"header":"fail"})"}},
                    FailureCase{"MakeoverNotJson", Place::MakeUp, Answer{200, "<html>busy</html>", "text/html"}},
                    FailureCase{"ImageThatDoesNotDecode", Place::Image, Answer{200, "not a picture", "image/jpeg"}},
                    FailureCase{"ImageStatus404", Place::Image, Answer{404, "", "text/plain"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Makeover answers are held back until both drags have been sent, then released together. Each
// answer is handled, and the 0.90 image ends on show.
TEST_F(FakeServerResultScreen, AnswersOfADragAreEachHandledAndTheLastImageStaysOnShow) {
    ASSERT_NE(openResultScreen(), nullptr);
    touch(*result->AdjustBrowBtn());
    server.hold(Place::MakeUp);

    dragSlider({0.2, 0.9});
    // Three requests: the one from opening the screen and one per drag.
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/makeup").size() == 3; }));
    server.letGo(Place::MakeUp);
    // Each released answer leads to its own fetch of the result image.
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/files/result").size() == 3; }));
    waitForTheScreen();

    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(brow("density"), "0.90");
    // The cache holds a single entry, for the template on show, and it is the image on show.
    ASSERT_EQ(session->allMadeUpImage()->size(), 1u);
    EXPECT_EQ(session->allMadeUpImage()->at(currentTemplate()), session->makeUpImage());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
}

}  // namespace
}  // namespace uploadscreen
