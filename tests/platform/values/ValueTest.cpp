/*
 * Specifies Map and Value: a Map keeps keys in insertion order but compares equal regardless of
 * order. Value's subscripts and readers never fail and give null or an empty optional instead. The
 * parameterised suites pin down how integerValue, boolValue, doubleValue and floatValue convert
 * each kind, and how they read numbers and truth out of text, including saturation, overflow to
 * infinity and underflow to zero.
 */
#include "platform/values/Value.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "TestValues.h"

namespace platform {
namespace {

TEST(Map, SetAppendsNewKeysAndReplacesExistingOnesInPlace) {
    Map map;
    map.set("zebra", 1);
    map.set("apple", 2);
    map.set("mango", 3);
    // Replacing "zebra" keeps it in first place and the size at three.
    map.set("zebra", "replaced");

    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"zebra", "apple", "mango"}));
    EXPECT_EQ(map.get("zebra"), Value("replaced"));
    EXPECT_EQ(map.size(), 3u);
}

TEST(Map, AbsentKeyReadsAsNull) {
    const Map map{{"present", 1}};

    EXPECT_TRUE(map.get("absent").isNull());
    EXPECT_EQ(map.find("absent"), nullptr);
    EXPECT_FALSE(map.contains("absent"));
    EXPECT_TRUE(map.contains("present"));
}

TEST(Map, EraseRemovesOnlyThatKeyAndKeepsTheOrderOfTheRest) {
    Map map{{"a", 1}, {"b", 2}, {"c", 3}};

    EXPECT_TRUE(map.erase("b"));
    // erase reports whether a key was removed, so the second call on "b" returns false.
    EXPECT_FALSE(map.erase("b"));
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c"}));
}

TEST(Map, RepeatedKeyInAnInitializerKeepsTheFirstPositionAndTheLastValue) {
    // The second "a" replaces the value 1 with 3 but does not move "a" behind "b".
    const Map map{{"a", 1}, {"b", 2}, {"a", 3}};

    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(map.get("a"), Value(3));
}

TEST(Map, EqualityComparesEntriesRegardlessOfOrder) {
    const Map map{{"a", 1}, {"b", List{true, "x"}}};

    EXPECT_EQ(map, (Map{{"b", List{true, "x"}}, {"a", 1}}));
    EXPECT_NE(map, (Map{{"a", 1}, {"b", List{true, "y"}}}));
    EXPECT_NE(map, (Map{{"a", 1}}));
    // A map with the same size and values but a different key is unequal, as is a map with an
    // entry missing.
    EXPECT_NE(map, (Map{{"a", 1}, {"c", List{true, "x"}}}));
}

TEST(Value, SubscriptReadsListElementsAndMapEntriesOrNull) {
    const Value list = List{10, "x"};
    const Value map = Map{{"key", 5}};

    EXPECT_EQ(list[1], Value("x"));
    EXPECT_TRUE(list[2].isNull());
    EXPECT_TRUE(list["key"].isNull());
    EXPECT_EQ(map["key"], Value(5));
    EXPECT_TRUE(map["other"].isNull());
    // Indexing with the wrong kind of index, past the end, or through a null at any depth yields
    // null rather than failing.
    EXPECT_TRUE(map[0].isNull());
    EXPECT_TRUE(Value("text")[0].isNull());
    EXPECT_TRUE(Value()["key"]["deeper"][3].isNull());
}

// Readers over values of every kind.
struct KindCase {
    const char* description;
    Value value;
    // An empty optional means the reader gives nothing for that kind.
    std::optional<std::int64_t> integer;
    std::optional<bool> truth;
    std::optional<double> real;
};

// Lets gtest print a case by its description instead of the raw bytes of the struct.
void PrintTo(const KindCase& kindCase, std::ostream* out) {
    *out << kindCase.description;
}

class ReadersOfEveryKind : public testing::TestWithParam<KindCase> {};

TEST_P(ReadersOfEveryKind, ReadNumbersBooleansAndTextAndNothingElse) {
    const KindCase& c = GetParam();

    EXPECT_EQ(c.value.integerValue(), c.integer);
    EXPECT_EQ(c.value.boolValue(), c.truth);
    EXPECT_EQ(c.value.doubleValue(), c.real);
    // floatValue is expected to equal the double narrowed to float, or nothing when doubleValue
    // gives nothing.
    EXPECT_EQ(c.value.floatValue(), c.real ? std::optional<float>(static_cast<float>(*c.real)) : std::nullopt);
}

constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// Booleans read as 1 and 0, reals truncate toward zero and saturate at the int64 limits, and any
// non-zero number is true, so 0.25 is true while its integer is 0. Text "12.5" reads as 12, true
// and 12.5, and null, bytes, dates, lists and maps give nothing from any reader.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadersOfEveryKind,
    testing::Values(KindCase{"true", true, 1, true, 1.0}, KindCase{"false", false, 0, false, 0.0},
                    KindCase{"integer 42", 42, 42, true, 42.0}, KindCase{"integer 0", 0, 0, false, 0.0},
                    KindCase{"integer -3", -3, -3, true, -3.0},
                    KindCase{"real 12.9 truncates", 12.9, 12, true, 12.9},
                    KindCase{"real -12.9 truncates toward zero", -12.9, -12, true, -12.9},
                    KindCase{"real 0.25 is true", 0.25, 0, true, 0.25}, KindCase{"real 0", 0.0, 0, false, 0.0},
                    KindCase{"real beyond int64 saturates", 1e30, int64Max, true, 1e30},
                    KindCase{"real below int64 saturates", -1e30, int64Min, true, -1e30},
                    KindCase{"text", "12.5", 12, true, 12.5}, KindCase{"null", Value(), {}, {}, {}},
                    KindCase{"bytes", Bytes{1, 2}, {}, {}, {}}, KindCase{"date", Date{5}, {}, {}, {}},
                    KindCase{"list", List{1}, {}, {}, {}}, KindCase{"map", Map{{"a", 1}}, {}, {}, {}}));

struct IntegerTextCase {
    const char* text;
    std::int64_t expected;
};

class IntegerFromText : public testing::TestWithParam<IntegerTextCase> {};

TEST_P(IntegerFromText, ReadsTheLeadingSignedDigits) {
    EXPECT_EQ(Value(GetParam().text).integerValue(), GetParam().expected);
}

// Leading whitespace and one sign are skipped, then digits are read up to the first other
// character: "12.7" gives 12, "1e5" gives 1 and "0x1F" gives 0. A space after the sign gives 0,
// text with no digits gives 0, and values past int64 saturate at its limits.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerFromText,
    testing::Values(IntegerTextCase{"42", 42}, IntegerTextCase{"12.7", 12}, IntegerTextCase{"abc", 0},
                    IntegerTextCase{" 42kB", 42}, IntegerTextCase{"\t\n\v\f\r 7", 7}, IntegerTextCase{"-17", -17},
                    IntegerTextCase{"+8", 8}, IntegerTextCase{"", 0}, IntegerTextCase{"- 5", 0},
                    IntegerTextCase{"--5", 0}, IntegerTextCase{"0x1F", 0}, IntegerTextCase{"007", 7},
                    IntegerTextCase{"1e5", 1}, IntegerTextCase{"9223372036854775807", int64Max},
                    IntegerTextCase{"99999999999999999999", int64Max},
                    IntegerTextCase{"-9223372036854775808", int64Min},
                    IntegerTextCase{"-99999999999999999999", int64Min}));

struct BoolTextCase {
    const char* text;
    bool expected;
};

class BoolFromText : public testing::TestWithParam<BoolTextCase> {};

TEST_P(BoolFromText, IsTrueForYesTrueOrANonZeroDigitAfterSignAndZeros) {
    EXPECT_EQ(Value(GetParam().text).boolValue(), GetParam().expected);
}

// After whitespace, one optional sign and any leading zeros, the first character decides: Y, y, T,
// t or a digit from 1 to 9 means true. So "+00002" is true, "0.5" stops at '.' and is false, and
// "--1" fails at its second sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoolFromText,
    testing::Values(BoolTextCase{"YES", true}, BoolTextCase{"yes", true}, BoolTextCase{"true", true},
                    BoolTextCase{"T", true}, BoolTextCase{"  y", true}, BoolTextCase{"1", true},
                    BoolTextCase{"9", true}, BoolTextCase{"007", true}, BoolTextCase{"-1", true},
                    BoolTextCase{"+00002", true}, BoolTextCase{"-y", true}, BoolTextCase{"0", false},
                    BoolTextCase{"000", false}, BoolTextCase{"+0", false}, BoolTextCase{"0.5", false},
                    BoolTextCase{"no", false}, BoolTextCase{"NO", false}, BoolTextCase{"false", false},
                    BoolTextCase{"", false}, BoolTextCase{"   ", false}, BoolTextCase{"--1", false},
                    BoolTextCase{"x", false}));

