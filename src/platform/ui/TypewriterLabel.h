#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/UILabel.h"

namespace platform {

// A label that types its text: the whole text is laid out from the start, and one more character
// (a Unicode code point; a byte that is not valid UTF-8 counts as one) is typed at each tick of a
// main-run-loop timer. The renderer draws the typed characters in the effect colour and the rest in
// the text colour, so a clear text colour keeps the untyped part invisible. After the last
// character the completion runs once.
//
// Typing goes through this class's setText; UILabel::setText shows a text as it is, untyped.
class TypewriterLabel : public UILabel {
public:
    static constexpr double kDefaultTypingInterval = 0.1;

    TypewriterLabel() = default;
    explicit TypewriterLabel(Rect frame) : UILabel(frame) {}
    ~TypewriterLabel() override;

    std::string_view className() const override { return "TypewriterLabel"; }

    // Starts typing `text` from its first character, which appears one interval later. The
    // completion already set stays for the new text.
    void setText(std::string text);
    void setText(std::string text, std::function<void()> completion);
    // The text typed so far.
    std::string revealedText() const { return text().substr(0, revealedBytes_); }
    std::size_t revealedByteCount() const { return revealedBytes_; }
    bool isTyping() const { return timer_ != nullptr; }
    // Keeps what is typed; the completion is dropped without running.
    void stopTyping();

    UIColor effectColor() const { return effectColor_; }
    void setEffectColor(UIColor color);
    double typingInterval() const { return typingInterval_; }
    // While typing, the next character comes one new interval from now.
    void setTypingInterval(double seconds);
    // Runs once, after the last character of the text now being typed (or of the next one), and
    // is then dropped. While typing, the run loop's timer holds it: a completion that keeps the
    // label's owner alive does so until the typing ends or the run loop drops its timers.
    void setCompletion(std::function<void()> completion);

private:
    struct Typing {
        std::function<void()> completion;
    };

    void scheduleTicks();
    void cancelTicks();
    void typeNextCharacter();

    std::size_t revealedBytes_ = 0;
    UIColor effectColor_ = UIColor::black();
    double typingInterval_ = kDefaultTypingInterval;
    // The completion for the next typing; the typing in progress holds its own.
    std::function<void()> completion_;
    std::shared_ptr<Timer> timer_;
    std::weak_ptr<Typing> typing_;
};

}  // namespace platform
