/*
 * Serves the photo upload, the makeover, stored result pictures, course pictures and the product
 * page. upload checks a photo step by step from its bytes to its face, stores it under the hash of
 * its bytes and opens a session; the session's cookie ties later calls to it. makeUp finds that
 * session, reads the form, and renders or reuses the try-on pictures, which are named by a hash of
 * what made them. course answers with a picture path for the session's current template, which
 * makeUp sets. All requests share the set of rendered names, which a mutex guards.
 */
#include "server/MakeoverService.h"

#include "server/Answers.h"
#include "server/JpegHeader.h"
#include "server/MakeoverForm.h"
#include "server/ProductPage.h"
#include "server/RequestLog.h"
#include "server/Sha256.h"
#include "server/TemplateRanking.h"
#include "server/UploadForm.h"
#include "server/WholeJpeg.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>

namespace refserver {

namespace {

constexpr const char* jsonType = "application/json; charset=utf-8";
constexpr const char* textType = "text/plain; charset=utf-8";
constexpr int resultQuality = 90;

// The reason goes to the log and also, wrapped in the upload answer's JSON, to the app.
void refuseUpload(httplib::Response& response, int status, const std::string& reason) {
    noteRefusal(reason);
    response.status = status;
    response.set_content(uploadRefusal(reason), jsonType);
}

// Unlike an upload refusal, the body carries no reason; the reason is only written to the request
// log.
void refuseMakeUp(httplib::Response& response, int status, const std::string& reason) {
    noteRefusal(reason);
    response.status = status;
    response.set_content(makeUpRefusal(), jsonType);
}

// Results are named by what made them, so the same try-on always lands in the same file.
std::string resultName(const Session& session, const MakeoverForm& form, std::string_view kind) {
    // Four decimals, so a density of 0.5 gives "0.5000". Two densities that differ only past the
    // fourth decimal share a file.
    char density[16];
    std::snprintf(density, sizeof density, "%.4f", form.style.density);
    const std::string size = form.style.size == BrowSize::Small ? "S" : form.style.size == BrowSize::Large ? "L" : "M";
    // The kind keeps a result apart from its brow line. The photo hash, template id, raw colour
    // text and size letter complete the key, so a change in any one of them gives a different
    // name.
    return sha256Hex(std::string(kind) + "|" + session.pictureId() + "|" + std::string(form.profile->id) + "|" +
                     form.colourField + "|" + density + "|" + size) +
           ".jpg";
}

// Any name not ending in ".png" is sent as a JPEG.
const char* pictureType(std::string_view name) { return name.ends_with(".png") ? "image/png" : "image/jpeg"; }

}  // namespace

MakeoverService::MakeoverService(const FaceLandmarker& landmarker, const BrowTemplates& templates,
                                 const CoursePictures& courses, ResultStore store, SessionStore& sessions,
                                 MakeoverLimits limits, std::string baseUrl)
    : landmarker_(landmarker),
      templates_(templates),
      courses_(courses),
      store_(std::move(store)),
      sessions_(sessions),
      limits_(limits),
      decodingPixels_(limits.decodingPixels),
      baseUrl_(std::move(baseUrl)) {}

void MakeoverService::route(httplib::Server& server) {
    // Read through a content reader, which gives the form's parts in the order they came.
    server.Post(uploadPath, [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) {
        upload(readUploadForm(readOrderedParts(request, reader, response)), response);
    });
    server.Post(makeUpPath,
                [this](const httplib::Request& request, httplib::Response& response) { makeUp(request, response); });
    server.Post(coursePath,
                [this](const httplib::Request& request, httplib::Response& response) { course(request, response); });
    // The captured name is one path segment with no "/"; storedFile looks it up in the result
    // store.
    server.Get(R"(/files/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) { storedFile(request, response); });
    server.Get(R"(/course/[^/]+/[^/]+)", [this](const httplib::Request& request, httplib::Response& response) {
        coursePicture(request, response);
    });
    server.Get(productPagePath, [](const httplib::Request&, httplib::Response& response) {
        response.set_content(productPageHtml(), "text/html; charset=utf-8");
    });
}

void MakeoverService::upload(const std::variant<UploadForm, Refusal>& read, httplib::Response& response) {
    if (const auto* refusal = std::get_if<Refusal>(&read)) {
        refuseUpload(response, refusal->status, refusal->reason);
        return;
    }
    const UploadForm& form = std::get<UploadForm>(read);

    // The checks run from cheapest to dearest: byte size, then the frame header read without
    // decoding, then the pixel count, then the full decode. An oversized photo therefore spends no
    // decoding memory. These refusals keep status 200 and carry their reason in the JSON body.
    if (form.photo.size() > limits_.maxPhotoBytes) {
        refuseUpload(response, 200, "the photo is over " + std::to_string(limits_.maxPhotoBytes) + " bytes");
        return;
    }
    const auto frame = jpegFrameSize(form.photo);
    if (!frame) {
        refuseUpload(response, 200, "the photo is not a JPEG");
        return;
    }
    // In 64 bits: a JPEG's sides go up to 65535, and their product passes any int.
    const std::uint64_t pixels = std::uint64_t(frame->width) * std::uint64_t(frame->height);
    if (pixels > limits_.maxPhotoPixels) {
        refuseUpload(response, 200, "the photo is over " + std::to_string(limits_.maxPhotoPixels) + " pixels");
        return;
    }
    // Held until the photo is in its session, which counts it against the sessions' budget.
    const PixelBudget::Held decoding = decodingPixels_.hold(pixels);
    // Decoded, a damaged photo would be made over with its grey or smeared rest.
    if (!jpegReadsWhole(form.photo)) {
        refuseUpload(response, 200, "the photo is cut short, damaged or of a kind libjpeg cannot read");
        return;
    }
    // imdecode takes a byte vector, hence the copy.
    const std::vector<unsigned char> encoded(form.photo.begin(), form.photo.end());
    cv::Mat photo = cv::imdecode(encoded, cv::IMREAD_COLOR);
    if (photo.empty()) {
        refuseUpload(response, 200, "the photo does not decode");
        return;
    }
    const auto landmarks = landmarker_.find(photo);
    if (!landmarks) {
        refuseUpload(response, 200, "no face in the photo");
        return;
    }

    // The SHA-256 of the uploaded bytes is the picture id, so the same photo sent twice gets the
    // same stored name and the same result names.
    const std::string pictureId = sha256Hex(form.photo);
    const std::string photoName = pictureId + ".jpg";
    const FaceMeasures measures = measureFace(photo, *landmarks);
    // The first ranked template becomes the session's current one; course follows it until a
    // makeover picks another.
    const std::vector<std::string> ranked = rankTemplates(form.gender, measures);
    auto session = std::make_shared<Session>(SessionStore::newId(), form.gender, std::move(photo), *landmarks, measures,
                                             pictureId, ranked.front());
    // The photo is stored before the session is added, so a session refused for memory still
    // leaves its photo in the store.
    if (!store_.save(photoName, form.photo)) {
        refuseUpload(response, 500, "cannot store the photo");
        return;
    }
    if (!sessions_.add(session)) {
        refuseUpload(response, 200, "the photo is over the server's memory for sessions");
        return;
    }

    // makeUp and course find the session by this cookie.
    response.set_header("Set-Cookie", SessionStore::setCookieValue(*session));
    response.set_content(uploadAnswer({session->id(), std::string(ResultStore::urlPrefix) + photoName,
                                       baseUrl_ + productPagePath, recommendation(ranked)}),
                         jsonType);
}

void MakeoverService::makeUp(const httplib::Request& request, httplib::Response& response) {
    const std::shared_ptr<Session> session = sessions_.findByCookie(request.get_header_value("Cookie"));
    if (!session) {
        refuseMakeUp(response, 401, "no session: upload a photo first");
        return;
    }
    auto read = readMakeoverForm(request, session->gender());
    if (const auto* refusal = std::get_if<Refusal>(&read)) {
        refuseMakeUp(response, refusal->status, refusal->reason);
        return;
    }
    const MakeoverForm& form = std::get<MakeoverForm>(read);
    const BrowTemplate* brow = templates_.find(form.profile->id);
    if (brow == nullptr) {
        refuseMakeUp(response, 400, "no mask for the template");
        return;
    }

    // A try-on this server has made before is in the store already: the same photo, template and
    // style give the same pictures. Files of an earlier run may come from another renderer, so they
    // are made again.
    const std::string resultFile = resultName(*session, form, "result");
    const std::string lineFile = resultName(*session, form, "line");
    // Reuse needs all three conditions: this run rendered the name, and both files are still in
    // the store. The set starts empty on every start, so files from an earlier run are drawn
    // again.
    if (wasRendered(resultFile) && store_.contains(resultFile) && store_.contains(lineFile)) {
        noteRemark("from the result store");
    } else {
        // The session can build and keep its canvas here, so the session store is told right after
        // that the session's size may have changed.
        const std::shared_ptr<const TryOnCanvas> canvas = session->canvas(templates_, resultQuality);
        sessions_.footprintChanged(*session);
        const auto tryOn = canvas ? canvas->render(session->landmarks(), *brow, form.style) : std::nullopt;
        if (!tryOn) {
            refuseMakeUp(response, 500, "cannot render the try-on");
            return;
        }
        // The name is noted as rendered only after both files are stored, so a failed save leads
        // to a fresh render next time.
        if (!store_.save(resultFile, tryOn->result) || !store_.save(lineFile, tryOn->browLine)) {
            refuseMakeUp(response, 500, "cannot store the result");
            return;
        }
        noteRendered(resultFile);
    }
    // From now on course answers with pictures of this template.
    session->setCurrentTemplate(brow->id);

    // The app drops the first character of "resultURL" and keeps "boutlineURL" from its first "/".
    MakeUpAccepted answer;
    // The leading "." is the character the app drops, so both URLs reach it with the same store
    // prefix.
    answer.resultUrl = "." + std::string(ResultStore::urlPrefix) + resultFile;
    answer.browLineUrl = std::string(ResultStore::urlPrefix) + lineFile;
    answer.scoreAfter = scoreText(fitDistance(*form.profile, session->measures()));
    answer.advice = adviseOn(session->measures(), brow->shape);
    response.set_content(makeUpAnswer(answer), jsonType);
}

bool MakeoverService::wasRendered(const std::string& resultFile) const {
    // Handlers run on the server's threads at the same time, so the set is only read or written
    // under the mutex.
    const std::lock_guard lock(renderedMutex_);
    return rendered_.contains(resultFile);
}

void MakeoverService::noteRendered(const std::string& resultFile) {
    const std::lock_guard lock(renderedMutex_);
    rendered_.insert(resultFile);
}

void MakeoverService::course(const httplib::Request& request, httplib::Response& response) {
    // Only a single field, "trans_data", is accepted. A second field, another field or a missing
    // one leaves which empty, and it is refused.
    const bool onlyTransData = request.params.size() == 1 && request.params.count("trans_data") == 1;
    const std::string which = onlyTransData ? request.params.find("trans_data")->second : std::string();
    if (which != "bheadURL" && which != "btailURL") {
        noteRefusal("\"trans_data\" is neither \"bheadURL\" nor \"btailURL\"");
        response.status = 400;
        response.set_content("\"trans_data\" is neither \"bheadURL\" nor \"btailURL\"", textType);
        return;
    }
    // Course pictures follow the template on show; before any upload, the women's first.
    const std::shared_ptr<Session> session = sessions_.findByCookie(request.get_header_value("Cookie"));
    // Without a session found by the cookie, the first women's template is used.
    const std::string templateId =
        session ? session->currentTemplate() : std::string(templateProfiles(Gender::Woman)[0].id);
    const CoursePart part = which == "bheadURL" ? CoursePart::Head : CoursePart::Tail;
    response.set_content(CoursePictures::pathOf(templateId, part), textType);
}

void MakeoverService::storedFile(const httplib::Request& request, httplib::Response& response) {
    // The path segment captured by the route's pattern.
    const std::string name = request.matches[1];
    const auto bytes = store_.read(name);
    if (!bytes) {
        // A missing file gets a bare 404, with no body and no log note.
        response.status = 404;
        return;
    }
    response.set_content(*bytes, pictureType(name));
}

void MakeoverService::coursePicture(const httplib::Request& request, httplib::Response& response) {
    const auto bytes = courses_.pictureAt(request.path);
    if (!bytes) {
        response.status = 404;
        return;
    }
    response.set_content(*bytes, "image/png");
}

}  // namespace refserver
