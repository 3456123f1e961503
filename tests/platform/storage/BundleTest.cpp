/*
 * Checks how the main Bundle finds resources and reads Info.plist. For each test, BundleTest
 * points the shared main bundle at an empty folder in a temporary directory, addFile writes files
 * into it, and TearDown puts the old path back. Tests cover lookup by name and type, search order,
 * names that reach outside, image candidates, and the information map.
 */
#include "platform/storage/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "support/TempDir.h"

namespace {

class BundleTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the redirect, because main() is shared by every test and TearDown must put
        // this path back.
        savedPath_ = platform::Bundle::main().resourcePath();
        root_ = dir_.file("bundle");
        ASSERT_TRUE(platform::createDirectories(root_));
        platform::Bundle::main().setResourcePath(root_);
    }
    void TearDown() override { platform::Bundle::main().setResourcePath(savedPath_); }

    // Creates the file (and its folders) inside the bundle and answers its full path.
    std::string addFile(const std::string& relativePath, std::string_view content = "x") {
        const std::string path = platform::joinPath(root_, relativePath);
        // The parent folders come first, since an atomic write into a missing folder fails.
        EXPECT_TRUE(platform::createDirectories(std::filesystem::path(path).parent_path().string()));
        EXPECT_TRUE(platform::writeFileAtomically(path, content));
        return path;
    }

    const platform::Bundle& bundle() const { return platform::Bundle::main(); }

    testsupport::TempDir dir_;
    std::string root_;

private:
    std::string savedPath_;
};

}  // namespace

TEST(MainBundle, DefaultsToTheSourceTreeResources) {
    EXPECT_EQ(platform::Bundle::main().resourcePath(), VELORIN_SOURCE_RESOURCES);
}

TEST_F(BundleTest, FindsAResourceByNameAndTypeOrByFullName) {
    const std::string path = addFile("Parameter.plist");

    EXPECT_EQ(bundle().pathForResource("Parameter", "plist"), path);
    EXPECT_EQ(bundle().pathForResource("Parameter.plist", ""), path);
    EXPECT_EQ(bundle().pathForResource("Parameter", "json"), std::nullopt);
    // An empty type means the name is the whole file name, so "Parameter" alone does not match
    // Parameter.plist.
    EXPECT_EQ(bundle().pathForResource("Parameter", ""), std::nullopt);
}

TEST_F(BundleTest, FindsAResourceInASubFolder) {
    const std::string path = addFile("layouts/screens/Home.json");

    EXPECT_EQ(bundle().pathForResource("Home", "json"), path);
    // A bare name is found in any subfolder, and a relative path with folders also matches.
    EXPECT_EQ(bundle().pathForResource("layouts/screens/Home", "json"), path);
}

// Sorted depth-first search enters a and its deeper folder before b, so a/deeper/item.txt wins.
// Once a file sits at the root, it wins over all.
TEST_F(BundleTest, PrefersTheRootThenTheFirstSubFolderInDepthFirstSortedOrder) {
    addFile("b/item.txt");
    const std::string deepInA = addFile("a/deeper/item.txt");
    addFile("c/item.txt");
    EXPECT_EQ(bundle().pathForResource("item", "txt"), deepInA);

    const std::string atRoot = addFile("item.txt");
    EXPECT_EQ(bundle().pathForResource("item", "txt"), atRoot);
}

TEST_F(BundleTest, DoesNotSearchSymlinkedFolders) {
    ASSERT_TRUE(platform::createDirectories(dir_.file("elsewhere")));
    ASSERT_TRUE(platform::writeFileAtomically(dir_.file("elsewhere/outside.txt"), std::string_view("x")));
    std::error_code error;
    // The link inside the root leads to a folder outside it, and the search must not follow it.
    std::filesystem::create_directory_symlink(dir_.file("elsewhere"), root_ + "/linked", error);
    ASSERT_FALSE(error) << error.message();

    EXPECT_EQ(bundle().pathForResource("outside", "txt"), std::nullopt);
}

class BundleConfinement : public BundleTest, public testing::WithParamInterface<const char*> {};

// secret.txt lies both beside the root and under inside/. Names that climb out must find neither,
// nor be read as the inner one, and absolute and empty names are refused too.
TEST_P(BundleConfinement, NameCannotReachOutsideTheRoot) {
    ASSERT_TRUE(platform::writeFileAtomically(dir_.file("secret.txt"), std::string_view("x")));
    addFile("inside/secret.txt");

    EXPECT_EQ(bundle().pathForResource(GetParam(), ""), std::nullopt);
    EXPECT_EQ(bundle().pathForImageNamed(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Names, BundleConfinement,
                         testing::Values("../secret.txt", "inside/../../secret.txt", "..", "",
                                         "/etc/passwd"));

TEST_F(BundleTest, ANameWithParentStepsIsRefusedEvenWhenItWouldStayInside) {
    addFile("inside/file.txt");

    EXPECT_EQ(bundle().pathForResource("inside/../inside/file", "txt"), std::nullopt);
}

struct ImageCase {
    std::vector<const char*> files;
    const char* name;
    std::optional<const char*> found;
};

class BundleImages : public BundleTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(BundleImages, PreferDoubleScalePngThenPngThenJpegThenTheNameItself) {
    for (const char* file : GetParam().files) {
        addFile(file);
    }

    const auto path = bundle().pathForImageNamed(GetParam().name);

    if (GetParam().found) {
        EXPECT_EQ(path, platform::joinPath(root_, *GetParam().found));
    } else {
        EXPECT_EQ(path, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BundleImages,
    testing::Values(ImageCase{{"brow.png", "brow@2x.png", "brow@2x.jpg"}, "brow", "brow@2x.png"},
                    ImageCase{{"brow.png", "brow@2x.jpg", "brow.jpg"}, "brow", "brow.png"},
                    ImageCase{{"brow.jpg", "brow@2x.jpg"}, "brow", "brow@2x.jpg"},
                    ImageCase{{"brow.jpg"}, "brow", "brow.jpg"},
                    ImageCase{{"icons/brow@2x.png", "brow.png"}, "brow", "icons/brow@2x.png"},
                    ImageCase{{"brow.gif"}, "brow.gif", "brow.gif"},
                    ImageCase{{"brow.gif"}, "brow", std::nullopt},
                    ImageCase{{"brow"}, "brow", std::nullopt},
                    ImageCase{{}, "brow", std::nullopt}));

TEST_F(BundleTest, ReadsTheInformationMapAndItsTexts) {
    const platform::Map info{{"CFBundleIdentifier", "app.example.Test"}, {"CFBundleVersion", 7}};
    ASSERT_TRUE(platform::writePropertyListFile(platform::joinPath(root_, "Info.plist"), info));

    EXPECT_EQ(bundle().infoDictionary(), info);
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("CFBundleIdentifier"), "app.example.Test");
    // Only text values are answered; the number under CFBundleVersion gives the same empty text as
    // a missing key.
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("CFBundleVersion"), "");
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("Missing"), "");
}

class BundleBadInfo : public BundleTest, public testing::WithParamInterface<const char*> {};

TEST_P(BundleBadInfo, InformationMapIsEmpty) {
    if (*GetParam() != '\0') {
        addFile("Info.plist", GetParam());
    }

    EXPECT_TRUE(bundle().infoDictionary().empty());
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("CFBundleIdentifier"), "");
}

// An empty value writes no file; the last value is a property list whose root is an array, not a
// map.
INSTANTIATE_TEST_SUITE_P(
    Contents, BundleBadInfo,
    testing::Values("",  // no Info.plist at all
                    "not a property list",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>"));
