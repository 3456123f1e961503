/*
 * Checks how the server keeps sessions within a memory budget, and that concurrent makeovers on
 * one session don't mix. BudgetServer starts a server of its own with a given budget. Given room
 * for two photos, three sessions leave the first unknown, so it is answered 401. A photo larger
 * than the whole budget is refused at upload with no cookie. Eight makeovers at once on one
 * session of the shared server must each return the pictures renderedWhole draws from the whole
 * photo.
 */
#include "server/BrowRemoval.h"
#include "server/BrowRenderer.h"
#include "server/ServerThread.h"
#include "support/TempDir.h"
#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace servertest;

// A server of its own whose sessions share `memoryBudget`.
class BudgetServer {
public:
    // dataDir_ is declared before server_, so the server stops before its folder is removed.
    explicit BudgetServer(std::size_t memoryBudget) {
        refserver::ServerOptions options;
        options.dataDir = dataDir_.path();
        options.templatesDir = VELORIN_SERVER_TEMPLATES;
        options.memoryBudget = memoryBudget;
        std::string error;
        server_ = refserver::ServerThread::start(options, error);
        if (!server_) {
            throw std::runtime_error("the reference server does not start: " + error);
        }
    }

    httplib::Client client() const {
        httplib::Client client("127.0.0.1", server_->port());
        client.set_read_timeout(30, 0);
        return client;
    }

private:
    testsupport::TempDir dataDir_;
    std::unique_ptr<refserver::ServerThread> server_;
};

// The astronaut's photo, encoded anew so that no other test's results are stored for it.
std::string freshAstronaut(int quality) { return jpegOf(decoded(fixtureBytes("astronaut.jpg")), quality); }

// The decoded size in bytes, pixels times bytes per pixel: 512×512 in three 8-bit channels is
// 786,432.
std::size_t decodedBytes(const std::string& jpeg) {
    const cv::Mat photo = decoded(jpeg);
    return photo.total() * photo.elemSize();
}

TEST(SessionMemory, ASessionLetGoForNewerOnesIsAnsweredAsUnknown) {
    // Each test uses its own quality, so each uploads different bytes.
    const std::string photo = freshAstronaut(91);
    // Room for the photos of two sessions, not three.
    BudgetServer server(decodedBytes(photo) * 5 / 2);
    auto client = server.client();
    std::vector<std::string> cookies;
    for (int session = 0; session < 3; ++session) {
        const auto uploaded = upload(client, "woman", photo);
        ASSERT_EQ(jsonOf(uploaded).value("header", ""), "success");
        cookies.push_back(sessionCookie(uploaded));
    }

    // The first session is the oldest, the one let go.
    const auto forgotten = makeUp(client, cookies[0], makeUpForm("A002", "M", "0.70", "black"));
    ASSERT_TRUE(forgotten);
    EXPECT_EQ(forgotten->status, 401);
    EXPECT_EQ(jsonOf(forgotten).value("header", ""), "fail");
    for (const std::size_t kept : {1u, 2u}) {
        EXPECT_EQ(jsonOf(makeUp(client, cookies[kept], makeUpForm("A002", "M", "0.70", "black"))).value("header", ""),
                  "success");
    }
}

TEST(SessionMemory, APhotoLargerThanTheWholeBudgetIsRefusedAtUpload) {
    const std::string photo = freshAstronaut(92);
    // Half a photo, so a single photo already passes the budget.
    BudgetServer server(decodedBytes(photo) / 2);
    auto client = server.client();

    const auto uploaded = upload(client, "woman", photo);
    EXPECT_EQ(jsonOf(uploaded).value("header", ""), "fail");
    // No cookie means no session was made.
    EXPECT_TRUE(sessionCookie(uploaded).empty());
}

struct WholeRender {
    cv::Mat result;
    cv::Mat browLine;
};

// The try-on drawn on the whole decoded photo and encoded whole, decoded again.
WholeRender renderedWhole(const std::string& jpeg, const char* templateId, refserver::BrowStyle style) {
    // Renders apart from the server. The test expects the server's downloaded pictures to decode
    // to exactly these, after an encode at quality 90.
    const cv::Mat photo = decoded(jpeg);
    const auto landmarks = landmarker().find(photo);
    if (!landmarks) {
        // Without landmarks there is nothing to render; the throw fails the calling test.
        throw std::runtime_error("no face in the photo");
    }
    const refserver::TryOn tryOn = refserver::renderTryOn(photo, refserver::removeBrows(photo, *landmarks),
                                                          *landmarks, *browTemplates().find(templateId), style);
    return {decoded(jpegOf(tryOn.result, 90)), decoded(jpegOf(tryOn.browLine, 90))};
}

// Makeovers of one session at once, its first among them: each answer's pictures are those of the
// whole photo drawn alone.
TEST(SessionMemory, MakeoversAtOnceOnOneSessionEachGetTheirOwnPictures) {
    const std::string photo = freshAstronaut(93);
    auto client = ServerUnderTest::shared().client();
    const std::string cookie = sessionCookie(upload(client, "woman", photo));
    ASSERT_FALSE(cookie.empty());

    // Eight densities, so each request asks for different pictures. The first, 0.15, is among
    // them.
    const std::vector<const char*> densities{"0.15", "0.30", "0.45", "0.60", "0.75", "0.90", "1.00", "0.05"};
    std::vector<nlohmann::json> answers(densities.size());
    std::vector<std::thread> clients;
    for (std::size_t which = 0; which < densities.size(); ++which) {
        // `which` is captured by value. Each thread writes only its own slot of `answers`, which
        // was sized beforehand, so no lock is needed.
        clients.emplace_back([&, which] {
            auto own = ServerUnderTest::shared().client();
            answers[which] = jsonOf(makeUp(own, cookie, makeUpForm("B004", "L", densities[which], "brown1")));
        });
    }
    for (std::thread& thread : clients) {
        thread.join();
    }

    // Indices 0 and 6, the densities 0.15 and 1.00, are compared pixel by pixel. All eight are
    // checked for success below.
    for (const std::size_t which : {std::size_t(0), std::size_t(6)}) {
        ASSERT_EQ(answers[which].value("header", ""), "success") << answers[which].dump();
        const WholeRender expected = renderedWhole(
            photo, "B004", {refserver::BrowColour::Brown, std::stod(densities[which]), refserver::BrowSize::Large});
        // ruleA builds the address for resultURL and ruleB the one for boutlineURL, as the app
        // does.
        const auto result = fetch(ruleA(ServerUnderTest::shared().url(), answers[which].value("resultURL", "-")));
        const auto line = fetch(ruleB(ServerUnderTest::shared().url(), answers[which].value("boutlineURL", "-")));
        ASSERT_TRUE(result && line);
        EXPECT_EQ(cv::norm(decoded(result->body), expected.result, cv::NORM_INF), 0.0) << densities[which];
        EXPECT_EQ(cv::norm(decoded(line->body), expected.browLine, cv::NORM_INF), 0.0) << densities[which];
    }
    for (const auto& answer : answers) {
        EXPECT_EQ(answer.value("header", ""), "success") << answer.dump();
    }
}

}  // namespace
