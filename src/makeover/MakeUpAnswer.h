#pragma once

#include <string_view>

#include "makeover/JsonAnswer.h"

namespace velorin {

// The makeover server's answer to a makeover request. An accepted answer is kept whole: the result
// and advice screens read its "resultURL", "boutlineURL", "scoreAfter" and advice texts.
struct MakeUpAnswer {
    AnswerVerdict verdict = AnswerVerdict::Failed;
    platform::Map fields;
};

MakeUpAnswer readMakeUpAnswer(int statusCode, std::string_view body);

}  // namespace velorin
