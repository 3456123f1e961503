/*
 * Drives a label that reveals its text one code point per typing interval from the main run loop.
 * A manual clock is installed so that time moves only when the test advances it. Each test sets
 * the text, sometimes with a completion, advances the run loop, then reads the revealed text, the
 * typing flag and the completion count. TearDown resets the run loop before removing the clock, so
 * no typing scheduled by one test fires in the next.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/TypewriterLabel.h"

namespace platform {
namespace {

class TypewriterLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        installClock(clock);
        // 0.3 s per character, matching the step used in typeFor.
        label->setTypingInterval(0.3);
    }
    void TearDown() override {
        RunLoop::main().reset();
        installClock(nullptr);
    }

    // One typing interval at a time, so that the clock lands exactly on each tick.
    static void typeFor(int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            RunLoop::main().advance(0.3);
        }
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TypewriterLabel> label = std::make_shared<TypewriterLabel>(Rect(0, 0, 300, 60));
    // Incremented by the completions the tests pass in.
    int completions = 0;
};

// Three code points, two of them multi-byte, take three ticks. The completion runs at the third
// tick and not again over three more seconds.
TEST_F(TypewriterLabelTest, TypesOneCodePointPerIntervalAndThenCompletesOnce) {
    label->setText("你好a", [this] { ++completions; });
    EXPECT_EQ(label->text(), "你好a");
    EXPECT_EQ(label->revealedText(), "");
    std::vector<std::string> steps;
    for (int tick = 0; tick < 3; ++tick) {
        typeFor(1);
        steps.push_back(label->revealedText());
        EXPECT_EQ(completions, tick == 2 ? 1 : 0);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"你", "你好", "你好a"}));
    EXPECT_FALSE(label->isTyping());
    RunLoop::main().advance(3);
    EXPECT_EQ(completions, 1);
}

// 0.29 s is short of the first 0.3 s interval, so nothing shows yet while typing is still under
// way.
TEST_F(TypewriterLabelTest, NothingIsTypedBeforeTheFirstIntervalHasPassed) {
    label->setText("ab");
    RunLoop::main().advance(0.29);
    EXPECT_EQ(label->revealedText(), "");
    EXPECT_TRUE(label->isTyping());
}

// A completion given after setText still runs once, at the end of the text.
TEST_F(TypewriterLabelTest, CompletionSetAfterTheTextRunsWhenTypingEnds) {
    label->setText("ab");
    label->setCompletion([this] { ++completions; });
    typeFor(2);
    EXPECT_EQ(completions, 1);
}

// After two ticks "ab" shows. Stopping keeps it, and three more seconds type nothing and never
// call the completion.
TEST_F(TypewriterLabelTest, StoppingKeepsWhatIsTypedAndDropsTheCompletion) {
    label->setText("abcd", [this] { ++completions; });
    typeFor(2);
    label->stopTyping();
    RunLoop::main().advance(3);
    EXPECT_EQ(label->revealedText(), "ab");
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(label->isTyping());
}

// Replacing the text hides what was shown and types "xy" from its start; exactly one completion is
// counted by the end.
TEST_F(TypewriterLabelTest, NewTextStartsTypingFromItsFirstCharacter) {
    label->setText("abcd", [this] { ++completions; });
    typeFor(2);
    label->setText("xy");
    EXPECT_EQ(label->revealedText(), "");
    typeFor(2);
    EXPECT_EQ(label->revealedText(), "xy");
    EXPECT_EQ(completions, 1);
}

// 'a' shows at 0.3 s, when the interval becomes 1 s. 0.5 s later nothing more shows, and 1 s after
// the change 'b' does.
TEST_F(TypewriterLabelTest, ChangedIntervalAppliesFromTheNextCharacter) {
    label->setText("abc");
    typeFor(1);
    label->setTypingInterval(1.0);
    RunLoop::main().advance(0.5);
    EXPECT_EQ(label->revealedText(), "a");
    RunLoop::main().advance(0.5);
    EXPECT_EQ(label->revealedText(), "ab");
}

// Empty text does not complete at once; it waits one interval.
TEST_F(TypewriterLabelTest, EmptyTextCompletesAfterOneInterval) {
    label->setText("", [this] { ++completions; });
    EXPECT_EQ(completions, 0);
    typeFor(1);
    EXPECT_EQ(completions, 1);
}

// The first two bytes do not form a whole UTF-8 sequence. After one tick one byte shows, and after
// three ticks all three bytes do.
TEST_F(TypewriterLabelTest, BytesThatAreNotUtf8CountAsOneCharacterEach) {
    const std::string broken = std::string("\xE4\xBD", 2) + "a";
    label->setText(broken);
    typeFor(1);
    EXPECT_EQ(label->revealedByteCount(), 1U);
    typeFor(2);
    EXPECT_EQ(label->revealedText(), broken);
}

// The completion holds the owner and the owner holds the label. The pending typing keeps this loop
// alive past the first tick, and resetting the run loop breaks it.
TEST_F(TypewriterLabelTest, CompletionKeepsTheLabelsOwnerOnlyUntilTheRunLoopDropsTheTyping) {
    // An owner that keeps its label, as a screen keeps its views, and that the completion keeps.
    struct Owner {
        std::shared_ptr<TypewriterLabel> label;
    };
    auto owner = std::make_shared<Owner>(Owner{label});
    label->setText("abcd", [owner] {});
    const std::weak_ptr<Owner> watched = owner;
    owner.reset();
    typeFor(1);
    EXPECT_FALSE(watched.expired()) << "typing keeps the owner";

    RunLoop::main().reset();
    EXPECT_TRUE(watched.expired());
}

// Dropping the fixture's label pointer before any tick leaves nothing typed and no completion run.
TEST_F(TypewriterLabelTest, LabelGoneBeforeTheNextTickTypesNothingAndFailsNothing) {
    label->setText("abc", [this] { ++completions; });
    label.reset();
    RunLoop::main().advance(1);
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace platform
