/*
 * Checks the pure helpers behind form encoding: percent escaping, content-type guessing from a
 * file name, and multipart boundary generation. The first two are table-driven, and each case is
 * named for what it covers. The boundary test only asks that two calls in a row differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/FormEncoding.h"

namespace {

struct EncodingCase {
    const char* name;
    const char* text;
    const char* encoded;
};

class PercentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncoding, KeepsOnlyUnreservedCharacters) {
    // Letters, digits and "-._~" pass through; every other byte, including '%', becomes %XX with
    // upper-case hex.
    EXPECT_EQ(platform::percentEncode(GetParam().text), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Texts, PercentEncoding,
                         testing::Values(EncodingCase{"Unreserved", "AZaz09-._~", "AZaz09-._~"},
                                         EncodingCase{"Space", "a b", "a%20b"},
                                         EncodingCase{"Delimiters", "+&=?/#%", "%2B%26%3D%3F%2F%23%25"},
                                         EncodingCase{"Utf8AndLineBreak", "\xC3\xA9\n", "%C3%A9%0A"},
                                         EncodingCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
    const char* name;
    const char* fileName;
    const char* contentType;
};

class ContentTypeGuess : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeGuess, FollowsTheExtensionWhateverItsCase) {
    // The extension is matched case-insensitively, so .JPEG maps like .jpg.
    EXPECT_EQ(platform::contentTypeForFileName(GetParam().fileName), GetParam().contentType);
}

INSTANTIATE_TEST_SUITE_P(FileNames, ContentTypeGuess,
                         testing::Values(TypeCase{"Jpg", "face.jpg", "image/jpeg"},
                                         TypeCase{"UpperCaseJpeg", "face.JPEG", "image/jpeg"},
                                         TypeCase{"Png", "brow.png", "image/png"},
                                         TypeCase{"Txt", "notes.txt", "text/plain"},
                                         TypeCase{"Log", "crash.log", "text/plain"},
                                         TypeCase{"Unknown", "archive.tar.gz", "application/octet-stream"},
                                         TypeCase{"NoExtension", "README", "application/octet-stream"},
                                         TypeCase{"LastExtensionCounts", "photo.jpg.exe", "application/octet-stream"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartBoundary, IsFreshEachTime) {
    EXPECT_NE(platform::makeMultipartBoundary(), platform::makeMultipartBoundary());
}

}  // namespace