struct RealTextCase {
    const char* text;
    float asFloat;
    double asDouble;
};

class RealFromText : public testing::TestWithParam<RealTextCase> {};

TEST_P(RealFromText, ReadsTheLongestLeadingNumber) {
    const RealTextCase& c = GetParam();
    const Value value(c.text);

    EXPECT_EQ(value.floatValue(), c.asFloat);
    EXPECT_EQ(value.doubleValue(), c.asDouble);
}

constexpr float floatInfinity = std::numeric_limits<float>::infinity();
constexpr double doubleInfinity = std::numeric_limits<double>::infinity();

// The longest prefix that forms a decimal number is read, and an exponent without digits is
// dropped, so "1e" gives 1. A comma ends the number, and hex, infinity and NaN spellings give 0.
// Overflow and underflow happen separately for each type, so 1e50 is infinite as a float but
// finite as a double.
INSTANTIATE_TEST_SUITE_P(
    Texts, RealFromText,
    testing::Values(RealTextCase{"3.5", 3.5f, 3.5}, RealTextCase{"12.7", 12.7f, 12.7},
                    RealTextCase{" 2.5e3xyz", 2500.0f, 2500.0}, RealTextCase{"-1.25", -1.25f, -1.25},
                    RealTextCase{"+0.5", 0.5f, 0.5}, RealTextCase{".5", 0.5f, 0.5}, RealTextCase{"5.", 5.0f, 5.0},
                    RealTextCase{"1e", 1.0f, 1.0}, RealTextCase{"1.5e+", 1.5f, 1.5}, RealTextCase{"2,5", 2.0f, 2.0},
                    RealTextCase{"0x10", 0.0f, 0.0}, RealTextCase{"abc", 0.0f, 0.0}, RealTextCase{"", 0.0f, 0.0},
                    RealTextCase{"-", 0.0f, 0.0}, RealTextCase{"+-1", 0.0f, 0.0}, RealTextCase{"inf", 0.0f, 0.0},
                    RealTextCase{"-Infinity", 0.0f, 0.0}, RealTextCase{" nan", 0.0f, 0.0}, RealTextCase{".", 0.0f, 0.0},
                    // Rounded once from the decimal text: going through double would give the next float.
                    RealTextCase{"7.038531e-26", 7.038531e-26f, 7.038531e-26},
                    RealTextCase{"1e50", floatInfinity, 1e50}, RealTextCase{"-1e50", -floatInfinity, -1e50},
                    RealTextCase{"1e-50", 0.0f, 1e-50}, RealTextCase{"1e400", floatInfinity, doubleInfinity},
                    RealTextCase{"-1e400", -floatInfinity, -doubleInfinity}, RealTextCase{"1e-400", 0.0f, 0.0},
                    RealTextCase{"100000000000000000000000000000000000000000000000000e-10", floatInfinity, 1e40},
                    RealTextCase{"0.00000000000000000000000000000000000000000000000001e-10", 0.0f, 1e-60}));

TEST(Value, TextReaderOfAnEnormousMantissaWithoutExponentOverflowsToInfinity) {
    // The 401-digit integer part has no exponent and is too large for a double; the letters after
    // it are ignored.
    const std::string huge = "1" + std::string(400, '0') + "xyz";
    // A 1 at the 401st decimal place is below the smallest double, so it reads as 0.
    const std::string tiny = "0." + std::string(400, '0') + "1";

    EXPECT_EQ(Value(huge).doubleValue(), doubleInfinity);
    EXPECT_EQ(Value(tiny).doubleValue(), 0.0);
    // The sign carries through to the float reader, giving negative infinity.
    EXPECT_EQ(Value("-" + huge).floatValue(), -floatInfinity);
}

}  // namespace
}  // namespace platform
