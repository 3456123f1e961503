/*
 * Tests parsePropertyList and toXmlPropertyList on both XML and binary property lists. XML input
 * is built as text through xmlPropertyList. Binary input comes from three builders: libplist's own
 * writer, binaryPropertyListOfArrays for graphs made only of arrays, and binaryPropertyListOf for
 * hand-written object bytes. The tests check round trips and dict key order, and the date
 * conversion between the 2001 epoch and 1970. They also check that excess nesting, cyclic or
 * exponentially shared references, malformed objects and truncated input all yield an empty
 * optional, and that values with no property list form make toXmlPropertyList return nothing.
 */
#include "platform/values/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestValues.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// Copies each char of the text into one byte, so bytes above 0x7f keep their values.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Wraps an element in the XML header and the plist root so that tests need to write only the body.
std::string xmlPropertyList(std::string_view body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n") + std::string(body) +
           "\n</plist>\n";
}

// Holds each kind a property list can carry, including the int64 extremes, a tiny real, XML
// special characters, empty text, bytes and containers. Its keys are not sorted, so any loss of
// order would show.
Value documentOfEveryKind() {
    return Map{
        {"zebra", true},
        {"apple", false},
        {"count", 42},
        {"negative", -7},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"ratio", 0.1},
        {"tiny", 1e-300},
        {"text", "a < b & c > d \"quoted\" caf\xc3\xa9"},
        {"empty text", ""},
        {"bytes", Bytes{0, 1, 127, 128, 255}},
        {"no bytes", Bytes{}},
        {"when", Date{1709210096}},
        {"list", List{1, "two", List{3.5}, Map{{"inner", "x"}}}},
        {"empty list", List{}},
        {"nested", Map{{"m", 1}, {"b", 2}, {"y", Map{}}}},
    };
}

TEST(PropertyList, RoundTripsEveryKindThroughXmlKeepingKeyOrder) {
    const Value original = documentOfEveryKind();

    // Writing can fail, so the optional is checked before its text is parsed back.
    const auto xml = toXmlPropertyList(original);
    ASSERT_TRUE(xml);
    const auto parsed = parsePropertyList(bytesOf(*xml));

    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, original);
    EXPECT_EQ(keysOf(*parsed), keysOf(original));
    EXPECT_EQ(keysOf((*parsed)["nested"]), (std::vector<std::string>{"m", "b", "y"}));
}

TEST(PropertyList, ReadsDictKeysInFileOrder) {
    const std::string xml = xmlPropertyList(
        "<dict><key>zebra</key><integer>1</integer><key>apple</key><string>a</string>"
        "<key>mango</key><array><true/><real>2.5</real></array></dict>");

    const auto parsed = parsePropertyList(bytesOf(xml));

    ASSERT_TRUE(parsed);
    EXPECT_EQ(keysOf(*parsed), (std::vector<std::string>{"zebra", "apple", "mango"}));
    EXPECT_EQ((*parsed)["mango"], Value(List{true, 2.5}));
}

TEST(PropertyList, ReadsAScalarRoot) {
    EXPECT_EQ(parsePropertyList(bytesOf(xmlPropertyList("<integer>-5</integer>"))), Value(-5));
    EXPECT_EQ(parsePropertyList(bytesOf(xmlPropertyList("<string>only</string>"))), Value("only"));
}

struct DateCase {
    const char* xmlDate;
    double secondsSince1970;
};

class PropertyListDates : public testing::TestWithParam<DateCase> {};

// Each case is checked both ways: parsing the XML date must give the exact seconds, and writing
// those seconds must produce the same <date> element.
TEST_P(PropertyListDates, ConvertBetweenTheirEpochAnd1970Exactly) {
    const DateCase& c = GetParam();
    const std::string element = std::string("<date>") + c.xmlDate + "</date>";

    const auto parsed = parsePropertyList(bytesOf(xmlPropertyList(element)));
    const auto written = toXmlPropertyList(Date{c.secondsSince1970});

    ASSERT_TRUE(parsed);
    ASSERT_NE(parsed->date(), nullptr);
    EXPECT_EQ(parsed->date()->secondsSince1970, c.secondsSince1970);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find(element), std::string::npos) << *written;
}

// 978307200 seconds separate 1970-01-01 from 2001-01-01, so that case checks the epoch offset
// itself, and the 2024-02-29 case covers a leap day.
INSTANTIATE_TEST_SUITE_P(Dates, PropertyListDates,
                         testing::Values(DateCase{"1970-01-01T00:00:00Z", 0}, DateCase{"2001-01-01T00:00:00Z", 978307200},
                                         DateCase{"1999-12-31T23:59:59Z", 946684799},
                                         DateCase{"2024-02-29T12:34:56Z", 1709210096}));

