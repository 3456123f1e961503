/*
 * Sends three requests to the shared server and checks the log line of each for its status and,
 * where refused, its reason. The requests are a course picture, a makeover without a session
 * cookie and an unknown path.
 */
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace servertest;

TEST(RequestLog, WritesOneLinePerRequestWithItsStatusAndWhyItWasRefused) {
    ServerUnderTest& server = ServerUnderTest::shared();
    auto client = server.client();
    // Other tests' lines may still be on their way: this test's requests carry a mark of their own.
    const std::string mark = "probe=request-log";

    client.Get("/course/B004/bhead.png?" + mark);
    client.Post("/makeover/makeup?" + mark, makeUpForm("B004", "M", "0.70", "black"));
    client.Get("/nothing/here?" + mark);

    // Waits up to 5 seconds for three marked lines; fewer come back if they don't arrive.
    const auto lines = server.logLinesWith(mark, 3, std::chrono::seconds(5));
    ASSERT_EQ(lines.size(), 3u);
    std::map<std::string, std::string> byTarget;
    for (const std::string& line : lines) {
        // Keys each line by its text up to the second space, that is method and target, e.g. "GET
        // /nothing/here?probe=request-log".
        byTarget[line.substr(0, line.find(' ', line.find(' ') + 1))] = line;
    }
    const std::string course = byTarget["GET /course/B004/bhead.png?" + mark];
    const std::string makeover = byTarget["POST /makeover/makeup?" + mark];
    const std::string missing = byTarget["GET /nothing/here?" + mark];
    // Spaces on both sides keep the status from matching digits inside a longer number.
    EXPECT_NE(course.find(" 200 "), std::string::npos) << course;
    EXPECT_EQ(course.find("refused"), std::string::npos) << course;
    EXPECT_NE(makeover.find(" 401 "), std::string::npos) << makeover;
    EXPECT_NE(makeover.find("refused: no session"), std::string::npos) << makeover;
    EXPECT_NE(missing.find(" 404 "), std::string::npos) << missing;
}

}  // namespace
