#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "makeover/JsonAnswer.h"

namespace velorin {

// The makeover server's answer to the photo upload.
struct UploadAnswer {
    AnswerVerdict verdict = AnswerVerdict::Failed;
    // The answer's JSON object, as read; a refusal says why under "reason".
    platform::Map fields;

    // Read from an accepted answer only.
    std::optional<std::string> pictureId;
    std::optional<std::string> externalLink;
    std::vector<std::string> recommendedTemplateIds;
};

UploadAnswer readUploadAnswer(int statusCode, std::string_view body, std::int64_t womanManFlag);

// The 64 characters of "newFileURL" that end 4 characters before its end. Nothing for a text shorter
// than 68 characters, which no server answer should hold. Characters are bytes: the server's paths
// are ASCII.
std::optional<std::string> pictureIdFromNewFileURL(std::string_view newFileURL);

// "recommend" cut into template ids of 4 characters for a woman (womanManFlag 0) and 5 for a man, in
// their order. A trailing piece shorter than an id names no template and is dropped.
std::vector<std::string> templateIdsFromRecommend(std::string_view recommend, std::int64_t womanManFlag);

}  // namespace velorin
