/*
 * Serializes the upload and makeover results into the JSON bodies the app reads. Every answer,
 * whether a success or a refusal, is built by the same field function, so both carry the same
 * keys. Refusals fill those keys from default-constructed results, giving empty strings, and the
 * makeover refusal also nulls all the advice fields.
 */
#include "server/Answers.h"

#include <nlohmann/json.hpp>

namespace refserver {

namespace {

using nlohmann::json;

// The indent of -1 gives compact output, and ensure_ascii false keeps Chinese text as raw UTF-8.
// With the replace handler, invalid UTF-8 becomes U+FFFD instead of making dump throw.
std::string text(const json& answer) { return answer.dump(-1, ' ', false, json::error_handler_t::replace); }

// An advice text that is absent is sent as JSON null, not as an empty string.
json textOrNull(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

json uploadFields(const std::string& header, const std::string& reason, const UploadAccepted& upload) {
    return json{{"header", header},
                {"reason", reason},
                {"sessionID", upload.sessionId},
                {"newFileURL", upload.newFileUrl},
                {"externalLink", upload.externalLink},
                {"recommend", upload.recommend}};
}

json makeUpFields(const std::string& header, const MakeUpAccepted& makeUp, bool withAdvice) {
    const Advice& advice = makeUp.advice;
    // The plain string fields convert to optional on the way into this lambda, so all five advice
    // fields pass through one path. When withAdvice is false, every one of them becomes null.
    const auto field = [&](const std::optional<std::string>& value) {
        return withAdvice ? textOrNull(value) : json(nullptr);
    };
    return json{{"header", header},
                {"resultURL", makeUp.resultUrl},
                {"scoreAfter", makeUp.scoreAfter},
                {"boutlineURL", makeUp.browLineUrl},
                {"faceType", field(advice.faceType)},
                {"faceFeature", field(advice.faceFeature)},
                {"difference", field(advice.difference)},
                {"browHeight", field(advice.browHeight)},
                {"browThickness", field(advice.browThickness)}};
}

}  // namespace

std::string uploadAnswer(const UploadAccepted& upload) { return text(uploadFields("success", "", upload)); }

// The empty braces give a default UploadAccepted, so every field except "header" and "reason" is
// an empty string.
std::string uploadRefusal(const std::string& reason) { return text(uploadFields("fail", reason, {})); }

std::string makeUpAnswer(const MakeUpAccepted& makeUp) { return text(makeUpFields("success", makeUp, true)); }

std::string makeUpRefusal() { return text(makeUpFields("fail", {}, false)); }

}  // namespace refserver
