/*
 * Turns the answer's scoreAfter into display texts and a slider value into a two-decimal density
 * text.
 */
#include "makeover/ResultTexts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velorin {

namespace {

// The shortest text that reads back as the same number, as a number describes itself.
std::string numberText(const platform::Value& number) {
    if (const std::int64_t* integer = number.integer()) {
        return std::to_string(*integer);
    }
    char text[32];
    // Any number that is not an integer is read as a real; if conversion fails, the text is empty.
    const auto [end, error] = std::to_chars(text, text + sizeof text, *number.real());
    return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

std::optional<std::string> scoreText(const platform::Value& scoreAfter) {
    if (const std::string* text = scoreAfter.text()) {
        // Text "0.85" gives "0.8500", and the number 0.85 gives the same.
        return *text + "00";
    }
    if (scoreAfter.isNumber()) {
        return numberText(scoreAfter) + "00";
    }
    return std::nullopt;
}

std::optional<std::string> scoreTitle(const platform::Value& scoreAfter) {
    const std::optional<std::string> text = scoreText(scoreAfter);
    // "0.8500" yields the title "85". The integer 1 gives "100", which is too short, so there is
    // no title.
    if (!text || text->size() < 4) {
        return std::nullopt;
    }
    return text->substr(2, 2);
}

std::string densityTextForSliderValue(float value) {
    // Rounds to hundredths before printing. Example: 0.678 becomes 68 hundredths, then 0.68,
    // printed "0.68".
    const float hundredths = std::round(value * 100.0f);
    const float density = hundredths / 100.0f;
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(density));
    return text;
}

}  // namespace velorin
