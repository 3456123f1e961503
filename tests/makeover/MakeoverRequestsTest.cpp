/*
 * Checks the requests built for the makeover exchanges against a loopback HTTP server that records
 * each arrival. The fixture resets the main run loop and installs POST and GET handlers that
 * capture method, path, content type, cookie, body or multipart parts and client port. It then
 * starts the server and fills a ParameterTable whose three URL entries point at it. send() starts
 * a request, pumps the run loop until it completes or fails, and returns the latest arrival. The
 * suites cover upload parts, form field order and defaults, cookie carry-over, missing addresses
 * and each call site's settings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "makeover/MakeoverRequests.h"
#include "platform/runtime/RunLoop.h"
#include "support/ReceivedParts.h"
#include "support/LoopbackServer.h"

namespace velorin {
namespace {

using platform::Bytes;
using platform::HttpRequest;
using platform::Map;

using testsupport::ReceivedPart;

// What the server saw of one request; clientPort tells a reused connection (same port) from a
// fresh one.
struct Arrival {
    std::string method;
    std::string path;
    std::string contentType;
    std::string cookie;
    std::string body;
    std::vector<ReceivedPart> parts;
    int clientPort = 0;
};

// The makeover server as the requests meet it: it records what arrives and answers "ok", or sets a
// cookie on the upload's answer.
class MakeoverRequests : public testing::Test {
protected:
    void SetUp() override {
        // A clean main loop keeps blocks left by an earlier test from firing during this one.
        platform::RunLoop::main().reset();
        // Every POST path lands here. Multipart bodies are split into parts through the content
        // reader, and any other body is read raw.
        server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                                           const httplib::ContentReader& read) {
            Arrival arrival = arrivalOf(request);
            if (request.is_multipart_form_data()) {
                arrival.parts = testsupport::readMultipartParts(read);
                // Only the multipart answer, that is the photo upload, sets the cookie that later
                // requests are expected to carry.
                response.set_header("Set-Cookie", "makeover=m-42; Path=/");
            } else {
                // The reader hands the body in chunks; returning true asks for the next one.
                read([&](const char* data, std::size_t length) {
                    arrival.body.append(data, length);
                    return true;
                });
            }
            record(std::move(arrival));
            response.set_content("ok", "text/plain");
        });
        // GETs stand for image downloads and are answered with a small body typed as PNG.
        server_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            record(arrivalOf(request));
            response.set_content("image", "image/png");
        });
        server_.start();
        // Each address sits second in its list, the first entry left empty.
        table_ = ParameterTable{{"URL", Map{{"upLoadImageURL", platform::List{"", server_.url("/makeover/upload")}},
                                            {"makeUpURLnew", platform::List{"", server_.url("/makeover/makeup")}},
                                            {"makeUpBrowCourse", platform::List{"", server_.url("/makeover/course")}}}}};
    }

    // Runs the request to its notice and answers what the server saw of it.
    Arrival send(const std::shared_ptr<HttpRequest>& request) {
        // A null request is reported as a failure but returns an empty arrival, so the calling
        // test goes on to report its own mismatches.
        EXPECT_NE(request, nullptr);
        if (request == nullptr) {
            return {};
        }
        bool ended = false;
        // Both blocks end the wait, so a failed request stops the loop too instead of running out
        // the 10-second limit.
        request->setCompletionBlock([&](HttpRequest&) { ended = true; });
        request->setFailedBlock([&](HttpRequest&) { ended = true; });
        request->startAsynchronous();
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return ended; }, 10));
        EXPECT_EQ(request->responseStatusCode(), 200);
        // Handlers record on the server's threads, so the list is read under the same mutex.
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(arrivals_.empty());
        // The newest arrival belongs to this request because send waits for each request to end
        // before another starts.
        return arrivals_.empty() ? Arrival{} : arrivals_.back();
    }

    // Body and parts start empty; the POST handler fills whichever applies.
    static Arrival arrivalOf(const httplib::Request& request) {
        return {request.method, request.path, request.get_header_value("Content-Type"),
                request.get_header_value("Cookie"), "", {}, request.remote_port};
    }

    void record(Arrival arrival) {
        std::lock_guard lock(mutex_);
        arrivals_.push_back(std::move(arrival));
    }

    std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    testsupport::LoopbackServer server_;
    ParameterTable table_;
};

// womanManFlag is 0 for a woman and 1 for a man, as the cases show; fileName is the user id
// followed by the device model in parentheses.
struct UploadCase {
    const char* name;
    std::int64_t womanManFlag;
    const char* userId;
    const char* sex;
    const char* fileName;
};

class PhotoUpload : public MakeoverRequests, public testing::WithParamInterface<UploadCase> {};

TEST_P(PhotoUpload, SendsSexThenTheJpegAsMultipartForm) {
    const UploadCase& c = GetParam();
    // The length is given explicitly because the literal holds a zero byte that would otherwise
    // end it; the part must arrive byte for byte.
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\r\n--\xFF\xD9", 16);

    const Arrival arrival = send(makePhotoUploadRequest(table_, c.womanManFlag, Bytes(jpeg.begin(), jpeg.end()),
                                                        c.userId, "iPhone7,2"));

    EXPECT_EQ(arrival.method, "POST");
    EXPECT_EQ(arrival.path, "/makeover/upload");
    // Only the prefix is fixed, since the boundary differs from request to request.
    EXPECT_TRUE(arrival.contentType.starts_with("multipart/form-data; charset=utf-8; boundary="))
        << arrival.contentType;
    // Exactly two parts in this order: "sex" as a plain field with no file name or type, then
    // "upfile" as a JPEG named after the user and device.
    EXPECT_EQ(arrival.parts, (std::vector<ReceivedPart>{{"sex", "", "", c.sex},
                                                        {"upfile", c.fileName, "image/jpeg", jpeg}}));
}

INSTANTIATE_TEST_SUITE_P(
    Senders, PhotoUpload,
    testing::Values(UploadCase{"Woman", 0, "u-7f3a", "woman", "u-7f3a(iPhone7,2)"},
                    UploadCase{"Man", 1, "u-7f3a", "man", "u-7f3a(iPhone7,2)"},
                    UploadCase{"BeforeTheUserIdIsIssued", 0, "", "woman", "(iPhone7,2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// bheadPic is in neither expected form body, so it shows that keys outside the form are not sent.
const Map kAllKeys{{"templateID", "P003"}, {"color", "brown1"}, {"density", "0.35"}, {"browSize", "L"},
                   {"bheadPic", "head"}};

// Takes the map by value, so kAllKeys itself is never changed.
Map without(Map keys, const char* key) {
    keys.erase(key);
    return keys;
}

struct FormCase {
    const char* name;
    Map keys;
    std::int64_t womanManFlag;
    const char* body;
};

class UploadScreenMakeover : public MakeoverRequests, public testing::WithParamInterface<FormCase> {};

// The upload-screen form always sends templateID, browSize, density and color in that order,
// filling any that are missing.
TEST_P(UploadScreenMakeover, SendsTheFourSettingsInItsOrderFillingMissingOnes) {
    const Arrival arrival = send(makeUploadScreenMakeoverRequest(table_, GetParam().keys, GetParam().womanManFlag));

    EXPECT_EQ(arrival.method, "POST");
    EXPECT_EQ(arrival.path, "/makeover/makeup");
    EXPECT_EQ(arrival.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(arrival.body, GetParam().body);
}

// Missing keys default to browSize M, density 0.7 and color black. templateID defaults to B004 for
// a woman (flag 0) and NJ001 for a man (flag 1). A numeric density is sent as written, 0.5 as
// "0.5" and 1 as "1". An empty list counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Settings, UploadScreenMakeover,
    testing::Values(
        FormCase{"AllKeys", kAllKeys, 0, "templateID=P003&browSize=L&density=0.35&color=brown1"},
        FormCase{"EntryWithoutBrowSize", without(kAllKeys, "browSize"), 0,
                 "templateID=P003&browSize=M&density=0.35&color=brown1"},
        FormCase{"NothingForAWoman", {}, 0, "templateID=B004&browSize=M&density=0.7&color=black"},
        FormCase{"NothingForAMan", {}, 1, "templateID=NJ001&browSize=M&density=0.7&color=black"},
        // The configuration may hold the density as a number: it is present, and sent as written.
        FormCase{"DensityThatIsANumber", Map{{"density", 0.5}}, 0, "templateID=B004&browSize=M&density=0.5&color=black"},
        FormCase{"DensityThatIsAWholeNumber", Map{{"density", 1}}, 0, "templateID=B004&browSize=M&density=1&color=black"},
        FormCase{"KeyThatHoldsNeitherTextNorANumber", Map{{"density", platform::List{}}}, 0,
                 "templateID=B004&browSize=M&density=0.7&color=black"}),
    [](const auto& info) { return std::string(info.param.name); });

class ResultScreenMakeover : public MakeoverRequests, public testing::WithParamInterface<FormCase> {};

// The result-screen form uses another order and omits absent keys instead of filling them.
TEST_P(ResultScreenMakeover, SendsTheSettingsInItsOrderLeavingMissingOnesOut) {
    const Arrival arrival = send(makeResultScreenMakeoverRequest(table_, GetParam().keys));

    EXPECT_EQ(arrival.path, "/makeover/makeup");
    EXPECT_EQ(arrival.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(arrival.body, GetParam().body);
}

// The order is density, templateID, color, browSize. Without color the other three keep their
// places, and an empty map sends an empty body.
INSTANTIATE_TEST_SUITE_P(
    Settings, ResultScreenMakeover,
    testing::Values(FormCase{"AllKeys", kAllKeys, 0, "density=0.35&templateID=P003&color=brown1&browSize=L"},
                    FormCase{"WithoutColour", without(kAllKeys, "color"), 0,
                             "density=0.35&templateID=P003&browSize=L"},
                    FormCase{"Nothing", {}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The only difference between the two pictures is the trans_data value; both go to the course
// address.
TEST_F(MakeoverRequests, CoursePathAsksForTheHeadOrTheTailPicture) {
    EXPECT_EQ(send(makeCoursePathRequest(table_, CoursePicture::BrowHead)).body, "trans_data=bheadURL");
    EXPECT_EQ(send(makeCoursePathRequest(table_, CoursePicture::BrowTail)).body, "trans_data=btailURL");
    EXPECT_EQ(arrivals_.back().path, "/makeover/course");
}

TEST_F(MakeoverRequests, LaterRequestsCarryTheCookieOfTheUploadAnswer) {
    // The upload goes first because its answer is the one that sets the cookie.
    send(makePhotoUploadRequest(table_, 0, Bytes{1, 2, 3}, "u-1", "model"));

    // The cookie reaches the form POSTs and the result-image GET alike, so the requests share one
    // cookie store.
    EXPECT_EQ(send(makeUploadScreenMakeoverRequest(table_, kAllKeys, 0)).cookie, "makeover=m-42");
    EXPECT_EQ(send(makeResultScreenResultImageRequest(server_.url("/result/1.jpg"))).cookie, "makeover=m-42");
    EXPECT_EQ(send(makeCoursePathRequest(table_, CoursePicture::BrowTail)).cookie, "makeover=m-42");
}

// Each table-based maker returns null when the table lacks its address, before any request exists.
TEST_F(MakeoverRequests, FormRequestsAreNothingWithoutTheirAddress) {
    const ParameterTable empty;
    EXPECT_EQ(makePhotoUploadRequest(empty, 0, Bytes{1}, "u", "m"), nullptr);
    EXPECT_EQ(makeUploadScreenMakeoverRequest(empty, kAllKeys, 0), nullptr);
    EXPECT_EQ(makeResultScreenMakeoverRequest(empty, kAllKeys), nullptr);
    EXPECT_EQ(makeCoursePathRequest(empty, CoursePicture::BrowHead), nullptr);
}

using RequestMaker = std::function<std::shared_ptr<HttpRequest>(const ParameterTable&, const std::string& imageURL)>;

// The maker takes both the table and an image URL; each case uses only the one its request needs.
struct CallSiteCase {
    const char* name;
    RequestMaker make;
    const char* method;
    int tag;
    double timeOutSeconds;
    int retries;
    bool persistentConnection;
};

class CallSite : public MakeoverRequests, public testing::WithParamInterface<CallSiteCase> {};

// Reads the settings straight off the built request without sending it; every case must also use
// cookie persistence.
TEST_P(CallSite, HasItsTagTimeOutRetriesAndConnectionSetting) {
    const CallSiteCase& c = GetParam();
    const std::string imageURL = server_.url("/img/1.png");

    const auto request = c.make(table_, imageURL);

    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->tag(), c.tag);
    EXPECT_EQ(request->timeOutSeconds(), c.timeOutSeconds);
    EXPECT_EQ(request->numberOfTimesToRetryOnTimeout(), c.retries);
    EXPECT_EQ(request->shouldAttemptPersistentConnection(), c.persistentConnection);
    EXPECT_TRUE(request->useCookiePersistence());
    EXPECT_EQ(request->requestMethod(), c.method);
}

// Two requests in a row arrive from the same client port only if the connection was kept; a fresh
// connection gets a new local port.
TEST_P(CallSite, OpensAFreshConnectionEachTimeUnlessPersistent) {
    const CallSiteCase& c = GetParam();
    const std::string imageURL = server_.url("/img/1.png");

    const Arrival first = send(c.make(table_, imageURL));
    const Arrival second = send(c.make(table_, imageURL));

    EXPECT_EQ(first.method, c.method);
    EXPECT_EQ(first.clientPort == second.clientPort, c.persistentConnection);
}

// Tags repeat across screens (1 to 3 on the upload and result screens), while the advice screen's
// paths use 20 and 30. Only the advice screen's four requests keep the connection open.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, CallSite,
    testing::Values(
        CallSiteCase{"UploadScreenPhotoUpload",
                     [](const ParameterTable& table, const std::string&) {
                         return makePhotoUploadRequest(table, 0, Bytes{1, 2, 3}, "u-1", "model");
                     },
                     "POST", 1, 20, 1, false},
        CallSiteCase{"UploadScreenMakeover",
                     [](const ParameterTable& table, const std::string&) {
                         return makeUploadScreenMakeoverRequest(table, kAllKeys, 0);
                     },
                     "POST", 2, 20, 1, false},
        CallSiteCase{"UploadScreenResultImage",
                     [](const ParameterTable&, const std::string& url) {
                         return makeUploadScreenResultImageRequest(url);
                     },
                     "GET", 3, 20, 0, false},
        CallSiteCase{"ResultScreenMakeover",
                     [](const ParameterTable& table, const std::string&) {
                         return makeResultScreenMakeoverRequest(table, kAllKeys);
                     },
                     "POST", 1, 20, 1, false},
        CallSiteCase{"ResultScreenResultImage",
                     [](const ParameterTable&, const std::string& url) {
                         return makeResultScreenResultImageRequest(url);
                     },
                     "GET", 2, 30, 1, false},
        CallSiteCase{"ResultScreenBrowLine",
                     [](const ParameterTable&, const std::string& url) { return makeBrowLineImageRequest(url); },
                     "GET", 3, 30, 1, false},
        CallSiteCase{"AdviceScreenHeadPath",
                     [](const ParameterTable& table, const std::string&) {
                         return makeCoursePathRequest(table, CoursePicture::BrowHead);
                     },
                     "POST", 20, 60, 0, true},
        CallSiteCase{"AdviceScreenTailPath",
                     [](const ParameterTable& table, const std::string&) {
                         return makeCoursePathRequest(table, CoursePicture::BrowTail);
                     },
                     "POST", 30, 60, 0, true},
        CallSiteCase{"AdviceScreenHeadPicture",
                     [](const ParameterTable&, const std::string& url) {
                         return makeCoursePictureRequest(url, CoursePicture::BrowHead);
                     },
                     "GET", 2, 10, 0, true},
        CallSiteCase{"AdviceScreenTailPicture",
                     [](const ParameterTable&, const std::string& url) {
                         return makeCoursePictureRequest(url, CoursePicture::BrowTail);
                     },
                     "GET", 3, 10, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin
