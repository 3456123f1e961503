/*
 * Types a label's text one character per tick of a repeating main-run-loop timer. The pending
 * completion moves between the label's completion_ and a Typing object owned only by the timer's
 * callback: scheduleTicks moves it in, cancelTicks moves it back, and the last tick takes it out
 * and runs it.
 */
#include "platform/ui/TypewriterLabel.h"

#include <string_view>
#include <utility>

namespace platform {
namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at `at`; 1 for a byte that does not start a whole sequence.
std::size_t characterLengthAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
    }
    if (at + length > text.size()) {
        return 1;
    }
    for (std::size_t next = at + 1; next < at + length; ++next) {
        if (!isContinuationByte(static_cast<unsigned char>(text[next]))) {
            return 1;
        }
    }
    return length;
}

}  // namespace

TypewriterLabel::~TypewriterLabel() { cancelTicks(); }

void TypewriterLabel::setText(std::string text) {
    // Cancelling first hands the running typing's completion back, so it carries over to the new
    // text.
    cancelTicks();
    revealedBytes_ = 0;
    UILabel::setText(std::move(text));
    scheduleTicks();
}

void TypewriterLabel::setText(std::string text, std::function<void()> completion) {
    setText(std::move(text));
    // After setText, so the new completion goes to the typing just started.
    setCompletion(std::move(completion));
}

void TypewriterLabel::stopTyping() {
    cancelTicks();
    completion_ = nullptr;
}

void TypewriterLabel::setCompletion(std::function<void()> completion) {
    if (const auto typing = typing_.lock()) {
        typing->completion = std::move(completion);
    } else {
        completion_ = std::move(completion);
    }
}

// The completion of the typing in progress comes back to the label, for the next typing.
void TypewriterLabel::cancelTicks() {
    if (const auto typing = typing_.lock()) {
        completion_ = std::move(typing->completion);
    }
    typing_.reset();
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void TypewriterLabel::setEffectColor(UIColor color) { assignVisible(effectColor_, color); }

void TypewriterLabel::setTypingInterval(double seconds) {
    typingInterval_ = seconds;
    if (isTyping()) {
        // Restarting keeps revealedBytes_, so typing resumes where it was.
        cancelTicks();
        scheduleTicks();
    }
}

void TypewriterLabel::scheduleTicks() {
    std::weak_ptr<UIView> weakSelf = weak_from_this();
    // The callback's capture is the only owner of this Typing; typing_ just watches it.
    const auto typing = std::make_shared<Typing>(Typing{std::exchange(completion_, nullptr)});
    typing_ = typing;
    timer_ = RunLoop::main().scheduleTimer(
        typingInterval_,
        [weakSelf, typing] {
            if (const auto self = std::static_pointer_cast<TypewriterLabel>(weakSelf.lock())) {
                self->typeNextCharacter();
            }
        },
        true);
}

void TypewriterLabel::typeNextCharacter() {
    const std::string_view full = text();
    if (revealedBytes_ < full.size()) {
        revealedBytes_ += characterLengthAt(full, revealedBytes_);
        setNeedsDisplay();
    }
    if (revealedBytes_ < full.size()) {
        return;
    }
    // Held because the completion may release the label's last owner.
    const auto keepAlive = weak_from_this().lock();
    std::function<void()> completion;
    if (const auto typing = typing_.lock()) {
        // Taken out before cancelTicks, which would otherwise move it back into completion_ and
        // run it again for the next text; an empty text completes on the first tick.
        completion = std::exchange(typing->completion, nullptr);
    }
    cancelTicks();
    if (completion) {
        completion();
    }
}

}  // namespace platform