// Deleter that lets unique_ptr free a libplist node through plist_free; the arrays built below are
// added to the root and are not freed on their own.
struct PlistNodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using OwnedNode = std::unique_ptr<void, PlistNodeFree>;

// Written by libplist itself, which also shares equal strings between their references.
Bytes binaryPropertyListFromLibplist() {
    OwnedNode root(plist_new_dict());
    plist_dict_set_item(root.get(), "zebra", plist_new_string("repeated"));
    // The unsigned value carries the 64-bit pattern of -9, and the parser is expected to read it
    // back as the signed integer -9.
    plist_dict_set_item(root.get(), "apple", plist_new_uint(static_cast<std::uint64_t>(-9)));
    plist_dict_set_item(root.get(), "real", plist_new_real(0.1));
    plist_dict_set_item(root.get(), "flag", plist_new_bool(1));
    const char data[] = {'\x00', '\xff', '\x10'};
    plist_dict_set_item(root.get(), "data", plist_new_data(data, sizeof data));
    plist_t dates = plist_new_array();
    // Each date is given as seconds plus microseconds from 2001, so -10 s and -250000 µs give
    // -10.25; the expected values add 978307200 to count from 1970.
    plist_array_append_item(dates, plist_new_date(-10, -250000));
    plist_array_append_item(dates, plist_new_date(10, 250000));
    plist_dict_set_item(root.get(), "dates", dates);
    plist_t strings = plist_new_array();
    // Three equal strings let the writer share one string object, which the reader must expand
    // into three separate list elements.
    for (int index = 0; index < 3; ++index) {
        plist_array_append_item(strings, plist_new_string("repeated"));
    }
    plist_dict_set_item(root.get(), "strings", strings);

    char* raw = nullptr;
    std::uint32_t length = 0;
    // plist_to_bin allocates the buffer; it is copied into Bytes and then released with
    // plist_to_bin_free.
    plist_to_bin(root.get(), &raw, &length);
    Bytes bytes(raw, raw + length);
    plist_to_bin_free(raw);
    return bytes;
}

TEST(PropertyList, ReadsBinaryPropertyLists) {
    const auto parsed = parsePropertyList(binaryPropertyListFromLibplist());

    ASSERT_TRUE(parsed);
    const Value expected = Map{
        {"zebra", "repeated"},
        {"apple", -9},
        {"real", 0.1},
        {"flag", true},
        {"data", Bytes{0x00, 0xff, 0x10}},
        {"dates", List{Date{978307200 - 10.25}, Date{978307200 + 10.25}}},
        {"strings", List{"repeated", "repeated", "repeated"}},
    };
    EXPECT_EQ(*parsed, expected);
    EXPECT_EQ(keysOf(*parsed), keysOf(expected));
}

// A binary property list whose objects are all arrays: each lists the objects it refers to. The
// first object is the top one.
Bytes binaryPropertyListOfArrays(const std::vector<std::vector<std::uint32_t>>& arrays) {
    // Each array is written as a marker whose low four bits hold the count. From 15 references up,
    // the count instead goes after a 0xAF marker as a 0x12-tagged four-byte integer. References
    // and offsets are four bytes, big-endian.
    Bytes bytes = bytesOf("bplist00");
    const auto append32 = [&bytes](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    // Trailer fields are 64-bit; the high half is always zero here.
    const auto append64 = [&append32](std::uint32_t value) {
        append32(0);
        append32(value);
    };
    std::vector<std::uint32_t> offsets;
    for (const auto& references : arrays) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        if (references.size() < 15) {
            bytes.push_back(static_cast<std::uint8_t>(0xA0 | references.size()));
        } else {
            bytes.push_back(0xAF);
            bytes.push_back(0x12);
            append32(static_cast<std::uint32_t>(references.size()));
        }
        for (const std::uint32_t reference : references) {
            append32(reference);
        }
    }
    const auto offsetTable = static_cast<std::uint32_t>(bytes.size());
    for (const std::uint32_t offset : offsets) {
        append32(offset);
    }
    // The trailer holds six unused bytes, offset and reference sizes of 4, then the object count,
    // top object 0 and the offset table position. For {{1}, {}} the arrays start at 8 and 13 and
    // the table at 14.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4);
    bytes.push_back(4);
    append64(static_cast<std::uint32_t>(arrays.size()));
    append64(0);
    append64(offsetTable);
    return bytes;
}

