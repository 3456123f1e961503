/*
 * Exercises /makeover/upload end to end on the shared test server. An accepted face photo must
 * answer success with a file URL naming the SHA-256 of the uploaded bytes, a session cookie equal
 * to sessionID, a product link the server serves, and a recommend string of distinct fixed-length
 * template ids for the chosen gender. Unusable photos still get status 200, but with a non-success
 * header, a reason and no session. Malformed forms, non-multipart bodies and broken multipart get
 * 400, and an over-limit body gets 413.
 */
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <opencv2/imgproc.hpp>

#include <regex>
#include <set>

namespace {

using namespace servertest;

// Woman ids are four characters and man ids five, and the Recommendation cases use these lengths
// to split the joined string.
const std::set<std::string> womanTemplates{"B004", "P003", "B001", "A002", "S005", "Y006"};
const std::set<std::string> manTemplates{"NJ001", "NJ002", "NJ003", "NJ004"};

// Writes two lowercase hex digits per digest byte, so SHA-256's 32 bytes become the 64 characters
// the file-name check slices out.
std::string sha256Of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// A picture with shapes and texture but no face in it.
std::string landscapeJpeg() {
    cv::Mat picture(480, 640, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        // A vertical colour gradient varies the picture without drawing any face-like shape.
        picture.row(y).setTo(cv::Scalar(200 - y / 4, 150, 80 + y / 3));
    }
    cv::circle(picture, {500, 100}, 60, cv::Scalar(40, 220, 250), -1);
    cv::rectangle(picture, cv::Rect(0, 360, 640, 120), cv::Scalar(40, 120, 40), -1);
    cv::Mat noise(picture.size(), CV_8UC3);
    // Adds noise of up to 20 per channel for texture; cv::Mat addition saturates, so bright pixels
    // cap at 255 rather than wrapping.
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(20));
    return jpegOf(picture + noise);
}

// A JPEG whose frame header declares a huge picture, with no picture data after it.
std::string hugeJpegHeader() {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x27, 0x10, 0x27, 0x10, 0x03,
                                   0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    return std::string(std::begin(bytes), std::end(bytes));
}

TEST(PhotoUpload, AcceptsAFaceAndNamesThePictureByTheHashOfItsBytes) {
    auto client = ServerUnderTest::shared().client();
    const std::string photo = fixtureBytes("astronaut.jpg");
    const auto result = upload(client, "woman", photo);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const auto answer = jsonOf(result);
    ASSERT_EQ(answer.value("header", ""), "success") << result->body;
    EXPECT_EQ(answer.value("reason", "?"), "");

    const std::string newFileUrl = answer.value("newFileURL", "");
    // The URL must end in the 64 hash digits followed by 4 more characters, which is 68 in all.
    ASSERT_GE(newFileUrl.size(), 68u);
    EXPECT_EQ(newFileUrl.substr(newFileUrl.size() - 68, 64), sha256Of(photo));
    const auto stored = fetch(ServerUnderTest::shared().url(newFileUrl));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    // The stored file must be the uploaded bytes unchanged, not a re-encoding.
    EXPECT_EQ(stored->body, photo);
}

TEST(PhotoUpload, AcceptsTheFormAsTheAppWritesIt) {
    // The app declares the charset ahead of the boundary and names the file by user id and model.
    const std::string boundary = "----FormBoundary0123456789ABCDEF";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"sex\"\r\n\r\nman\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"(iPhone7,2)\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n" + fixtureBytes("astronaut.jpg") + "\r\n--" + boundary + "--\r\n";
    auto client = ServerUnderTest::shared().client();
    // The charset parameter comes before the boundary, so the server must find the boundary
    // wherever it sits in the header.
    const auto result =
        client.Post("/makeover/upload", body, "multipart/form-data; charset=utf-8; boundary=" + boundary);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(jsonOf(result).value("header", ""), "success") << result->body;
    // Man ids are five characters long, so the joined string's length must be a multiple of 5.
    EXPECT_EQ(jsonOf(result).value("recommend", "").size() % 5, 0u);
}

TEST(PhotoUpload, OpensASessionWhoseCookieTheAnswerSets) {
    auto client = ServerUnderTest::shared().client();
    const auto result = upload(client, "woman", fixtureBytes("astronaut.jpg"));
    ASSERT_TRUE(result);
    const std::string cookie = sessionCookie(result);
    const std::string sessionId = jsonOf(result).value("sessionID", "");
    ASSERT_FALSE(sessionId.empty());
    // The cookie's value is everything after its first '='.
    EXPECT_EQ(cookie.substr(cookie.find('=') + 1), sessionId);

    const auto second = upload(client, "woman", fixtureBytes("astronaut.jpg"));
    // The same photo from the same client must still open a new session with a new cookie.
    EXPECT_NE(sessionCookie(second), cookie);
}

