/*
 * Tests the advisor overlay: a cat image in a square at the screen's lower left. Two seconds after
 * loading, it types the current template's advice beside the cat one character every 0.3 seconds,
 * and hides the text two seconds after the last one. The fixture installs a manual clock and
 * resets the main run loop so advanceTo fires timers at exact times. It also makes an AppDelegate
 * the application delegate and stores a try-on of B004 with a makeover answer whose difference the
 * tests vary. getFaceAndBrowAdvise reads that answer through the delegate and falls back to 无.
 */
#include "makeover/CatViewController.h"

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace velorin {
namespace {

using platform::Map;
using platform::Rect;
using platform::Value;

// Twelve characters of three UTF-8 bytes each, which the typing test relies on when it takes
// substr(0, 3 * typed).
constexpr const char* kTwelveCharacters = "眉形偏短眉峰偏高眉尾下垂";

// Expected frames are written to one decimal place, so each edge is compared within 0.05 points.
void expectFrameNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.05);
    EXPECT_NEAR(actual.minY(), expected.minY(), 0.05);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.05);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.05);
}

// A 375 × 667 screen, a manual clock and a session whose current try-on of "B004" has the advice
// `difference`; the overlay is shown over a window as a test shows it.
class AdvisorOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is installed before any timer is made, so every timer the overlay sets
        // fires only when advanceTo moves time on.
        platform::installClock(clock);
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
        platform::UIApplication::sharedApplication().setDelegate(session);
        // Only templateID matters for the advice lookup; the makeover answer is keyed by the same
        // B004.
        session->setAdjustKeyDic(platform::makeSharedMap({{"templateID", "B004"}, {"color", "black"}}));
        useDifference(kTwelveCharacters);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        platform::RunLoop::main().reset();
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::installClock(nullptr);
    }

    void useDifference(Value difference) {
        Map answer{{"header", "success"}, {"faceType", "鹅蛋脸"}};
        // A null difference is still stored as null unless leaveOutDifference is set, so the tests
        // can tell a JSON null from a missing key.
        if (!difference.isNull() || !leaveOutDifference) {
            answer.set("difference", std::move(difference));
        }
        session->setMakeUpResponse(platform::makeSharedMap({{"B004", answer}}));
    }

    std::shared_ptr<CatViewController> showOverlay() {
        auto overlay = std::make_shared<CatViewController>();
        window->addSubview(overlay->view());
        return overlay;
    }

    // Advances the run loop by the gap from the clock's current time, firing every timer due up to
    // time.
    void advanceTo(double time) { platform::RunLoop::main().advance(time - clock->now()); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<AppDelegate> session = std::make_shared<AppDelegate>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(Rect(0, 0, 375, 667));
    // Set by AdviceText before it calls useDifference a second time, overriding the answer SetUp
    // stored.
    bool leaveOutDifference = false;
};

