/*
 * Runs try-ons end to end against the shared server: a session is made by uploading the astronaut
 * photo, makeover forms are posted with its cookie, and the result and brow-line pictures named in
 * the JSON answer are fetched and compared with the decoded photo inside fixed rectangles. One
 * woman's session is made once and shared by most tests, so its stored results accumulate; tests
 * that count stored files or log lines measure before and after their own requests. Pixel checks
 * count grey-level changes over thresholds or compare mean differences, and the refusal tests
 * expect status 400 or 401 with header "fail".
 */
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <regex>
#include <thread>
#include <vector>

namespace {

using namespace servertest;

// Where the astronaut's brows are, with room for every size of template, and a frame around them
// that a try-on leaves alone.
const cv::Rect browArea(176, 74, 100, 36);
// Contains browArea with margin on every side; pixels outside it must stay almost as in the photo.
const cv::Rect browSurroundings(150, 50, 150, 85);

struct Session {
    std::string cookie;
    std::string recommend;
};

// Returns the session cookie of the upload and its "recommend" field, empty where the answer has
// none.
Session uploadAstronaut(const std::string& sex = "woman") {
    auto client = ServerUnderTest::shared().client();
    const auto result = upload(client, sex, fixtureBytes("astronaut.jpg"));
    return {sessionCookie(result), jsonOf(result).value("recommend", "")};
}

const Session& womanSession() {
    // A function-local static, so the upload runs on first use only and every later test reuses
    // that session.
    static const Session session = uploadAstronaut();
    return session;
}

nlohmann::json makeUpAnswer(const httplib::Params& form) {
    auto client = ServerUnderTest::shared().client();
    return jsonOf(makeUp(client, womanSession().cookie, form));
}

cv::Mat resultImage(const nlohmann::json& answer) {
    // A failed fetch or any status but 200 gives an empty Mat, which callers catch with empty() or
    // a size check.
    const auto image = fetch(ruleA(ServerUnderTest::shared().url(), answer.value("resultURL", "-")));
    return image && image->status == 200 ? decoded(image->body) : cv::Mat();
}

cv::Mat browLineImage(const nlohmann::json& answer) {
    const auto image = fetch(ruleB(ServerUnderTest::shared().url(), answer.value("boutlineURL", "-")));
    return image && image->status == 200 ? decoded(image->body) : cv::Mat();
}

// With inside set, 255 only on area; otherwise 255 everywhere except area, e.g. everything outside
// browSurroundings.
cv::Mat maskOf(cv::Size size, cv::Rect area, bool inside) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(inside ? 0 : 255));
    mask(area).setTo(inside ? 255 : 0);
    return mask;
}

// Pixels of the brow area made clearly darker, or lighter, than in the photo.
int changedPixels(const cv::Mat& photo, const cv::Mat& result, bool darker) {
    cv::Mat before;
    cv::Mat after;
    cv::cvtColor(photo(browArea), before, cv::COLOR_BGR2GRAY);
    cv::cvtColor(result(browArea), after, cv::COLOR_BGR2GRAY);
    // 8-bit subtraction saturates at zero, so only one direction counts: before 120 and after 90
    // gives 30, over 25, as darkened, while after minus before gives 0.
    const cv::Mat change = darker ? before - after : after - before;
    return cv::countNonZero(change > 25);
}

int darkenedPixels(const cv::Mat& photo, const cv::Mat& result) { return changedPixels(photo, result, true); }