TEST(PhotoUpload, LinksAProductPageThatTheServerServes) {
    auto client = ServerUnderTest::shared().client();
    const auto answer = jsonOf(upload(client, "woman", fixtureBytes("astronaut.jpg")));
    // The link is fetched as given; an empty or relative value makes the ASSERT on page fail.
    const auto page = fetch(answer.value("externalLink", ""));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
}

struct GenderCase {
    const char* sex;
    std::size_t idLength;
    const std::set<std::string>* templates;
};

void PrintTo(const GenderCase& c, std::ostream* os) { *os << c.sex; }

class Recommendation : public testing::TestWithParam<GenderCase> {};

TEST_P(Recommendation, RunsTogetherDistinctTemplatesOfTheGender) {
    auto client = ServerUnderTest::shared().client();
    const auto answer = jsonOf(upload(client, GetParam().sex, fixtureBytes("astronaut.jpg")));
    ASSERT_EQ(answer.value("header", ""), "success");
    const std::string recommend = answer.value("recommend", "");
    ASSERT_FALSE(recommend.empty());
    ASSERT_EQ(recommend.size() % GetParam().idLength, 0u) << recommend;
    std::set<std::string> seen;
    // Steps by the id length: a woman's "A002S005B001" splits into A002, S005 and B001.
    for (std::size_t at = 0; at < recommend.size(); at += GetParam().idLength) {
        const std::string id = recommend.substr(at, GetParam().idLength);
        EXPECT_TRUE(GetParam().templates->count(id)) << id;
        // insert's second member is false for a repeated id, which marks a duplicate.
        EXPECT_TRUE(seen.insert(id).second) << id << " twice";
    }
}

TEST_P(Recommendation, IsTheSameForTheSamePhoto) {
    auto client = ServerUnderTest::shared().client();
    const std::string photo = fixtureBytes("astronaut.jpg");
    const auto first = jsonOf(upload(client, GetParam().sex, photo));
    const auto second = jsonOf(upload(client, GetParam().sex, photo));
    // The defaults differ, so a field missing from both answers still fails instead of comparing
    // equal.
    EXPECT_EQ(first.value("recommend", "1"), second.value("recommend", "2"));
}

INSTANTIATE_TEST_SUITE_P(Genders, Recommendation,
                         testing::Values(GenderCase{"woman", 4, &womanTemplates}, GenderCase{"man", 5, &manTemplates}));

struct RefusedPhoto {
    const char* name;
    std::string (*photo)();
};

void PrintTo(const RefusedPhoto& c, std::ostream* os) { *os << c.name; }

class RefusedUpload : public testing::TestWithParam<RefusedPhoto> {};

TEST_P(RefusedUpload, AnswersWithAReasonAndNoSession) {
    auto client = ServerUnderTest::shared().client();
    const auto result = upload(client, "woman", GetParam().photo());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const auto answer = jsonOf(result);
    // Defaulting to "success" makes a missing header fail as well.
    EXPECT_NE(answer.value("header", "success"), "success");
    EXPECT_FALSE(answer.value("reason", "").empty());
    // The "?" default means newFileURL must be present and empty, not just absent.
    EXPECT_EQ(answer.value("newFileURL", "?"), "");
    EXPECT_EQ(sessionCookie(result), "");
}

INSTANTIATE_TEST_SUITE_P(
    Photos, RefusedUpload,
    testing::Values(RefusedPhoto{"NoFace", &landscapeJpeg},
                    RefusedPhoto{"Garbage", [] { return std::string(5000, '\x5a'); }},
                    RefusedPhoto{"Png", [] { return fixtureBytes("astronaut.png"); }},
                    RefusedPhoto{"JpegCutShort", [] { return fixtureBytes("astronaut.jpg").substr(0, 600); }},
                    // Her face decodes, and the rest of the photo would be grey.
                    RefusedPhoto{"JpegCutShortBelowTheFace",
                                 [] {
                                     const std::string jpeg = fixtureBytes("astronaut.jpg");
                                     // Keeps the first 80% of the bytes: 10000 bytes become 8000.
                                     return jpeg.substr(0, jpeg.size() * 8 / 10);
                                 }},
                    RefusedPhoto{"OverThePixelLimit", &hugeJpegHeader},
                    // 60000 x 60000: the product passes a 32-bit int.
                    RefusedPhoto{"SidesWhoseProductPassesAnInt",
                                 [] {
                                     std::string header = hugeJpegHeader();
                                     header[7] = header[9] = '\xEA';
                                     header[8] = header[10] = '\x60';
                                     return header;
                                 }},
                    RefusedPhoto{"OverTheByteLimit",
                                 [] { return fixtureBytes("astronaut.jpg") + std::string(9u << 20, '\0'); }},
                    RefusedPhoto{"Empty", [] { return std::string(); }}),
    [](const testing::TestParamInfo<RefusedPhoto>& info) { return std::string(info.param.name); });

