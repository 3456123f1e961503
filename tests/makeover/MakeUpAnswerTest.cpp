/*
 * Checks how readMakeUpAnswer turns a status and body into a verdict and fields. A 200 answer
 * whose header is "success" is accepted and keeps every key of its JSON, null ones included. Other
 * bodies under 200 are refused, and a non-200 status fails even with a success body.
 */
#include <gtest/gtest.h>

#include "makeover/MakeUpAnswer.h"
#include "platform/values/Json.h"

namespace velorin {
namespace {

// Nine keys, mixing text, a number and a null, so the test shows that none is dropped or
// converted.
const char* kAnswer = R"({"header":"success","resultURL":"/result/1.jpg","scoreAfter":0.85,)"
                      R"("boutlineURL":"img/line/1.png","faceType":"oval","faceFeature":null,"difference":"none",)"
                      R"("browHeight":"3","browThickness":"2"})";

TEST(MakeUpAnswer, AcceptedAnswerIsKeptWhole) {
    const MakeUpAnswer answer = readMakeUpAnswer(200, kAnswer);

    ASSERT_EQ(answer.verdict, AnswerVerdict::Accepted);
    const auto expected = platform::parseJson(kAnswer);
    ASSERT_TRUE(expected.has_value() && expected->map() != nullptr);
    // Comparing against a parse of the same text shows the fields are the whole parsed map, not a
    // chosen subset.
    EXPECT_EQ(answer.fields, *expected->map());
    EXPECT_EQ(answer.fields.size(), 9u);
    // A null value is kept as a present key, distinct from a missing one.
    EXPECT_TRUE(answer.fields.get("faceFeature").isNull());
    EXPECT_TRUE(answer.fields.contains("faceFeature"));
}

struct VerdictCase {
    const char* name;
    int status;
    const char* body;
    AnswerVerdict verdict;
};

class MakeUpAnswerVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(MakeUpAnswerVerdict, TestsTheStatusFirstThenTheHeader) {
    EXPECT_EQ(readMakeUpAnswer(GetParam().status, GetParam().body).verdict, GetParam().verdict);
}

// BadGateway carries the success body, so its Failed verdict shows the status is judged before the
// header.
INSTANTIATE_TEST_SUITE_P(Answers, MakeUpAnswerVerdict,
                         testing::Values(VerdictCase{"Success", 200, kAnswer, AnswerVerdict::Accepted},
                                         VerdictCase{"Refused", 200, R"({"header":"error"})", AnswerVerdict::Refused},
                                         VerdictCase{"NotJson", 200, "Internal error", AnswerVerdict::Refused},
                                         VerdictCase{"BadGateway", 502, kAnswer, AnswerVerdict::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin
