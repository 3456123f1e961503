/*
 * Checks parseJson and toJson against Value trees built from Map, List and scalars. parseJson
 * returns an empty optional for any rejected text rather than a partial value, and it keeps object
 * keys in text order. toJson writes compact text in each Map's own key order, writes Bytes as
 * Base64 strings and writes Date as seconds since 1970. The round-trip test ties the two together:
 * what toJson writes parses back to an equal value with the same key order.
 */
#include "platform/values/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TestValues.h"

namespace platform {
namespace {

TEST(Json, ParsesNestedDocumentsOfEveryKind) {
    const auto parsed = parseJson(R"( {"name": "caf\u00e9 \"x\"", "count": 3, "ratio": -2.5e-1, "on": true,
        "off": false, "none": null, "list": [1, [2, {"deep": []}], {}], "empty": ""} )");

    ASSERT_TRUE(parsed);
    const Value expected = Map{
        {"name", "caf\xc3\xa9 \"x\""},
        {"count", 3},
        {"ratio", -0.25},
        {"on", true},
        {"off", false},
        {"none", nullptr},
        {"list", List{1, List{2, Map{{"deep", List{}}}}, Map{}}},
        {"empty", ""},
    };
    EXPECT_EQ(*parsed, expected);
}

TEST(Json, KeepsObjectKeysInTextOrderAndKeepsNullEntries) {
    const auto parsed = parseJson(R"({"zebra": null, "apple": 1, "mango": {"z": 1, "a": 2}})");

    ASSERT_TRUE(parsed);
    // Keys come back as written, not sorted, at both the top level and the nested level.
    EXPECT_EQ(keysOf(*parsed), (std::vector<std::string>{"zebra", "apple", "mango"}));
    EXPECT_EQ(keysOf((*parsed)["mango"]), (std::vector<std::string>{"z", "a"}));
    // A null member is kept as an entry rather than dropped: contains finds it and it reads as
    // null.
    EXPECT_TRUE(parsed->map()->contains("zebra"));
    EXPECT_TRUE((*parsed)["zebra"].isNull());
}

struct JsonScalarCase {
    const char* text;
    Value expected;
};

class JsonScalars : public testing::TestWithParam<JsonScalarCase> {};

TEST_P(JsonScalars, ParseAsTheMatchingKind) {
    const auto parsed = parseJson(GetParam().text);

    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, GetParam().expected);
}

// Integers that fit in int64, down to its minimum, stay integers. 18446744073709551615 and the
// 30-digit number lie beyond int64 and read as reals, and "1e3" reads as the real 1000.0 because
// of its exponent.
INSTANTIATE_TEST_SUITE_P(
    TopLevel, JsonScalars,
    testing::Values(JsonScalarCase{"42", 42}, JsonScalarCase{"\"x\"", "x"}, JsonScalarCase{"true", true},
                    JsonScalarCase{" null ", Value()}, JsonScalarCase{"1.5", 1.5}, JsonScalarCase{"1e3", 1000.0},
                    JsonScalarCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                    JsonScalarCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                    JsonScalarCase{"18446744073709551615", 18446744073709551615.0},
                    JsonScalarCase{"123456789012345678901234567890", 123456789012345678901234567890.0}));

class InvalidJson : public testing::TestWithParam<std::string> {};

TEST_P(InvalidJson, YieldsNothing) {
    EXPECT_EQ(parseJson(GetParam()), std::nullopt);
}

// Covers empty and blank input, unclosed containers, a trailing comma, single quotes, a leading
// zero, NaN, trailing text, a comment, invalid UTF-8 inside a string, a NUL byte, and a valid
// document cut to its first 20 characters.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InvalidJson,
    testing::Values(std::string(), std::string("   "), std::string("{"), std::string("[1, 2"),
                    std::string(R"({"a": })"), std::string("{'a': 1}"), std::string("tru"),
                    std::string("\"unterminated"), std::string("[1,]"), std::string("01"), std::string("NaN"),
                    std::string(R"({"a": 1} trailing)"), std::string("// comment\n1"), std::string("\"a\xff\""),
                    std::string("\xff\xfe\x00\x01garbage", 11), std::string("\x00", 1),
                    std::string(R"({"a": 1, "b": [true, {"c": "d"}]})").substr(0, 20)));