// Each array refers only to the next one and the last is empty, so depth 3 gives {{1}, {2}, {}}.
std::vector<std::vector<std::uint32_t>> chainOfArrays(std::uint32_t depth) {
    std::vector<std::vector<std::uint32_t>> arrays(depth);
    for (std::uint32_t index = 0; index + 1 < depth; ++index) {
        arrays[index] = {index + 1};
    }
    return arrays;
}

TEST(PropertyList, ReadsModeratelyNestedAndModeratelySharedBinaryObjects) {
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays(chainOfArrays(200))), nestedLists(200));
    const Value pair = List{List{}, List{}};
    // Object 0 refers twice to object 1, and object 1 twice to the empty object 2. Parsing expands
    // this sharing into a tree of two equal pairs, so two levels of doubling are still allowed.
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays({{1, 1}, {2, 2}, {}})), Value(List{pair, pair}));
}

TEST(PropertyList, RejectsHostileNestingWithoutOverflowingTheStack) {
    std::string deepXml;
    // 100000 levels of XML arrays and a 100000-long binary chain are both rejected, while 200
    // levels are accepted elsewhere in this file.
    for (int level = 0; level < 100000; ++level) {
        deepXml += "<array>";
    }
    for (int level = 0; level < 100000; ++level) {
        deepXml += "</array>";
    }

    EXPECT_EQ(parsePropertyList(bytesOf(xmlPropertyList(deepXml))), std::nullopt);
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays(chainOfArrays(100000))), std::nullopt);
}

TEST(PropertyList, AcceptsModerateXmlNesting) {
    std::string xml;
    for (int level = 0; level < 200; ++level) {
        xml += "<array>";
    }
    // The self-closed innermost array makes 201 levels, matching nestedLists(201).
    xml += "<array/>";
    for (int level = 0; level < 200; ++level) {
        xml += "</array>";
    }

    EXPECT_EQ(parsePropertyList(bytesOf(xmlPropertyList(xml))), nestedLists(201));
}

TEST(PropertyList, RejectsSharedObjectsThatWouldUnfoldExponentially) {
    // Each array refers twice to the next: 64 levels would unfold into 2^64 nodes.
    std::vector<std::vector<std::uint32_t>> arrays(65);
    for (std::uint32_t index = 0; index < 64; ++index) {
        arrays[index] = {index + 1, index + 1};
    }

    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays(arrays)), std::nullopt);
}

TEST(PropertyList, RejectsBinaryObjectsThatReferToThemselves) {
    // The first two cases form a loop through two objects and through one object; {{7}} refers to
    // an object number past the file's single object.
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays({{1}, {0}})), std::nullopt);
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays({{0}})), std::nullopt);
    EXPECT_EQ(parsePropertyList(binaryPropertyListOfArrays({{7}})), std::nullopt);
}

// A binary property list of the given objects, written as they are, with one-byte offsets and
// references; the first object is the top one.
Bytes binaryPropertyListOf(const std::vector<Bytes>& objects) {
    // Object positions are stored in one byte, so the header plus objects must stay under 256
    // bytes or the casts wrap.
    Bytes bytes = bytesOf("bplist00");
    std::vector<std::uint8_t> offsets;
    for (const Bytes& object : objects) {
        offsets.push_back(static_cast<std::uint8_t>(bytes.size()));
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const auto offsetTable = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), offsets.begin(), offsets.end());
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(1);
    bytes.push_back(1);
    // Object count, top object 0 and offset table position, each written as seven zero bytes
    // followed by one value byte.
    for (const std::uint8_t field : {static_cast<std::uint8_t>(objects.size()), std::uint8_t{0}, offsetTable}) {
        bytes.insert(bytes.end(), 7, 0);
        bytes.push_back(field);
    }
    return bytes;
}

struct HostileBinaryCase {
    const char* name;
    std::vector<Bytes> objects;
};

class HostileBinaryPropertyList : public testing::TestWithParam<HostileBinaryCase> {};

TEST_P(HostileBinaryPropertyList, YieldsNothingWithoutAborting) {
    EXPECT_EQ(parsePropertyList(binaryPropertyListOf(GetParam().objects)), std::nullopt);
}