struct MalformedForm {
    const char* name;
    httplib::MultipartFormDataItems items;
};

void PrintTo(const MalformedForm& c, std::ostream* os) { *os << c.name; }

class MalformedUpload : public testing::TestWithParam<MalformedForm> {};

// Stands for the astronaut's JPEG bytes in the table, which is built before any test runs.
const std::string astronautJpeg = "<astronaut.jpg>";

TEST_P(MalformedUpload, IsABadRequest) {
    auto client = ServerUnderTest::shared().client();
    // Works on a copy, since the parameter is shared and read-only.
    httplib::MultipartFormDataItems items = GetParam().items;
    for (auto& item : items) {
        if (item.content == astronautJpeg) {
            item.content = fixtureBytes("astronaut.jpg");
        }
    }
    // Posting the item list lets httplib write the multipart body and choose the boundary.
    const auto result = client.Post("/makeover/upload", items);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(jsonOf(result).value("header", ""), "fail");
    EXPECT_EQ(sessionCookie(result), "");
}

// Each case breaks one rule: a missing, unknown or repeated field, a photo without a file name or
// JPEG type, sex sent as a file, the parts out of order, or an extra part.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedUpload,
    testing::Values(
        MalformedForm{"MissingSex", {{"upfile", astronautJpeg, "a(b)", "image/jpeg"}}},
        MalformedForm{"MissingPhoto", {{"sex", "woman", "", ""}}},
        MalformedForm{"UnknownSex", {{"sex", "child", "", ""}, {"upfile", astronautJpeg, "a(b)", "image/jpeg"}}},
        MalformedForm{"SexAsAFile",
                      {{"sex", "woman", "sex.txt", "text/plain"}, {"upfile", astronautJpeg, "a(b)", "image/jpeg"}}},
        MalformedForm{"PhotoNotOfTypeJpeg",
                      {{"sex", "woman", "", ""}, {"upfile", astronautJpeg, "a(b)", "text/plain"}}},
        MalformedForm{"PhotoAsText", {{"sex", "woman", "", ""}, {"upfile", astronautJpeg, "", ""}}},
        MalformedForm{
            "SexTwice",
            {{"sex", "woman", "", ""}, {"sex", "man", "", ""}, {"upfile", astronautJpeg, "a(b)", "image/jpeg"}}},
        MalformedForm{"PhotoWithoutAFileName",
                      {{"sex", "woman", "", ""}, {"upfile", astronautJpeg, "", "image/jpeg"}}},
        MalformedForm{"PhotoBeforeSex",
                      {{"upfile", astronautJpeg, "a(b)", "image/jpeg"}, {"sex", "woman", "", ""}}},
        MalformedForm{
            "ExtraPart",
            {{"sex", "woman", "", ""}, {"upfile", astronautJpeg, "a(b)", "image/jpeg"}, {"id", "1", "", ""}}}),
    [](const testing::TestParamInfo<MalformedForm>& info) { return std::string(info.param.name); });

TEST(PhotoUpload, ThatIsNoMultipartFormIsABadRequest) {
    auto client = ServerUnderTest::shared().client();
    // httplib::Params posts a URL-encoded form, not multipart.
    const auto result = client.Post("/makeover/upload", httplib::Params{{"sex", "woman"}, {"upfile", "x"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
}

TEST(PhotoUpload, OverTheBodyLimitIsRefusedUnread) {
    auto client = ServerUnderTest::shared().client();
    // 17 MiB of 0xff bytes, which must be refused for size with 413 before any content check.
    const auto result = upload(client, "woman", std::string(17u << 20, '\xff'));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
}

TEST(PhotoUpload, GarbageOnTheWireLeavesTheServerServing) {
    auto raw = ServerUnderTest::shared().client();
    httplib::Request request;
    request.method = "POST";
    request.path = "/makeover/upload";
    request.set_header("Content-Type", "multipart/form-data; boundary=XYZ");
    // The body stops partway through a part, with no closing boundary.
    request.body = "--XYZ\r\nContent-Disposition: form-data; name=\"sex\"\r\n\r\nwoman\r\n--XYZ\r\nbroken";
    const auto broken = raw.send(request);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 400);

    // The second upload goes through a new client, and its success shows the server still serves
    // after the broken request.
    auto client = ServerUnderTest::shared().client();
    EXPECT_EQ(jsonOf(upload(client, "woman", fixtureBytes("astronaut.jpg"))).value("header", ""), "success");
}

}  // namespace
