/*
 * Declares the animation option bits and the helpers that combine and test them. The curve sits in
 * the bits from 16 upward, apart from the other flags.
 */
#pragma once

namespace platform {

// Bit flags for UIView's animations; one curve at most.
enum class UIViewAnimationOptions : unsigned {
    None = 0,
    AllowUserInteraction = 1U << 1,
    BeginFromCurrentState = 1U << 2,
    Repeat = 1U << 3,
    Autoreverse = 1U << 4,
    // Zero, so hasOption cannot detect it. The curve is the default when no curve bit is set.
    CurveEaseInOut = 0U << 16,
    CurveEaseIn = 1U << 16,
    CurveEaseOut = 2U << 16,
    CurveLinear = 3U << 16,
};

constexpr UIViewAnimationOptions operator|(UIViewAnimationOptions a, UIViewAnimationOptions b) {
    return static_cast<UIViewAnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Answers true when any bit is shared. With curve values, CurveLinear (3 << 16) therefore also
// matches CurveEaseIn and CurveEaseOut.
constexpr bool hasOption(UIViewAnimationOptions options, UIViewAnimationOptions option) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

}  // namespace platform