// The final lambda turns each case's name into its gtest name.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileBinaryPropertyList,
    testing::Values(
        // A dict whose one key is UTF-16 text holding U+0000.
        HostileBinaryCase{"KeyOfUtf16Nul", {{0xD1, 1, 2}, {0x61, 0x00, 0x00}, {0x10, 0x01}}},
        HostileBinaryCase{"KeyThatIsANumber", {{0xD1, 1, 2}, {0x10, 0x05}, {0x10, 0x01}}},
        HostileBinaryCase{"LoneSurrogate", {{0xA1, 1}, {0x61, 0xD8, 0x00}}},
        HostileBinaryCase{"TextLongerThanTheFile", {{0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF}}},
        HostileBinaryCase{"ValueOutsideTheTable", {{0xD1, 1, 9}, {0x51, 'a'}}},
        HostileBinaryCase{"NullObject", {{0xA1, 1}, {0x00}}},
        HostileBinaryCase{"UnknownMarker", {{0xA1, 1}, {0xF0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyList, ReadsBinaryTextNumbersAndSets) {
    // The top dict lists key references 1 to 4 and then value references 4 to 7, so object 4, the
    // UTF-16 text, serves as both the last key and the first value. Object 6 is a set of objects 8
    // and 9 and reads back as a List.
    const auto parsed = parsePropertyList(binaryPropertyListOf({
        {0xD4, 1, 2, 3, 4, 4, 5, 6, 7},
        {0x51, 'a'},
        {0x51, 'b'},
        {0x51, 'c'},
        {0x63, 0x4E, 0x2D, 0xD8, 0x3D, 0xDE, 0x00},
        {0x11, 0x01, 0x00},
        {0xC2, 8, 9},
        {0x23, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0},
        {0x09},
        {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
    }));

    ASSERT_TRUE(parsed);
    const std::string chineseAndEmoji = "\xe4\xb8\xad\xf0\x9f\x98\x80";
    // The UTF-16 text is expected in its UTF-8 form, the two-byte integer object as 256 and the
    // eight-byte one as -2.
    const Value expected = Map{{"a", chineseAndEmoji}, {"b", 256}, {"c", List{true, -2}}, {chineseAndEmoji, 1.5}};
    EXPECT_EQ(*parsed, expected);
}

class PropertyListGarbage : public testing::TestWithParam<std::string> {};

TEST_P(PropertyListGarbage, YieldsNothing) {
    EXPECT_EQ(parsePropertyList(bytesOf(GetParam())), std::nullopt);
}

// Covers empty input, plain text, an unclosed or mismatched plist, JSON, a bare binary header, a
// header followed by filler, and runs of arbitrary or zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PropertyListGarbage,
    testing::Values(std::string(), std::string("garbage"), std::string("<plist>"),
                    std::string("<plist version=\"1.0\"><dict><key>a</key><string>x</dict></plist>"),
                    std::string("{\"json\": true}"), std::string("bplist00"),
                    std::string("bplist00") + std::string(40, '\xff'), std::string("\x00\x01\x02\xfe", 4),
                    std::string(64, '\0')));

TEST(PropertyList, InputCutShortYieldsNothing) {
    const std::string xml = *toXmlPropertyList(documentOfEveryKind());
    // The library forgives a missing </plist> once the root element is complete.
    const std::size_t rootEnd = xml.rfind("</dict>");
    Bytes binary = binaryPropertyListFromLibplist();

    // Prefixes are tried in steps of five bytes and stop before the closing </dict>, because
    // longer prefixes may still parse.
    for (std::size_t length = 0; length < rootEnd; length += 5) {
        EXPECT_EQ(parsePropertyList(bytesOf(xml.substr(0, length))), std::nullopt) << length;
    }
    // The binary form is cut one byte at a time from the end down to nothing, so every truncation
    // of the trailer, the offset table and the objects is tried.
    while (!binary.empty()) {
        binary.pop_back();
        EXPECT_EQ(parsePropertyList(binary), std::nullopt) << binary.size();
    }
}

class ValuesWithoutPropertyListForm : public testing::TestWithParam<Value> {};

TEST_P(ValuesWithoutPropertyListForm, HaveNoXmlForm) {
    EXPECT_EQ(toXmlPropertyList(GetParam()), std::nullopt);
}

// Null has no property list form whether it is the root, a map entry or a list element, so writing
// fails for the whole value.
INSTANTIATE_TEST_SUITE_P(Values, ValuesWithoutPropertyListForm,
                         testing::Values(Value(), Value(Map{{"a", 1}, {"b", nullptr}}), Value(List{1, Value()}),
                                         // Beyond the 32-bit seconds the library counts from 2001.
                                         Value(Date{978307200.0 + 4294967296.0})));

}  // namespace
}  // namespace platform
