#pragma once

#include <string_view>

#include "platform/values/Value.h"

namespace velorin {

// How the makeover server's answer to an upload or a makeover request counts.
enum class AnswerVerdict {
    // Status 200 and a JSON object whose "header" is the text "success".
    Accepted,
    // Status 200, but the body is no JSON object or its "header" is anything else.
    Refused,
    // Any other status: the body is not read.
    Failed,
};

struct JsonAnswer {
    AnswerVerdict verdict = AnswerVerdict::Failed;
    // The body's JSON object; empty when the status was not 200 or the body holds no object.
    platform::Map fields;
};

// The status is tested first, so a "success" body under another status still fails.
JsonAnswer readJsonAnswer(int statusCode, std::string_view body);

}  // namespace velorin
