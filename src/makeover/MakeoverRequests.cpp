/*
 * Builds each makeover request from a Settings of tag, timeout, retries and connection reuse,
 * applied by configured. Form requests look their address up in the parameter table, cap the
 * answer size and are null when the address is missing. Image requests take a ready address and
 * are always built. textOf turns a brow setting held as text, a whole number or a real into form
 * text.
 */
#include "makeover/MakeoverRequests.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <utility>

namespace velorin {

namespace {

// One set per sending place; the tag is how the screen that is the delegate tells its answers
// apart.
struct Settings {
    int tag;
    double timeOutSeconds;
    int retriesOnTimeOut;
    bool persistentConnection;
};

// Hands back the same request, so a builder can wrap the factory call and keep going.
template <typename Request>
std::shared_ptr<Request> configured(std::shared_ptr<Request> request, const Settings& settings) {
    request->setTag(settings.tag);
    request->setTimeOutSeconds(settings.timeOutSeconds);
    request->setNumberOfTimesToRetryOnTimeout(settings.retriesOnTimeOut);
    request->setShouldAttemptPersistentConnection(settings.persistentConnection);
    return request;
}

// Callers must check for null. The size cap is set only here, so the image requests below carry
// none.
std::shared_ptr<platform::FormDataRequest> formRequest(const ParameterTable& table, std::string_view addressName,
                                                       const Settings& settings) {
    std::optional<std::string> address = addressNamed(table, addressName);
    if (!address) {
        return nullptr;
    }
    auto request = configured(platform::FormDataRequest::requestWithURL(std::move(*address)), settings);
    request->setMaxResponseBytes(kTextAnswerMaxBytes);
    return request;
}

std::shared_ptr<platform::HttpRequest> imageRequest(std::string address, const Settings& settings) {
    return configured(platform::HttpRequest::requestWithURL(std::move(address)), settings);
}

// Text as it is; a number (a configuration may write the density as one) in its shortest form
// that reads back as the same number, "0.5" or "1".
std::optional<std::string> textOf(const platform::Map& keys, std::string_view key) {
    const platform::Value& value = keys.get(key);
    if (const std::string* text = value.text()) {
        return *text;
    }
    // 32 characters hold any 64-bit integer and the shortest form of any double, so written.ptr
    // marks the end of the text.
    char digits[32];
    std::to_chars_result written{};
    if (const std::int64_t* whole = value.integer()) {
        written = std::to_chars(std::begin(digits), std::end(digits), *whole);
    } else if (const double* real = value.real()) {
        written = std::to_chars(std::begin(digits), std::end(digits), *real);
    } else {
        // Any other kind of value gives nothing, and the caller then falls back or leaves the key
        // out.
        return std::nullopt;
    }
    return std::string(digits, written.ptr);
}

// The client's defaults, for the settings the advice screen leaves alone.
constexpr double kDefaultTimeOutSeconds = 10;
constexpr int kDefaultRetries = 0;
constexpr bool kDefaultPersistentConnection = true;

}  // namespace

// Path tags 20 and 30 sit apart from picture tags 2 and 3, so one delegate can tell a path answer
// from a picture answer. Any picture other than BrowHead gets the tail's tag.
int coursePathTag(CoursePicture picture) {
    return picture == CoursePicture::BrowHead ? 20 : 30;
}

int coursePictureTag(CoursePicture picture) {
    return picture == CoursePicture::BrowHead ? 2 : 3;
}

// Example: user "abc" on model "X1" gives "abc(X1)".
std::string uploadFileName(std::string_view userId, std::string_view model) {
    return std::string(userId) + "(" + std::string(model) + ")";
}

std::shared_ptr<platform::FormDataRequest> makePhotoUploadRequest(const ParameterTable& table,
                                                                  std::int64_t womanManFlag,
                                                                  platform::Bytes jpeg, std::string_view userId,
                                                                  std::string_view model) {
    // Any nonzero flag, not only 1, is sent as "man"; the JPEG bytes are moved into the form.
    auto request = formRequest(table, "upLoadImageURL", {UploadScreenTag::photoUpload, 20, 1, false});
    if (request) {
        request->addPostValue("sex", womanManFlag == 0 ? "woman" : "man");
        request->addData(std::move(jpeg), uploadFileName(userId, model), "image/jpeg", "upfile");
    }
    return request;
}

std::shared_ptr<platform::FormDataRequest> makeUploadScreenMakeoverRequest(const ParameterTable& table,
                                                                           const platform::Map& browAdjustKeys,
                                                                           std::int64_t womanManFlag) {
    auto request = formRequest(table, "makeUpURLnew", {UploadScreenTag::makeover, 20, 1, false});
    if (request) {
        // Each key takes the setting's text or its fallback. A density stored as the number 0.5 is
        // sent as "0.5", and an absent color is sent as "black". A nonzero flag picks the man's
        // template, matching the upload's "sex".
        const std::pair<const char*, const char*> fields[] = {
            {"templateID", womanManFlag != 0 ? "NJ001" : "B004"},
            {"browSize", "M"},
            {"density", "0.7"},
            {"color", "black"},
        };
        for (const auto& [key, fallback] : fields) {
            request->addPostValue(key, textOf(browAdjustKeys, key).value_or(fallback));
        }
    }
    return request;
}

std::shared_ptr<platform::FormDataRequest> makeResultScreenMakeoverRequest(const ParameterTable& table,
                                                                           const platform::Map& browAdjustKeys) {
    auto request = formRequest(table, "makeUpURLnew", {ResultScreenTag::makeover, 20, 1, false});
    if (request) {
        // Unlike the upload screen's request, a missing key is left out, so the server sees only
        // the settings present.
        for (const char* key : {"density", "templateID", "color", "browSize"}) {
            if (std::optional<std::string> value = textOf(browAdjustKeys, key)) {
                request->addPostValue(key, std::move(*value));
            }
        }
    }
    return request;
}

std::shared_ptr<platform::FormDataRequest> makeCoursePathRequest(const ParameterTable& table, CoursePicture picture) {
    // The long 60 s timeout is the only setting that departs from the client's defaults.
    auto request = formRequest(table, "makeUpBrowCourse",
                               {coursePathTag(picture), 60, kDefaultRetries, kDefaultPersistentConnection});
    if (request) {
        request->addPostValue("trans_data", picture == CoursePicture::BrowHead ? "bheadURL" : "btailURL");
    }
    return request;
}

// No retry here, unlike the result screen's fetch of the same kind of image.
std::shared_ptr<platform::HttpRequest> makeUploadScreenResultImageRequest(std::string address) {
    return imageRequest(std::move(address), {UploadScreenTag::resultImage, 20, 0, false});
}

std::shared_ptr<platform::HttpRequest> makeResultScreenResultImageRequest(std::string address) {
    return imageRequest(std::move(address), {ResultScreenTag::resultImage, 30, 1, false});
}

std::shared_ptr<platform::HttpRequest> makeBrowLineImageRequest(std::string address) {
    return imageRequest(std::move(address), {ResultScreenTag::browLineImage, 30, 1, false});
}

// Takes the 10 s timeout, no retry and a kept connection from the defaults.
std::shared_ptr<platform::HttpRequest> makeCoursePictureRequest(std::string address, CoursePicture picture) {
    return imageRequest(std::move(address), {coursePictureTag(picture), kDefaultTimeOutSeconds, kDefaultRetries,
                                             kDefaultPersistentConnection});
}

}  // namespace velorin