// Both unbalanced and balanced 100000-level nesting are rejected, so depth is capped somewhere
// between the 200 levels accepted below and 100000.
TEST(Json, RejectsHostileNestingWithoutOverflowingTheStack) {
    const std::string open(100000, '[');

    EXPECT_EQ(parseJson(open), std::nullopt);
    EXPECT_EQ(parseJson(open + std::string(100000, ']')), std::nullopt);
    EXPECT_EQ(parseJson(std::string(50000, '{')), std::nullopt);
}

TEST(Json, AcceptsModerateNestingAndBracketsInsideStrings) {
    const std::string nested = std::string(200, '[') + std::string(200, ']');
    // A 100000-character run of '[' inside a string is not nesting; the text ends with an escaped
    // quote and a brace, which read back as the characters " and {.
    const std::string bracketsInText = "\"" + std::string(100000, '[') + "\\\"{\"";

    EXPECT_EQ(parseJson(nested), nestedLists(200));
    EXPECT_EQ(parseJson(bracketsInText), Value(std::string(100000, '[') + "\"{"));
}

TEST(Json, WritesCompactTextInKeyOrder) {
    const Value value = Map{{"b", 1}, {"a", List{true, nullptr, "x\"y", -2.5}}, {"empty", Map{}}, {"none", List{}}};

    // No whitespace is written, and "b" precedes "a" because the Map was built in that order.
    EXPECT_EQ(toJson(value), R"({"b":1,"a":[true,null,"x\"y",-2.5],"empty":{},"none":[]})");
}

struct Base64Case {
    Bytes bytes;
    const char* json;
};

class JsonBytes : public testing::TestWithParam<Base64Case> {};

TEST_P(JsonBytes, AreWrittenAsBase64Text) {
    EXPECT_EQ(toJson(GetParam().bytes), GetParam().json);
}

// One byte gives two characters plus "==", two bytes give three plus "=", and three bytes give
// four with no padding; empty Bytes give an empty string.
INSTANTIATE_TEST_SUITE_P(Bytes, JsonBytes,
                         testing::Values(Base64Case{{}, "\"\""}, Base64Case{{'f'}, "\"Zg==\""},
                                         Base64Case{{'f', 'o'}, "\"Zm8=\""}, Base64Case{{'f', 'o', 'o'}, "\"Zm9v\""},
                                         Base64Case{{'f', 'o', 'o', 'b', 'a', 'r'}, "\"Zm9vYmFy\""},
                                         Base64Case{{0xff, 0x00, 0xfe, 0xfb}, "\"/wD++w==\""}));

TEST(Json, WritesDatesAsSecondsSince1970) {
    EXPECT_EQ(toJson(Date{1709210096}), "1709210096");
    // Fractional seconds are kept rather than rounded.
    EXPECT_EQ(toJson(Date{1.5}), "1.5");
    EXPECT_EQ(toJson(Date{-86400}), "-86400");
}

TEST(Json, RoundTripsWhatItWrites) {
    const Value value = Map{
        {"text", "tab\t newline\n quote\" backslash\\ control\x01 caf\xc3\xa9"},
        {"numbers", List{0, -1, std::numeric_limits<std::int64_t>::max(), 0.1, 1e300}},
        {"nested", Map{{"z", Map{{"y", List{false}}}}, {"a", nullptr}}},
    };

    const auto parsed = parseJson(toJson(value));

    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, value);
    EXPECT_EQ(keysOf((*parsed)["nested"]), (std::vector<std::string>{"z", "a"}));
}

TEST(Json, WritesTextThatIsNotUtf8WithReplacementCharacters) {
    // The invalid byte 0xff is replaced by the three UTF-8 bytes of the replacement character,
    // while the valid "a" is kept.
    EXPECT_EQ(toJson(Value("a\xff")), "\"a\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace platform
