/*
 * Converts between JSON text and Value trees through nlohmann's ordered_json, so object keys keep
 * their order in both directions. Parsing runs the cheap nesting-depth scan first, then the
 * non-throwing parser, then a recursive walk that maps each JSON type onto a Value kind. Writing
 * walks a Value the other way, turning bytes into base64 text and dates into seconds, and dumps
 * compactly.
 */
#include "platform/values/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/values/Base64.h"
#include "platform/values/NestingDepth.h"

namespace platform {
namespace {

using Document = nlohmann::ordered_json;

Value valueOf(const Document& document) {
    switch (document.type()) {
        case Document::value_t::boolean: return document.get<bool>();
        case Document::value_t::number_integer: return document.get<std::int64_t>();
        case Document::value_t::number_unsigned: {
            const auto number = document.get<std::uint64_t>();
            // Unsigned numbers past the int64 range fall back to a double, so 18446744073709551615
            // becomes about 1.8446744073709552e19 and loses exact digits; smaller ones stay
            // integers.
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::int64_t>(number);
            }
            return static_cast<double>(number);
        }
        case Document::value_t::number_float: return document.get<double>();
        case Document::value_t::string: return document.get_ref<const std::string&>();
        case Document::value_t::array: {
            List list;
            list.reserve(document.size());
            for (const Document& element : document) {
                list.push_back(valueOf(element));
            }
            return list;
        }
        case Document::value_t::object: {
            Map map;
            for (const auto& [key, element] : document.items()) {
                map.set(key, valueOf(element));
            }
            return map;
        }
        // JSON null, and any type not listed above, becomes the null Value.
        default: return Value();
    }
}

// Whole seconds are written without a fraction, as servers expect a timestamp to look.
Document secondsOf(const Date& date) {
    const double seconds = date.secondsSince1970;
    constexpr double int64Bound = 9223372036854775808.0;
    // The bound is 2^63, the first double past int64's range, so the cast is defined; 1700000000.0
    // is written as 1700000000, while 1.5 or 1e19 stays a floating number.
    if (std::trunc(seconds) == seconds && seconds >= -int64Bound && seconds < int64Bound) {
        return static_cast<std::int64_t>(seconds);
    }
    return seconds;
}

Document documentOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Boolean: return *value.boolean();
        case Value::Kind::Integer: return *value.integer();
        case Value::Kind::Real: return *value.real();
        case Value::Kind::Text: return *value.text();
        case Value::Kind::Bytes: return encodeBase64(*value.bytes());
        case Value::Kind::Date: return secondsOf(*value.date());
        case Value::Kind::List: {
            Document array = Document::array();
            for (const Value& element : *value.list()) {
                array.push_back(documentOf(element));
            }
            return array;
        }
        case Value::Kind::Map: {
            Document object = Document::object();
            for (const auto& [key, element] : *value.map()) {
                // Keys go out in the Map's own order, which ordered_json preserves in the output.
                object[key] = documentOf(element);
            }
            return object;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Value> parseJson(std::string_view text) {
    if (!jsonNestsWithin(text, maxNestingDepth)) {
        return std::nullopt;
    }
    // Passing false makes the parser mark bad input as discarded instead of throwing; no callback
    // is used.
    const auto document = Document::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return valueOf(document);
}

std::string toJson(const Value& value) {
    // Text that is not UTF-8 has no JSON form; replacing the bad bytes keeps the writer from throwing.
    return documentOf(value).dump(-1, ' ', false, Document::error_handler_t::replace);
}

}  // namespace platform
