/*
 * Sorts a server answer into a verdict, parsing the body only after status 200.
 */
#include "makeover/JsonAnswer.h"

#include <optional>
#include <utility>

#include "platform/values/Json.h"

namespace velorin {

JsonAnswer readJsonAnswer(int statusCode, std::string_view body) {
    if (statusCode != 200) {
        return {AnswerVerdict::Failed, {}};
    }
    std::optional<platform::Value> parsed = platform::parseJson(body);
    platform::Map* object = parsed ? parsed->map() : nullptr;
    if (object == nullptr) {
        return {AnswerVerdict::Refused, {}};
    }
    // A missing or non-text "header" counts as refused, but the parsed object is still handed back
    // in the fields.
    const std::string* header = object->get("header").text();
    const bool accepted = header != nullptr && *header == "success";
    return {accepted ? AnswerVerdict::Accepted : AnswerVerdict::Refused, std::move(*object)};
}

}  // namespace velorin
