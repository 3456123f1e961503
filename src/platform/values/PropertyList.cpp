/*
 * Converts between property lists and Value trees. Binary input is recognized by its leading magic
 * and handed to a separate reader; XML input is size-checked and depth-scanned, then parsed by
 * libplist, whose node tree is walked recursively into Values. Writing builds a libplist node tree
 * from a Value and has libplist print it as XML. The library's allocations are held by the owners
 * from PlistHandles, and in both directions here one element without a counterpart makes the whole
 * conversion yield nothing.
 */
#include "platform/values/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/values/BinaryPropertyList.h"
#include "platform/values/NestingDepth.h"
#include "platform/values/PlistHandles.h"

namespace platform {
namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double secondsFrom1970To2001 = 978307200;

bool isBinaryPropertyList(const Bytes& bytes) {
    constexpr std::string_view magic = "bplist";
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::optional<Value> valueOf(plist_t node);

std::optional<Value> listOf(plist_t node) {
    plist_array_iter rawIterator = nullptr;
    plist_array_new_iter(node, &rawIterator);
    // The library mallocs the iterator; the owner frees it on every return below.
    const MallocPtr<void> iterator(rawIterator);
    List list;
    list.reserve(plist_array_get_size(node));
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator.get(), &item);
        // A null item marks the end of the array.
        if (!item) {
            return list;
        }
        auto value = valueOf(item);
        if (!value) {
            // One unconvertible element fails the whole list.
            return std::nullopt;
        }
        list.push_back(std::move(*value));
    }
}

std::optional<Value> mapOf(plist_t node) {
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(node, &rawIterator);
    const MallocPtr<void> iterator(rawIterator);
    std::vector<Map::Entry> entries;
    for (;;) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator.get(), &rawKey, &item);
        // Owning the key at once frees it even on the early returns below.
        const MallocPtr<char> key(rawKey);
        if (!item) {
            // fromEntries keeps the first position of a repeated key with its last value.
            return Map::fromEntries(std::move(entries));
        }
        auto value = valueOf(item);
        if (!key || !value) {
            return std::nullopt;
        }
        entries.emplace_back(key.get(), std::move(*value));
    }
}

std::optional<Value> valueOf(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return Value(value != 0);
        }
        // The library keeps every integer as 64 unsigned bits; negative ones come back as their
        // two's complement.
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Casting back restores negative integers: 2^64 - 1 reads as -1, matching the cast in
            // nodeOf.
            return Value(static_cast<std::int64_t>(value));
        }
        // Keyed archives refer to their objects by number; the number is all we keep.
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return Value(static_cast<std::int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return Value(value);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // Building from the reported length keeps any NUL characters inside the text.
            return Value(text ? std::string(text, length) : std::string());
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const auto* data = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
            return Value(data ? Bytes(data, data + length) : Bytes());
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0;
            std::int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // The library truncates the seconds toward zero and gives the fraction without its sign.
            const double fraction = (seconds < 0 ? -1 : 1) * (microseconds / 1e6);
            return Value(Date{seconds + fraction + secondsFrom1970To2001});
        }
        case PLIST_ARRAY: return listOf(node);
        case PLIST_DICT: return mapOf(node);
        // Other node types have no Value form, and the failure travels up through each enclosing
        // list and map.
        default: return std::nullopt;
    }
}

PlistNode dateNode(const Date& date) {
    const double since2001 = date.secondsSince1970 - secondsFrom1970To2001;
    // Flooring keeps the fraction non-negative: -1.5 becomes -2 seconds plus 500000 microseconds.
    double seconds = std::floor(since2001);
    auto microseconds = std::llround((since2001 - seconds) * 1e6);
    // Rounding can reach a full second: 5.9999996 gives 5 seconds and 1000000 microseconds,
    // carried to 6 and 0.
    if (microseconds == 1'000'000) {
        seconds += 1;
        microseconds = 0;
    }
    // Seconds outside the int32 range cannot be stored, so the date and anything holding it has no
    // node; the negated test also turns NaN away.
    if (!(seconds >= std::numeric_limits<std::int32_t>::min() && seconds <= std::numeric_limits<std::int32_t>::max())) {
        return nullptr;
    }
    return PlistNode(plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(microseconds)));
}

PlistNode nodeOf(const Value& value);

PlistNode arrayNode(const List& list) {
    PlistNode array(plist_new_array());
    for (const Value& element : list) {
        PlistNode item = nodeOf(element);
        if (!item) {
            return nullptr;
        }
        // release hands the child to the array; on an early return the array's owner frees it
        // along with the children appended so far.
        plist_array_append_item(array.get(), item.release());
    }
    return array;
}

PlistNode dictNode(const Map& map) {
    PlistNode dict(plist_new_dict());
    for (const auto& [key, element] : map) {
        PlistNode item = nodeOf(element);
        if (!item) {
            return nullptr;
        }
        plist_dict_set_item(dict.get(), key.c_str(), item.release());
    }
    return dict;
}

PlistNode nodeOf(const Value& value) {
    switch (value.kind()) {
        // A null Value has no node, which also fails any list or map containing it.
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Boolean: return PlistNode(plist_new_bool(*value.boolean() ? 1 : 0));
        // Negative integers are stored as their two's complement, the form valueOf casts back.
        case Value::Kind::Integer: return PlistNode(plist_new_uint(static_cast<std::uint64_t>(*value.integer())));
        case Value::Kind::Real: return PlistNode(plist_new_real(*value.real()));
        case Value::Kind::Text: return PlistNode(plist_new_string(value.text()->c_str()));
        case Value::Kind::Bytes: {
            const Bytes& bytes = *value.bytes();
            // An empty vector's data() may be null, so a one-byte static array gives the library a
            // valid pointer alongside a size of zero.
            static constexpr char empty[1] = {};
            const char* data = bytes.empty() ? empty : reinterpret_cast<const char*>(bytes.data());
            return PlistNode(plist_new_data(data, bytes.size()));
        }
        case Value::Kind::Date: return dateNode(*value.date());
        case Value::Kind::List: return arrayNode(*value.list());
        case Value::Kind::Map: return dictNode(*value.map());
    }
    return nullptr;
}

}  // namespace

std::optional<Value> parsePropertyList(const Bytes& bytes) {
    // The library's binary reader trusts what it reads (a key of UTF-16 text holding U+0000 trips
    // an assertion inside it), so binary lists never reach it; XML goes to it after our own scan.
    if (isBinaryPropertyList(bytes)) {
        return parseBinaryPropertyList(bytes);
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The library takes a 32-bit length, and the depth scan keeps its recursion bounded.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max() ||
        !xmlPropertyListNestsWithin(text, maxNestingDepth)) {
        return std::nullopt;
    }
    plist_t rawRoot = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &rawRoot);
    const PlistNode root(rawRoot);
    // A null root means the library could not parse the text.
    if (!root) {
        return std::nullopt;
    }
    return valueOf(root.get());
}

std::optional<std::string> toXmlPropertyList(const Value& value) {
    const PlistNode root = nodeOf(value);
    if (!root) {
        return std::nullopt;
    }
    char* rawXml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &rawXml, &length);
    const PlistXml xml(rawXml);
    if (!xml) {
        return std::nullopt;
    }
    return std::string(xml.get(), length);
}

}  // namespace platform
