/*
 * Tests readUploadAnswer, which turns an upload's HTTP status and body into a verdict. Any status
 * other than 200 is Failed whatever the body. A JSON object whose header is the text success is
 * Accepted, and everything else is Refused. Only an accepted answer fills pictureId, externalLink
 * and recommendedTemplateIds, while fields keeps the parsed keys either way. The two helpers
 * behind it are tested alone: one cuts the picture id out of the new file address, the other cuts
 * the recommendation into ids whose length depends on the flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "makeover/UploadAnswer.h"

namespace velorin {
namespace {

// Sixty-four characters, placed so that kNewFileURL ends with the id followed by the four
// characters .jpg.
const std::string kPictureId(64, 'a');
const std::string kNewFileURL = "/upload/2024/" + kPictureId + ".jpg";

// The recommendation is pasted into the JSON without escaping, so callers pass only text that
// needs none.
std::string acceptedBody(const std::string& recommend) {
    return R"({"header":"success","sessionID":"s-1","newFileURL":")" + kNewFileURL +
           R"(","externalLink":"http://shop.example/brow","recommend":")" + recommend + R"("})";
}

struct StatusCase {
    const char* name;
    int status;
    std::string body;
    AnswerVerdict verdict;
};

class UploadAnswerStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(UploadAnswerStatus, CountsOnlyStatus200WithASuccessHeader) {
    // The third argument is 0 throughout, so only the status and body decide the verdict here.
    EXPECT_EQ(readUploadAnswer(GetParam().status, GetParam().body, 0).verdict, GetParam().verdict);
}

// The header comparison is case-sensitive and needs text, so Success and true are refused, as are
// a list, HTML and an empty body; a 500 with a success body is Failed, so the status is judged
// before the body.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadAnswerStatus,
    testing::Values(StatusCase{"Success", 200, acceptedBody("B004"), AnswerVerdict::Accepted},
                    StatusCase{"OtherHeader", 200, R"({"header":"fail","reason":"no face"})", AnswerVerdict::Refused},
                    StatusCase{"HeaderOfAnotherCase", 200, R"({"header":"Success"})", AnswerVerdict::Refused},
                    StatusCase{"HeaderNotText", 200, R"({"header":true})", AnswerVerdict::Refused},
                    StatusCase{"NoHeader", 200, R"({"reason":"busy"})", AnswerVerdict::Refused},
                    StatusCase{"NotJson", 200, "<html>busy</html>", AnswerVerdict::Refused},
                    StatusCase{"EmptyBody", 200, "", AnswerVerdict::Refused},
                    StatusCase{"JsonList", 200, R"([{"header":"success"}])", AnswerVerdict::Refused},
                    StatusCase{"ServerErrorWithSuccessBody", 500, acceptedBody("B004"), AnswerVerdict::Failed},
                    StatusCase{"NotFound", 404, "", AnswerVerdict::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UploadAnswer, AcceptedAnswerGivesPictureIdLinkAndRecommendedTemplates) {
    // Flag 0 cuts B004P003 into two four-character ids.
    const UploadAnswer answer = readUploadAnswer(200, acceptedBody("B004P003"), 0);

    ASSERT_EQ(answer.verdict, AnswerVerdict::Accepted);
    EXPECT_EQ(answer.pictureId, kPictureId);
    EXPECT_EQ(answer.externalLink, "http://shop.example/brow");
    EXPECT_EQ(answer.recommendedTemplateIds, (std::vector<std::string>{"B004", "P003"}));
    // fields keeps keys that have no member of their own, such as sessionID.
    EXPECT_EQ(answer.fields.get("sessionID"), platform::Value("s-1"));
}

TEST(UploadAnswer, RefusalKeepsItsReasonAndReadsNothingElse) {
    // Though this refusal carries recommend and externalLink, neither is read.
    const UploadAnswer answer =
        readUploadAnswer(200, R"({"header":"fail","reason":"no face","recommend":"B004","externalLink":"x"})", 0);

    EXPECT_EQ(answer.verdict, AnswerVerdict::Refused);
    EXPECT_EQ(answer.fields.get("reason"), platform::Value("no face"));
    EXPECT_TRUE(answer.recommendedTemplateIds.empty());
    EXPECT_FALSE(answer.externalLink.has_value());
}

TEST(UploadAnswer, AcceptedAnswerWithoutOptionalFieldsLeavesThemEmpty) {
    // recommend is a number here, not text, so it gives no ids; with no newFileURL there is no
    // picture id either.
    const UploadAnswer answer = readUploadAnswer(200, R"({"header":"success","recommend":42})", 1);

    ASSERT_EQ(answer.verdict, AnswerVerdict::Accepted);
    EXPECT_FALSE(answer.pictureId.has_value());
    EXPECT_FALSE(answer.externalLink.has_value());
    EXPECT_TRUE(answer.recommendedTemplateIds.empty());
}

struct PictureIdCase {
    const char* name;
    std::string newFileURL;
    std::optional<std::string> pictureId;
};

class PictureId : public testing::TestWithParam<PictureIdCase> {};

TEST_P(PictureId, IsThe64CharactersEndingFourBeforeTheEnd) {
    EXPECT_EQ(pictureIdFromNewFileURL(GetParam().newFileURL), GetParam().pictureId);
}

// An id needs at least 68 characters, 64 plus the last four, which are skipped without any check
// for a dot; the 69-character case loses its leading x and the final wxyz.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PictureId,
    testing::Values(PictureIdCase{"Exactly68", std::string(64, 'b') + ".png", std::string(64, 'b')},
                    PictureIdCase{"LongerPath", kNewFileURL, kPictureId},
                    PictureIdCase{"DigitsCountedFromTheEnd", "x" + std::string(60, '0') + "1234" + "wxyz",
                                  std::string(60, '0') + "1234"},
                    PictureIdCase{"Only67", std::string(63, 'c') + ".png", std::nullopt},
                    PictureIdCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct RecommendCase {
    const char* name;
    std::string recommend;
    std::int64_t womanManFlag;
    std::vector<std::string> ids;
};

class RecommendCut : public testing::TestWithParam<RecommendCase> {};

// Flag 0 gives four-character ids and any other value five; a remainder shorter than one id is
// dropped, so B004P0 keeps only B004 and NJ0 gives none.
TEST_P(RecommendCut, CutsFourCharacterIdsForWomenAndFiveForMen) {
    EXPECT_EQ(templateIdsFromRecommend(GetParam().recommend, GetParam().womanManFlag), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Recommendations, RecommendCut,
    testing::Values(RecommendCase{"TwoWomensIds", "B004P003", 0, {"B004", "P003"}},
                    RecommendCase{"OneMansId", "NJ001", 1, {"NJ001"}},
                    RecommendCase{"ThreeMensIds", "NJ001NJ002NJ003", 1, {"NJ001", "NJ002", "NJ003"}},
                    RecommendCase{"AnyNonZeroFlagIsAMan", "NJ001", 2, {"NJ001"}},
                    RecommendCase{"EmptyForAWoman", "", 0, {}},
                    RecommendCase{"EmptyForAMan", "", 1, {}},
                    RecommendCase{"TrailingPartialIdDropped", "B004P0", 0, {"B004"}},
                    RecommendCase{"ShorterThanOneId", "NJ0", 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin
