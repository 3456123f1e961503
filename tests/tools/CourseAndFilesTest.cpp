/*
 * Tests the /makeover/course route, which answers with a plain-text path to the head or tail
 * picture of a brow template, and the /files and /course routes that serve stored pictures. ruleB
 * turns that path into a URL, fetch downloads it, and decoded reads it as an image. The path
 * follows the template of the session's latest makeover, so where that matters a session cookie
 * from upload and a successful makeUp must come first.
 */
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace servertest;

// An empty cookie sends no Cookie header, so the request has no session; the form is posted as
// given, duplicates included.
httplib::Result coursePath(const std::string& cookie, const httplib::Params& form) {
    auto client = ServerUnderTest::shared().client();
    httplib::Headers headers;
    if (!cookie.empty()) {
        headers.emplace("Cookie", cookie);
    }
    return client.Post("/makeover/course", headers, form);
}

class CoursePicture : public testing::TestWithParam<const char*> {};

TEST_P(CoursePicture, PathIsPlainTextThatRuleBTurnsIntoAPicture) {
    const auto path = coursePath("", {{"trans_data", GetParam()}});
    ASSERT_TRUE(path);
    ASSERT_EQ(path->status, 200);
    EXPECT_NE(path->get_header_value("Content-Type").find("text/plain"), std::string::npos);
    // rfind with position 0 only matches at the start, so this checks the body begins with a slash
    // and is a path on the server.
    ASSERT_EQ(path->body.rfind('/', 0), 0u) << path->body;

    const auto picture = fetch(ruleB(ServerUnderTest::shared().url(), path->body));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->status, 200);
    EXPECT_FALSE(decoded(picture->body).empty());
}

INSTANTIATE_TEST_SUITE_P(Parts, CoursePicture, testing::Values("bheadURL", "btailURL"));

TEST(CoursePicture, HeadAndTailAreDifferentPictures) {
    const auto head = coursePath("", {{"trans_data", "bheadURL"}});
    const auto tail = coursePath("", {{"trans_data", "btailURL"}});
    ASSERT_TRUE(head && tail);
    ASSERT_NE(head->body, tail->body);
    EXPECT_NE(fetch(ruleB(ServerUnderTest::shared().url(), head->body))->body,
              fetch(ruleB(ServerUnderTest::shared().url(), tail->body))->body);
}

TEST(CoursePicture, FollowsTheTemplateOfTheLatestMakeover) {
    auto client = ServerUnderTest::shared().client();
    const std::string cookie = sessionCookie(upload(client, "woman", fixtureBytes("astronaut.jpg")));
    ASSERT_FALSE(cookie.empty());
    std::set<std::string> paths;
    // Two makeovers with different templates in one session must give two different head paths;
    // the set merges equal paths, so a size of 2 proves they differ.
    for (const char* id : {"B004", "A002"}) {
        ASSERT_EQ(jsonOf(makeUp(client, cookie, makeUpForm(id, "M", "0.70", "black"))).value("header", ""), "success");
        paths.insert(coursePath(cookie, {{"trans_data", "bheadURL"}})->body);
    }
    EXPECT_EQ(paths.size(), 2u);
}

TEST(CoursePicture, UnknownRequestIsABadRequest) {
    // An unknown part name, no field at all, and the field given twice all answer 400.
    for (const httplib::Params& form : {httplib::Params{{"trans_data", "bbodyURL"}}, httplib::Params{},
                                        httplib::Params{{"trans_data", "bheadURL"}, {"trans_data", "btailURL"}}}) {
        const auto result = coursePath("", form);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
}

class StoredFile : public testing::TestWithParam<const char*> {};

TEST_P(StoredFile, OutsideTheServersOwnNamesIsNotFound) {
    auto client = ServerUnderTest::shared().client();
    const auto result = client.Get(GetParam());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404) << GetParam();
}

// Encoded climbs out of the folder, an absolute name, names of the stored-file shape that were
// never written or that carry another extension, a course path with dot-dot segments, an unknown
// template and an unknown part all answer 404.
INSTANTIATE_TEST_SUITE_P(Paths, StoredFile,
                         testing::Values("/files/..%2F..%2F..%2Fetc%2Fpasswd", "/files/%2Fetc%2Fpasswd",
                                         "/files/0000000000000000000000000000000000000000000000000000000000000000.jpg",
                                         "/files/ABCDEF0000000000000000000000000000000000000000000000000000000000.jpg",
                                         "/files/0000000000000000000000000000000000000000000000000000000000000000.txt",
                                         "/course/B004/../../../etc/passwd", "/course/ZZZZ/bhead.png",
                                         "/course/B004/bbody.png"));

}  // namespace
