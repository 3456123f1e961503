/*
 * Tests loading of the parameter table from the bundle's Parameter.plist, using both the shipped
 * file and replacement files written into a temporary bundle folder. It also covers the helpers
 * that read addresses, the upload size limit and eyebrow colour keys from the table. BundleFolder
 * points the main bundle at a temp folder for the life of a test and puts the old path back
 * afterwards.
 */
#include <gtest/gtest.h>

#include "config/loadParameterPlist.h"
#include "platform/storage/Bundle.h"
#include "support/TempDir.h"

#include <fstream>

namespace velorin {
namespace {

class BundleFolder {
public:
    // previous_ is captured before the path changes. folder_ is declared first, so it already
    // exists when the body uses its path.
    BundleFolder() : previous_(platform::Bundle::main().resourcePath()) {
        platform::Bundle::main().setResourcePath(folder_.path());
    }
    // The path is restored in the destructor body, before folder_ and its files are removed.
    ~BundleFolder() { platform::Bundle::main().setResourcePath(previous_); }
    void write(const std::string& name, const std::string& text) const {
        // The file is created even when the text is empty, which the "Empty" case relies on.
        std::ofstream(folder_.file(name)) << text;
    }

private:
    testsupport::TempDir folder_;
    std::string previous_;
};

const char* kTableWithTwoAddresses = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>URL</key><dict>
  <key>logSendURL</key><array><string>http://first.invalid/log</string><string>http://second.invalid/log</string></array>
  <key>short</key><array><string>http://only.invalid/</string></array>
</dict>
<key>upLoadImgSize</key><string>300</string>
</dict></plist>)";

TEST(LoadParameter, TwoCallsReturnDistinctEqualTables) {
    auto first = loadParameterPlist::loadParameter();
    auto second = loadParameterPlist::loadParameter();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    // The contents are equal but the objects are separate, because each call builds its own table.
    EXPECT_NE(&*first, &*second);
}

TEST(LoadParameter, ShippedTableHasEveryKeyTheAppReads) {
    const auto table = loadParameterPlist::loadParameter();
    ASSERT_TRUE(table.has_value());
    for (const char* key : {"URL", "httpVersion", "welcomePicName", "upLoadImgSize", "adjustKeyDic", "womanAndMan",
                            "browSizeNameAndSize", "browColorNameAndColor", "browToWords"}) {
        EXPECT_TRUE(table->contains(key)) << key;
    }
    for (const char* name : {"APP_URL", "applyNewUser", "loginSystem", "logSendURL", "httpUpdateURL", "AppEvalute_URL",
                             "web_URL", "contractMail", "upLoadImageURL", "makeUpURLnew", "downloadImageURL",
                             "makeUpBrowCourse"}) {
        EXPECT_TRUE(addressNamed(*table, name).has_value()) << name;
    }
}

TEST(LoadParameter, ShippedTemplatesHaveFourCharacterWomenAndFiveCharacterMenIds) {
    const auto table = loadParameterPlist::loadParameter();
    ASSERT_TRUE(table.has_value());
    const platform::Value& genders = table->get("womanAndMan");
    const std::size_t idLength[] = {4, 5};
    for (std::size_t gender = 0; gender < 2; ++gender) {
        const platform::Map* templates = genders[gender].map();
        ASSERT_NE(templates, nullptr);
        // Index 0 holds the women's templates, at least six of them, and index 1 the men's, at
        // least four; the id length is counted in bytes.
        EXPECT_GE(templates->size(), gender == 0 ? 6u : 4u);
        for (const auto& [id, info] : *templates) {
            EXPECT_EQ(id.size(), idLength[gender]) << id;
            for (const char* key : {"browName", "browPicKey", "browSelectedKey", "browCoursePic"}) {
                EXPECT_NE(info[key].text(), nullptr) << id << " " << key;
            }
        }
    }
}

TEST(LoadParameter, OnlyElementOneOfAnAddressListIsUsed) {
    BundleFolder bundle;
    bundle.write("Parameter.plist", kTableWithTwoAddresses);
    const auto table = loadParameterPlist::loadParameter();
    ASSERT_TRUE(table.has_value());
    // addressNamed takes element 1 of the array. "logSendURL" has two entries, so it yields the
    // second; "short" has only one, and an absent key also gives nullopt.
    EXPECT_EQ(addressNamed(*table, "logSendURL"), "http://second.invalid/log");
    EXPECT_EQ(addressNamed(*table, "short"), std::nullopt);
    EXPECT_EQ(addressNamed(*table, "missing"), std::nullopt);
}

TEST(LoadParameter, UploadSizeLimitReadsTheSameFromTextAndNumber) {
    BundleFolder bundle;
    bundle.write("Parameter.plist", kTableWithTwoAddresses);
    const auto fromText = loadParameterPlist::loadParameter();
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(uploadImageSizeLimit(*fromText), 300);
    // Both the text "300" and the number 300 give 300, and a table without the key gives 0.
    EXPECT_EQ(uploadImageSizeLimit(ParameterTable{{"upLoadImgSize", 300}}), 300);
    EXPECT_EQ(uploadImageSizeLimit(ParameterTable{}), 0);
}

struct BrokenResource {
    const char* name;
    const char* contents;  // nullptr: no file at all
};

class LoadParameterFromBrokenResource : public testing::TestWithParam<BrokenResource> {};

TEST_P(LoadParameterFromBrokenResource, ReturnsNothing) {
    BundleFolder bundle;
    // A null contents means there is no Parameter.plist at all in the swapped-in folder, which is
    // the "Missing" case.
    if (GetParam().contents != nullptr) {
        bundle.write("Parameter.plist", GetParam().contents);
    }
    EXPECT_FALSE(loadParameterPlist::loadParameter().has_value());
}

// Each case's name field becomes its test name suffix, so it must be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(
    Resources, LoadParameterFromBrokenResource,
    testing::Values(BrokenResource{"Missing", nullptr}, BrokenResource{"Garbage", "not a property list \x01\x02"},
                    BrokenResource{"Empty", ""},
                    BrokenResource{"RootIsAList",
                                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string>"
                                   "</array></plist>"}),
    [](const testing::TestParamInfo<BrokenResource>& info) { return info.param.name; });

struct ColorKeyCase {
    const char* color;
    const char* density;
    const char* key;
};

class BrowColorKey : public testing::TestWithParam<ColorKeyCase> {};

TEST_P(BrowColorKey, PicksTheFamilyByColourAndTheBandByDensity) {
    EXPECT_EQ(browColorKey(GetParam().color, GetParam().density), GetParam().key);
}

// Among these cases only "brown1" picks the brown family, while "brown" and "red" fall to black.
// Densities up to 0.50 (also written "0.5") fall in the 0-50 band and 0.51 or more in 51-100; an
// empty density gives 0-50.
INSTANTIATE_TEST_SUITE_P(Cases, BrowColorKey,
                         testing::Values(ColorKeyCase{"brown1", "0.50", "brown0-50"},
                                         ColorKeyCase{"brown1", "0.51", "brown51-100"},
                                         ColorKeyCase{"black", "0.51", "black51-100"},
                                         ColorKeyCase{"black", "0.5", "black0-50"},
                                         ColorKeyCase{"brown", "1.00", "black51-100"},
                                         ColorKeyCase{"red", "0.00", "black0-50"},
                                         ColorKeyCase{"brown1", "", "brown0-50"}));

}  // namespace
}  // namespace velorin