TEST(Makeover, WithoutASessionIsRefused) {
    auto client = ServerUnderTest::shared().client();
    // Neither a missing cookie nor a well-formed one that names no session is let through.
    for (const std::string cookie : {"", "VELORIN_SESSION=00000000000000000000000000000000"}) {
        const auto result = makeUp(client, cookie, makeUpForm("B004", "M", "0.70", "black"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << cookie;
        EXPECT_EQ(jsonOf(result).value("header", ""), "fail") << cookie;
    }
}

struct Style {
    const char* colour;
    const char* size;
    const char* density;
};

void PrintTo(const Style& c, std::ostream* os) { *os << c.colour << " " << c.size << " " << c.density; }

class TryOn : public testing::TestWithParam<Style> {};

TEST_P(TryOn, ChangesTheBrowsAndLeavesTheRestOfThePhoto) {
    const auto answer = makeUpAnswer(makeUpForm("B004", GetParam().size, GetParam().density, GetParam().colour));
    ASSERT_EQ(answer.value("header", ""), "success") << answer.dump();
    const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
    const cv::Mat result = resultImage(answer);
    ASSERT_FALSE(result.empty());
    ASSERT_EQ(result.size(), photo.size());
    // Over 80 clearly darkened pixels show that brows were drawn, and a mean difference under 2
    // outside the surroundings shows the rest kept.
    EXPECT_GT(darkenedPixels(photo, result), 80);
    EXPECT_LT(meanDifference(photo, result, maskOf(photo.size(), browSurroundings, false)), 2.0);
}

TEST_P(TryOn, DrawsABrowLineOverALightCopyOfThePhoto) {
    const auto answer = makeUpAnswer(makeUpForm("B004", GetParam().size, GetParam().density, GetParam().colour));
    const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
    const cv::Mat line = browLineImage(answer);
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.size(), photo.size());
    // The blue channel's mean must exceed the photo's by 60, and over 40 brow-area pixels must
    // fall below 120 grey, the drawn line.
    EXPECT_GT(cv::mean(line)[0], cv::mean(photo)[0] + 60);
    cv::Mat gray;
    cv::cvtColor(line(browArea), gray, cv::COLOR_BGR2GRAY);
    EXPECT_GT(cv::countNonZero(gray < 120), 40);
}

INSTANTIATE_TEST_SUITE_P(Styles, TryOn,
                         testing::Values(Style{"black", "S", "0.70"}, Style{"black", "M", "0.50"},
                                         Style{"black", "L", "1.00"}, Style{"brown1", "S", "0.90"},
                                         Style{"brown1", "M", "0.70"}, Style{"brown1", "L", "0.60"}));

// At density 0 nothing darkens, while over 150 pixels lighten where the astronaut's own brows are
// painted over.
TEST(Makeover, PaintsTheUsersOwnBrowsAwayAndDrawsNothingAtZeroDensity) {
    const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
    const cv::Mat result = resultImage(makeUpAnswer(makeUpForm("B004", "M", "0.00", "black")));
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(darkenedPixels(photo, result), 0);
    EXPECT_GT(changedPixels(photo, result, false), 150);
}

TEST(Makeover, LargerSizesCoverMoreOfTheFace) {
    const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
    const int small = darkenedPixels(photo, resultImage(makeUpAnswer(makeUpForm("B004", "S", "1.00", "black"))));
    const int medium = darkenedPixels(photo, resultImage(makeUpAnswer(makeUpForm("B004", "M", "1.00", "black"))));
    const int large = darkenedPixels(photo, resultImage(makeUpAnswer(makeUpForm("B004", "L", "1.00", "black"))));
    EXPECT_LT(small, medium);
    EXPECT_LT(medium, large);
}

TEST(Makeover, HigherDensityDrawsDarkerBrows) {
    const auto browDarkness = [](const char* density) {
        const cv::Mat result = resultImage(makeUpAnswer(makeUpForm("B004", "M", density, "black")));
        // Darkness is 255 minus the mean green channel over the brow area, so darker brows give a
        // larger number.
        return 255.0 - cv::mean(result(browArea))[1];
    };
    EXPECT_LT(browDarkness("0.20"), browDarkness("0.60"));
    EXPECT_LT(browDarkness("0.60"), browDarkness("1.00"));
}

TEST(Makeover, BrownBrowsAreRedderThanBlackOnes) {
    const auto redOverBlue = [](const char* colour) {
        const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
        const cv::Mat result = resultImage(makeUpAnswer(makeUpForm("B004", "M", "1.00", colour)));
        cv::Mat difference;
        cv::absdiff(photo(browArea), result(browArea), difference);
        cv::Mat changed;
        cv::cvtColor(difference, changed, cv::COLOR_BGR2GRAY);
        // Means only over pixels changed by more than 30 grey levels, then red minus blue (BGR
        // channels 2 and 0); brown must exceed black by more than 10.
        const cv::Scalar mean = cv::mean(result(browArea), changed > 30);
        return mean[2] - mean[0];
    };
    EXPECT_GT(redOverBlue("brown1"), redOverBlue("black") + 10);
}

TEST(Makeover, DifferentTemplatesGiveDifferentResults) {
    const cv::Mat willow = resultImage(makeUpAnswer(makeUpForm("B004", "M", "0.80", "black")));
    const cv::Mat lifted = resultImage(makeUpAnswer(makeUpForm("A002", "M", "0.80", "black")));
    ASSERT_FALSE(willow.empty());
    ASSERT_FALSE(lifted.empty());
    // Measured inside the brow area only, where two templates should place different hairs.
    EXPECT_GT(meanDifference(willow, lifted, maskOf(willow.size(), browArea, true)), 2.0);
}

TEST(Makeover, ScoresAFractionThatIsHighestForTheFirstRecommendation) {
    // The first four characters of the session's recommend field are taken as the best template's
    // id.
    const std::string best = womanSession().recommend.substr(0, 4);
    // Exactly "0." and two digits, so every score lies from 0.00 to 0.99.
    const std::regex fraction("0\\.[0-9][0-9]");
    const std::string bestScore = makeUpAnswer(makeUpForm(best, "M", "0.70", "black")).value("scoreAfter", "");
    ASSERT_TRUE(std::regex_match(bestScore, fraction)) << bestScore;
    for (const std::string id : {"B004", "P003", "B001", "A002", "S005", "Y006"}) {
        const std::string score = makeUpAnswer(makeUpForm(id, "M", "0.70", "black")).value("scoreAfter", "");
        ASSERT_TRUE(std::regex_match(score, fraction)) << id << " " << score;
        EXPECT_LE(std::stod(score), std::stod(bestScore)) << id;
    }
}

TEST(Makeover, AnswersFiveAdviceTextsOrNull) {
    const auto answer = makeUpAnswer(makeUpForm("B004", "M", "0.70", "black"));
    // Each advice field must be present, and be either null or a non-empty string.
    for (const char* field : {"faceType", "faceFeature", "difference", "browHeight", "browThickness"}) {
        ASSERT_TRUE(answer.contains(field)) << field;
        EXPECT_TRUE(answer[field].is_null() || (answer[field].is_string() && !answer[field].get<std::string>().empty()))
            << field;
    }
}

TEST(Makeover, HasNoDifferenceToTellWhenTheTemplateFollowsTheUsersOwnBrows) {
    // The astronaut's brows arch like the crescent template and far more than the willow leaf.
    EXPECT_TRUE(makeUpAnswer(makeUpForm("S005", "M", "0.70", "black"))["difference"].is_null());
    EXPECT_TRUE(makeUpAnswer(makeUpForm("B004", "M", "0.70", "black"))["difference"].is_string());
}

TEST(Makeover, ServesRequestsOfOneSessionSideBySide) {
    // The first makeover of a fresh session paints the brows away; the others wait for it.
    const Session session = uploadAstronaut();
    const std::vector<std::string> templates{"B004", "P003", "B001", "A002", "S005", "Y006"};
    // Sized up front so each thread writes only its own slot, and read only after every thread is
    // joined.
    std::vector<std::string> headers(templates.size());
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        clients.emplace_back([&, i] {
            auto client = ServerUnderTest::shared().client();
            headers[i] = jsonOf(makeUp(client, session.cookie, makeUpForm(templates[i], "M", "0.70", "black")))
                             .value("header", "");
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(headers, std::vector<std::string>(templates.size(), "success"));
}

TEST(Makeover, ForAManTakesTheMensTemplatesOnly) {
    auto client = ServerUnderTest::shared().client();
    // A man's session accepts a men's template at size L and refuses a women's one.
    const Session man = uploadAstronaut("man");
    const auto accepted = makeUp(client, man.cookie, makeUpForm("NJ003", "L", "0.70", "black"));
    EXPECT_EQ(jsonOf(accepted).value("header", ""), "success");
    const auto refused = makeUp(client, man.cookie, makeUpForm("B004", "M", "0.70", "black"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}

struct TemplateCase {
    const char* sex;
    const char* templateId;
    const char* colour;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.sex << " " << c.templateId; }

class EveryTemplate : public testing::TestWithParam<TemplateCase> {};

TEST_P(EveryTemplate, RendersAResultAndABrowLineOfThePhotosSize) {
    // Made once for all men's cases; size L is used throughout because S is refused for a man.
    static const Session man = uploadAstronaut("man");
    const Session& session = std::string(GetParam().sex) == "man" ? man : womanSession();
    auto client = ServerUnderTest::shared().client();
    const auto answer = jsonOf(makeUp(client, session.cookie, makeUpForm(GetParam().templateId, "L", "0.80", GetParam().colour)));
    ASSERT_EQ(answer.value("header", ""), "success") << answer.dump();

    const cv::Mat photo = decoded(fixtureBytes("astronaut.jpg"));
    const cv::Mat result = resultImage(answer);
    const cv::Mat line = browLineImage(answer);
    ASSERT_EQ(result.size(), photo.size());
    ASSERT_EQ(line.size(), photo.size());
    EXPECT_GT(darkenedPixels(photo, result), 80);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, EveryTemplate,
    testing::Values(TemplateCase{"woman", "B004", "black"}, TemplateCase{"woman", "P003", "brown1"},
                    TemplateCase{"woman", "B001", "black"}, TemplateCase{"woman", "A002", "brown1"},
                    TemplateCase{"woman", "S005", "black"}, TemplateCase{"woman", "Y006", "brown1"},
                    TemplateCase{"man", "NJ001", "black"}, TemplateCase{"man", "NJ002", "brown1"},
                    TemplateCase{"man", "NJ003", "black"}, TemplateCase{"man", "NJ004", "brown1"}),
    [](const testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.templateId); });

TEST(Makeover, ATryOnSeenBeforeIsAnsweredFromTheStoreWithoutRenderingAgain) {
    const std::string marker = "from the result store";
    // The number of server log lines carrying the marker before this test's requests.
    const std::size_t fromStoreBefore = ServerUnderTest::shared().logLinesWith(marker, 0, std::chrono::milliseconds(0)).size();
    const httplib::Params form = makeUpForm("Y006", "S", "0.37", "brown1");

    const auto first = makeUpAnswer(form);
    ASSERT_EQ(first.value("header", ""), "success");
    const std::size_t filesAfterFirst = ServerUnderTest::shared().storedFileCount();
    // "0.370" is the same density as "0.37", so this must be answered as the same try-on.
    const auto again = makeUpAnswer(makeUpForm("Y006", "S", "0.370", "brown1"));

    EXPECT_EQ(again, first) << "the same answer, pictures and advice";
    // Exactly one more marked line must appear, and no new file may be stored, for the repeated
    // request.
    EXPECT_EQ(ServerUnderTest::shared().logLinesWith(marker, fromStoreBefore + 1, std::chrono::seconds(5)).size(),
              fromStoreBefore + 1);
    EXPECT_EQ(ServerUnderTest::shared().storedFileCount(), filesAfterFirst);
    const auto other = makeUpAnswer(makeUpForm("Y006", "S", "0.38", "brown1"));
    // A density differing by 0.01 must be rendered as a new try-on with its own result.
    EXPECT_NE(other.value("resultURL", ""), first.value("resultURL", "")) << "another density is another try-on";
}

TEST(Makeover, RefusedRequestsStoreNothing) {
    auto client = ServerUnderTest::shared().client();
    const Session& session = womanSession();
    const std::size_t before = ServerUnderTest::shared().storedFileCount();
    // Unknown template, colour or size, density over one and a comma decimal are each refused with
    // 400.
    for (const httplib::Params& form : {makeUpForm("Z999", "M", "0.70", "black"), makeUpForm("B004", "M", "0.70", "blue"),
                                        makeUpForm("B004", "XL", "0.70", "black"), makeUpForm("B004", "M", "1.01", "black"),
                                        makeUpForm("B004", "M", "0,5", "black")}) {
        const auto result = makeUp(client, session.cookie, form);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
    const auto withoutSession = makeUp(client, "", makeUpForm("B004", "M", "0.64", "black"));
    ASSERT_TRUE(withoutSession);
    EXPECT_EQ(withoutSession->status, 401);
    // Neither the refused forms nor the request without a session may leave a stored file.
    EXPECT_EQ(ServerUnderTest::shared().storedFileCount(), before);
}

TEST(Makeover, OfSizeSForAManIsABadRequest) {
    auto client = ServerUnderTest::shared().client();
    const Session man = uploadAstronaut("man");

    const auto refused = makeUp(client, man.cookie, makeUpForm("NJ003", "S", "0.70", "black"));

    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(jsonOf(refused).value("header", ""), "fail");
}

struct FormTransport {
    const char* name;
    const char* query;
    std::string body;
    const char* contentType;
};

void PrintTo(const FormTransport& c, std::ostream* os) { *os << c.name; }

class MakeoverFormTransport : public testing::TestWithParam<FormTransport> {};

// The same valid fields are refused when sent in the query, split between query and body, or as
// plain text.
TEST_P(MakeoverFormTransport, IsABadRequestUnlessUrlEncodedInTheBodyAlone) {
    auto client = ServerUnderTest::shared().client();
    const std::string form = "templateID=B004&browSize=M&density=0.70&color=black";
    const httplib::Headers cookie{{"Cookie", womanSession().cookie}};

    const auto result = client.Post((std::string("/makeover/makeup") + GetParam().query).c_str(), cookie,
                                    GetParam().body, GetParam().contentType);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(jsonOf(result).value("header", ""), "fail");
}

INSTANTIATE_TEST_SUITE_P(
    Transports, MakeoverFormTransport,
    testing::Values(
        FormTransport{"InTheQueryString", "?templateID=B004&browSize=M&density=0.70&color=black", "",
                      "application/x-www-form-urlencoded"},
        FormTransport{"SplitBetweenQueryAndBody", "?color=black", "templateID=B004&browSize=M&density=0.70",
                      "application/x-www-form-urlencoded"},
        FormTransport{"AsPlainText", "", "templateID=B004&browSize=M&density=0.70&color=black", "text/plain"}),
    [](const testing::TestParamInfo<FormTransport>& info) { return std::string(info.param.name); });

struct BadForm {
    const char* name;
    httplib::Params form;
};

void PrintTo(const BadForm& c, std::ostream* os) { *os << c.name; }

class BadMakeover : public testing::TestWithParam<BadForm> {};

TEST_P(BadMakeover, IsABadRequest) {
    auto client = ServerUnderTest::shared().client();
    const auto result = makeUp(client, womanSession().cookie, GetParam().form);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(jsonOf(result).value("header", ""), "fail");
}

// Also refused: a path as template id, a template of the other sex, any repeated, missing or extra
// field, and an empty form.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadMakeover,
    testing::Values(
        BadForm{"UnknownTemplate", makeUpForm("Z999", "M", "0.70", "black")},
        BadForm{"PathAsTemplate", makeUpForm("../B004", "M", "0.70", "black")},
        BadForm{"TemplateOfTheOtherGender", makeUpForm("NJ001", "M", "0.70", "black")},
        BadForm{"UnknownColour", makeUpForm("B004", "M", "0.70", "red")},
        BadForm{"UnknownSize", makeUpForm("B004", "XL", "0.70", "black")},
        BadForm{"DensityOverOne", makeUpForm("B004", "M", "1.50", "black")},
        BadForm{"NegativeDensity", makeUpForm("B004", "M", "-0.10", "black")},
        BadForm{"DensityNoNumber", makeUpForm("B004", "M", "dark", "black")},
        BadForm{"DensityNotANumber", makeUpForm("B004", "M", "nan", "black")},
        BadForm{"EmptyDensity", makeUpForm("B004", "M", "", "black")},
        BadForm{"MissingColour", {{"templateID", "B004"}, {"browSize", "M"}, {"density", "0.70"}}},
        BadForm{"TemplateTwice",
                {{"templateID", "B004"},
                 {"templateID", "P003"},
                 {"browSize", "M"},
                 {"density", "0.70"},
                 {"color", "black"}}},
        BadForm{"ExtraField",
                {{"templateID", "B004"}, {"browSize", "M"}, {"density", "0.70"}, {"color", "black"}, {"user", "1"}}},
        BadForm{"NoFields", {}}),
    [](const testing::TestParamInfo<BadForm>& info) { return std::string(info.param.name); });

}  // namespace
