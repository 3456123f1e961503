/*
 * Reads a makeover answer by the shared JSON rules and keeps its fields.
 */
#include "makeover/MakeUpAnswer.h"

namespace velorin {

MakeUpAnswer readMakeUpAnswer(int statusCode, std::string_view body) {
    JsonAnswer json = readJsonAnswer(statusCode, body);
    return {json.verdict, std::move(json.fields)};
}

}  // namespace velorin
