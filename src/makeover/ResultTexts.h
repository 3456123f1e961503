#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/values/Value.h"

namespace velorin {

// What the result screen writes from an answer and the brow settings.

// The score as the server gives it ("scoreAfter": a number or numeric text) in its text form with
// "00" appended: 0.85 gives "0.8500". Nothing for a value that is neither number nor text.
std::optional<std::string> scoreText(const platform::Value& scoreAfter);

// The score's title: the two characters of scoreText at positions 2 and 3, the first two digits
// after "0." padded with zeros and never rounded (0.85 gives "85", 0.05 "05", 0.999 "99"). Nothing
// when the text is shorter, as for a score of 0 or 1 written without a fraction.
std::optional<std::string> scoreTitle(const platform::Value& scoreAfter);

// The density text the slider writes: its value times 100 in single precision, rounded with halves
// away from zero, divided by 100 and written with "%.2f" (0.125 gives "0.13", 0.995 "1.00").
std::string densityTextForSliderValue(float value);

}  // namespace velorin
