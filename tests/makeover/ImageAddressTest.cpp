/*
 * Checks the two ways an image address is built from the configured download address.
 * resultImageAddress drops the path's first character and appends the rest, and pathImageAddress
 * appends the path from its first slash on. A parameterized suite runs each case through the rule
 * it names and compares the optional result. A separate test covers a table that has no download
 * address.
 */
#include <gtest/gtest.h>

#include "makeover/ImageAddress.h"

namespace velorin {
namespace {

// Only the second entry of the downloadImageURL list appears in the expected addresses below, so
// the first entry is the one the rules pass over.
const ParameterTable kTable{
    {"URL", platform::Map{{"downloadImageURL", platform::List{"http://old.invalid", "http://img.example:8080"}}}}};

enum class Rule { A, B };

struct AddressCase {
    const char* name;
    Rule rule;
    const char* path;
    std::optional<std::string> address;
};

class ImageAddressRule : public testing::TestWithParam<AddressCase> {};

TEST_P(ImageAddressRule, FollowsTheDownloadAddressDirectly) {
    const AddressCase& c = GetParam();
    const auto address = c.rule == Rule::A ? resultImageAddress(kTable, c.path) : pathImageAddress(kTable, c.path);
    EXPECT_EQ(address, c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ImageAddressRule,
    testing::Values(
        AddressCase{"ResultDropsLeadingSlash", Rule::A, "/result/1.jpg", "http://img.example:8080result/1.jpg"},
        AddressCase{"ResultDropsAnyFirstCharacter", Rule::A, "xresult/1.jpg", "http://img.example:8080result/1.jpg"},
        AddressCase{"ResultOfOneCharacter", Rule::A, "/", "http://img.example:8080"},
        AddressCase{"ResultEmpty", Rule::A, "", std::nullopt},
        AddressCase{"PathWithLeadingSlashKeptWhole", Rule::B, "/line/1.png", "http://img.example:8080/line/1.png"},
        AddressCase{"PathDropsWhatComesBeforeTheFirstSlash", Rule::B, "D:files/line/1.png",
                    "http://img.example:8080/line/1.png"},
        AddressCase{"PathThatIsAnAddress", Rule::B, "http://other/line.png", "http://img.example:8080//other/line.png"},
        AddressCase{"PathWithoutSlash", Rule::B, "line.png", std::nullopt},
        AddressCase{"PathEmpty", Rule::B, "", std::nullopt},
        // The configured host and port would become a user name and password for another host.
        AddressCase{"ResultThatNamesAnotherHost", Rule::A, "x@127.0.0.2:18777/u.jpg", std::nullopt},
        AddressCase{"ResultThatNamesAnotherHostAfterASlash", Rule::A, "/@evil.example/u.jpg", std::nullopt},
        AddressCase{"PathWithAnAtSignStaysOnTheHost", Rule::B, "x/@evil.example/u.jpg",
                    "http://img.example:8080/@evil.example/u.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty table has no download address, so both rules yield nothing even for a well-formed path.
TEST(ImageAddress, NothingWithoutADownloadAddress) {
    EXPECT_EQ(resultImageAddress({}, "/result/1.jpg"), std::nullopt);
    EXPECT_EQ(pathImageAddress({}, "/line/1.png"), std::nullopt);
}

}  // namespace
}  // namespace velorin
