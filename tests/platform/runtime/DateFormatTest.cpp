/*
 * Formats instants as local time under a `ScopedTimeZone` and checks both the digits and the
 * pattern handling. Zones use POSIX TZ syntax, where the sign is inverted: "CST-8" is UTC+8 and
 * "<+0530>-5:30" is UTC+5:30. The US Eastern zone switches to daylight time from the second Sunday
 * of March to the first Sunday of November. A fixture saves and restores the process locale so one
 * test can run under another locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <ostream>
#include <string>

#include "ScopedTimeZone.h"
#include "platform/runtime/DateFormat.h"

using namespace platform;

namespace {

constexpr const char* kDateAndTime = "yyyy-MM-dd HH:mm:ss";
// EST is UTC−5; EDT is UTC−4.
constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

struct FormatCase {
    const char* zone;
    const char* pattern;
    TimePoint time;
    const char* expected;
};

// Lets gtest print a case in failure output. `std::fixed` keeps times such as 1700000000.999 out
// of scientific notation.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.zone << " \"" << c.pattern << "\" " << std::fixed << c.time;
}

class LocalTimeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(LocalTimeFormat, WritesTheInstantInTheZoneOfTheCall) {
    const ScopedTimeZone zone(GetParam().zone);
    EXPECT_EQ(formatLocalTime(GetParam().pattern, GetParam().time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Instants, LocalTimeFormat, testing::Values(
    FormatCase{"UTC0", kDateAndTime, 1'700'000'000, "2023-11-14 22:13:20"},
    FormatCase{"CST-8", kDateAndTime, 1'700'000'000, "2023-11-15 06:13:20"},
    FormatCase{"UTC0", "yyyyMMddHHmm", 1'700'000'000, "202311142213"},
    FormatCase{"CST-8", "yyyyMMddHHmm", 1'700'000'000, "202311150613"},
    FormatCase{"CST-8", "yyyyMMddHHmm", 1'709'251'199, "202403010759"},
    FormatCase{"UTC0", kDateAndTime, 1'709'251'199, "2024-02-29 23:59:59"},
    FormatCase{"<+0530>-5:30", kDateAndTime, 1'700'000'000, "2023-11-15 03:43:20"},
    FormatCase{kUsEastern, kDateAndTime, 1'690'000'000, "2023-07-22 00:26:40"},
    FormatCase{kUsEastern, kDateAndTime, 1'700'000'000, "2023-11-14 17:13:20"},
    FormatCase{"UTC0", kDateAndTime, 0, "1970-01-01 00:00:00"},
    FormatCase{"UTC0", kDateAndTime, 1'700'000'000.999, "2023-11-14 22:13:20"},
    FormatCase{"UTC0", kDateAndTime, -0.5, "1969-12-31 23:59:59"},
    FormatCase{"UTC0", "dd/MM/yyyy 'at' HH.mm", 1'700'000'000, "14/11/2023 'at' 22.13"},
    FormatCase{"UTC0", "y-M-d H:m:s yyyyy", 1'700'000'000, "y-M-d H:m:s 2023y"},
    FormatCase{"UTC0", "", 1'700'000'000, ""}));

TEST(LocalTimeZone, ChangeTakesEffectOnTheNextCall) {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(formatLocalTime(kDateAndTime, 1'700'000'000), "2023-11-14 22:13:20");

    // Changing the zone while the same `ScopedTimeZone` is still alive must affect the very next
    // call.
    zone.set("CST-8");
    EXPECT_EQ(formatLocalTime(kDateAndTime, 1'700'000'000), "2023-11-15 06:13:20");

    zone.set("UTC0");
    EXPECT_EQ(formatLocalTime(kDateAndTime, 1'700'000'000), "2023-11-14 22:13:20");
}

// Puts the process locale and LC_ALL back after a test that changes them.
class LocaleChange : public testing::Test {
protected:
    void SetUp() override {
        // `setlocale` with a null locale only queries. The result is copied because later calls
        // may overwrite the buffer it points to.
        savedCLocale_ = std::setlocale(LC_ALL, nullptr);
        if (const char* all = std::getenv("LC_ALL")) {
            savedLcAll_ = all;
        }
    }

    void TearDown() override {
        if (savedLcAll_) {
            ::setenv("LC_ALL", savedLcAll_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
        // The environment is restored first, then the C locale, then the C++ global locale.
        std::setlocale(LC_ALL, savedCLocale_.c_str());
        std::locale::global(savedGlobal_);
    }

private:
    std::string savedCLocale_;
    std::optional<std::string> savedLcAll_;
    // Default construction copies the C++ global locale as it stood when the fixture was built.
    std::locale savedGlobal_;
};

TEST_F(LocaleChange, DigitsStayWesternUnderAnotherLocale) {
    const ScopedTimeZone zone("UTC0");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // An empty name makes `setlocale` take the locale from the environment, here the LC_ALL set
    // just above.
    if (!std::setlocale(LC_ALL, "")) {
        GTEST_SKIP() << "C.UTF-8 locale is not available";
    }
    std::locale::global(std::locale(""));

    // The output must match what the C locale gives.
    EXPECT_EQ(formatLocalTime("yyyyMMddHHmm", 1'700'000'000), "202311142213");
    EXPECT_EQ(formatLocalTime(kDateAndTime, 1'700'000'000), "2023-11-14 22:13:20");
}

}  // namespace