TEST_F(AdvisorOverlay, SitsAtTheLowerLeftWithTheCatFillingIt) {
    const auto overlay = showOverlay();

    expectFrameNear(overlay->view()->frame(), Rect(0, 420.3, 66.7, 66.7));
    EXPECT_EQ(overlay->view()->backgroundColor(), platform::UIColor::clear());
    ASSERT_NE(overlay->catView(), nullptr);
    expectFrameNear(overlay->catView()->frame(), Rect(0, 0, 66.7, 66.7));
    EXPECT_EQ(overlay->catView()->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
    // No label exists before the two-second delay has passed.
    EXPECT_EQ(overlay->catText(), nullptr);
}

TEST_F(AdvisorOverlay, TypesTheAdviceInBlueFromTwoSecondsOnAndHidesItTwoSecondsAfterTheLastCharacter) {
    const auto overlay = showOverlay();
    const double loaded = clock->now();
    // Just before and just after each moment, so that rounding of the clock does not matter.
    const auto justBefore = [&](double seconds) { advanceTo(loaded + seconds - 0.001); };
    const auto justAfter = [&](double seconds) { advanceTo(loaded + seconds + 0.001); };

    justBefore(2.0);
    EXPECT_EQ(overlay->catText(), nullptr);
    justAfter(2.0);
    const auto text = overlay->catText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->superview(), overlay->view());
    expectFrameNear(text->frame(), Rect(66.7, 0, 308.3, 66.7));
    EXPECT_EQ(text->text(), kTwelveCharacters);
    EXPECT_EQ(text->revealedText(), "");
    EXPECT_EQ(text->numberOfLines(), 0);
    // The label's own text colour is clear; the characters show through its blue effect colour
    // instead.
    EXPECT_EQ(text->textColor(), platform::UIColor::clear());
    EXPECT_EQ(text->effectColor(), platform::UIColor::rgb(0, 0, 1));

    const std::string full = kTwelveCharacters;
    // Character n finishes at 2 + 0.3n seconds, so the twelfth at 5.6, and the text hides 2
    // seconds later at 7.6. Just before each moment the first n − 1 characters show, and just
    // after it n.
    for (int typed = 1; typed <= 12; ++typed) {
        justBefore(2.0 + 0.3 * typed);
        EXPECT_EQ(text->revealedText(), full.substr(0, 3 * (typed - 1))) << "before character " << typed;
        justAfter(2.0 + 0.3 * typed);
        EXPECT_EQ(text->revealedText(), full.substr(0, 3 * typed)) << "after character " << typed;
    }
    justBefore(5.6 + 2.0);
    EXPECT_FALSE(text->isHidden());
    justAfter(5.6 + 2.0);
    EXPECT_TRUE(text->isHidden());
    // Only the text hides; the cat stays visible.
    EXPECT_FALSE(overlay->catView()->isHidden());
    EXPECT_EQ(overlay->delegateShareData(), session);
}

// The overlay is never added to a window, and the test drops its only strong reference, yet it
// stays alive until 7.6 seconds. After that the overlay and its label are both freed.
TEST_F(AdvisorOverlay, KeepsItselfAliveUntilTheTextIsHidden) {
    std::weak_ptr<CatViewController> weakOverlay;
    std::weak_ptr<platform::TypewriterLabel> weakText;
    {
        const auto overlay = std::make_shared<CatViewController>();
        // Touching view() loads the view, which starts the two-second timer.
        overlay->view();
        weakOverlay = overlay;
    }
    const double loaded = clock->now();
    advanceTo(loaded + 2.001);
    ASSERT_FALSE(weakOverlay.expired());
    weakText = weakOverlay.lock()->catText();

    advanceTo(loaded + 7.599);
    ASSERT_FALSE(weakOverlay.expired());
    advanceTo(loaded + 7.601);

    EXPECT_TRUE(weakOverlay.expired());
    EXPECT_TRUE(weakText.expired());
}

struct AdviceCase {
    const char* name;
    Value difference;
    bool absent;
    const char* shown;

    friend void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.name; }
};

class AdviceText : public AdvisorOverlay, public ::testing::WithParamInterface<AdviceCase> {};

TEST_P(AdviceText, IsTheDifferenceOfTheCurrentTemplateOrNone) {
    leaveOutDifference = GetParam().absent;
    useDifference(GetParam().difference);

    // A fresh CatViewController is built per call, so the advice comes from the session, not from
    // a shown overlay. Empty text stays empty, while null, absent and non-text differences all
    // give 无.
    EXPECT_EQ(CatViewController().getFaceAndBrowAdvise(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, AdviceText,
                         ::testing::Values(AdviceCase{"text", Value("眉尾略短"), false, "眉尾略短"},
                                           AdviceCase{"empty text", Value(""), false, ""},
                                           AdviceCase{"JSON null", Value(), false, "无"},
                                           AdviceCase{"absent", Value(), true, "无"},
                                           AdviceCase{"a number", Value(3), false, "无"}));

TEST_F(AdvisorOverlay, AdviceOfAnotherTemplateOrNoTryOnIsNone) {
    // A try-on of B009, which the answer lacks, and no try-on at all both give 无.
    session->adjustKeyDic()->set("templateID", "B009");
    EXPECT_EQ(CatViewController().getFaceAndBrowAdvise(), "无");

    session->setAdjustKeyDic(nullptr);
    EXPECT_EQ(CatViewController().getFaceAndBrowAdvise(), "无");
}

}  // namespace
}  // namespace velorin
