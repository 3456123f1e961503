/*
 * Sends FormDataRequest bodies to a loopback server and checks what arrives there. The /multipart
 * route streams the body through readMultipartParts into a list of parts. The /form route keeps
 * the raw body. Both record the Content-Type header. Each test fills a request with values,
 * in-memory data or files, runs it through the fixture helper and compares those fields with the
 * expected parts or encoded text. A temporary folder supplies real and missing files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/FormDataRequest.h"
#include "support/ReceivedParts.h"
#include "support/TempDir.h"

using platform::Bytes;
using platform::FormDataRequest;
using platform::HttpError;
using platform::PostFormat;

namespace {

using testsupport::ReceivedPart;

class FormDataRequestTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Takes the content reader form, so the raw multipart stream goes to the test's own parser
        // rather than httplib's parsed form.
        server_.server().Post("/multipart", [this](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& read) {
            contentType_ = request.get_header_value("Content-Type");
            parts_ = testsupport::readMultipartParts(read);
            response.set_content("ok", "text/plain");
        });
        // Keeps the body untouched, so the exact URL-encoded text can be compared byte for byte.
        server_.server().Post("/form", [this](const httplib::Request& request, httplib::Response& response) {
            contentType_ = request.get_header_value("Content-Type");
            body_ = request.body;
            response.set_content("ok", "text/plain");
        });
        server_.start();
    }

    // ASSERT here ends only this helper, so a test whose request never gave notice goes on to fail
    // at its own checks.
    void run(const std::shared_ptr<FormDataRequest>& request) {
        notices_ = nettest::startRecorded(request);
        ASSERT_TRUE(nettest::runUntilNoticed(*notices_));
    }

    testsupport::LoopbackServer server_;
    testsupport::TempDir folder_;
    // Kept past run so that tests can inspect the recorded events and failure codes afterwards.
    std::shared_ptr<nettest::NoticeRecorder> notices_;
    std::string contentType_;
    std::string body_;
    std::vector<ReceivedPart> parts_;
};

TEST_F(FormDataRequestTest, MultipartPartsArriveInTheOrderAddedWithNamesAndTypes) {
    // The explicit length of 16 keeps the embedded NUL, and the CR LF followed by dashes mimics
    // multipart framing inside the part's data.
    const std::string picture("\xFF\xD8\0jpeg\r\n--bytes", 16);
    const std::string notesPath = folder_.file("notes.txt");
    std::ofstream(notesPath) << "line one\nline two\n";
    auto request = FormDataRequest::requestWithURL(server_.url("/multipart"));
    request->addPostValue("first", "one");
    // No content type is given, yet the expected part says image/jpeg, so the type comes from the
    // file name.
    request->addData(Bytes(picture.begin(), picture.end()), "photo.jpg", "", "image");
    request->addPostValue("second", "two words & more");
    // Both file name and type are left empty; the expected part takes notes.txt from the path and
    // text/plain from its extension.
    request->addFile(notesPath, "", "", "log");
    // No file name is given, and the expected part carries the default name "file" alongside the
    // explicit type.
    request->addData(Bytes{1, 2, 3}, "", "application/x-custom", "blob");

    run(request);

    EXPECT_EQ(notices_->events, std::vector<std::string>{"finished"});
    // rfind from position 0 is a prefix test, since the boundary after it differs on every
    // request.
    EXPECT_EQ(contentType_.rfind("multipart/form-data; charset=utf-8; boundary=", 0), 0u) << contentType_;
    // Plain values and data or file parts are mixed, and they must arrive in exactly the order in
    // which they were added.
    EXPECT_EQ(parts_, (std::vector<ReceivedPart>{{"first", "", "", "one"},
                                                 {"image", "photo.jpg", "image/jpeg", picture},
                                                 {"second", "", "", "two words & more"},
                                                 {"log", "notes.txt", "text/plain", "line one\nline two\n"},
                                                 {"blob", "file", "application/x-custom", "\x01\x02\x03"}}));
}

TEST_F(FormDataRequestTest, MultipartWithoutFilesWhenAskedFor) {
    auto request = FormDataRequest::requestWithURL(server_.url("/multipart"));
    // A request with only values is sent URL-encoded, as the urlencoded test shows, so multipart
    // has to be asked for here.
    request->setPostFormat(PostFormat::Multipart);
    request->addPostValue("only", "value");

    run(request);

    EXPECT_EQ(parts_, (std::vector<ReceivedPart>{{"only", "", "", "value"}}));
}

TEST_F(FormDataRequestTest, HostileNamesCannotInjectHeadersOrParts) {
    auto request = FormDataRequest::requestWithURL(server_.url("/multipart"));
    request->addData(Bytes{'x'}, "evil\"\r\nContent-Type: text/html\r\n\r\nbody.png", "", "field\"; name=\"other");

    run(request);

    // The quotes, CR and LF arrive as %22, %0D and %0A, so each name stays inside its one quoted
    // parameter. The type is guessed from the final .png.
    EXPECT_EQ(parts_, (std::vector<ReceivedPart>{{"field%22; name=%22other",
                                                  "evil%22%0D%0AContent-Type: text/html%0D%0A%0D%0Abody.png",
                                                  "image/png", "x"}}));
}

TEST_F(FormDataRequestTest, UrlEncodedFieldsArriveInOrderPercentEncoded) {
    auto request = FormDataRequest::requestWithURL(server_.url("/form"));
    request->addPostValue("b", "2");
    // The space becomes %20, '+', '&', '=', '/' and '?' are escaped, '~' stays and é is sent as
    // its two UTF-8 bytes.
    request->addPostValue("a key", "1 +&=/?~é");
    request->addPostValue("empty", "");
    // A repeated key is not merged: both b pairs arrive, in the order added.
    request->addPostValue("b", "again");

    run(request);

    EXPECT_EQ(contentType_, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(body_, "b=2&a%20key=1%20%2B%26%3D%2F%3F~%C3%A9&empty=&b=again");
}

TEST_F(FormDataRequestTest, FileThatCannotBeReadFailsWithFileError) {
    auto request = FormDataRequest::requestWithURL(server_.url("/multipart"));
    request->addPostValue("before", "value");
    // Points at a file that was never written, so reading it fails when the body is built.
    request->addFile(folder_.file("missing.jpg"), "", "", "picture");

    run(request);

    // The failure is reported once, with the file error code.
    EXPECT_EQ(notices_->failedCodes, std::vector<int>{HttpError::FileError});
    // Not even the value added before the file reached the server.
    EXPECT_TRUE(parts_.empty());
}

}  // namespace
