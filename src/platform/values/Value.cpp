/*
 * Implements the insertion-ordered Map of Value and the Value conversions. A Map is a vector of
 * key-value entries searched linearly; set and fromEntries keep its keys unique. The conversion
 * views turn booleans, integers, reals and text into one another, saturating where a number does
 * not fit and using the NumberText prefix readers for text; other kinds yield nothing. Lookups
 * that miss return a shared static null.
 */
#include "platform/values/Value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/values/NumberText.h"

namespace platform {
namespace {

std::int64_t truncatedTowardZero(double real) {
    // NaN compares false with both bounds, so it is caught first and read as 0.
    if (std::isnan(real)) {
        return 0;
    }
    constexpr double twoToThe63 = 9223372036854775808.0;
    // -2^63 itself still fits int64, hence >= here but < below; 1e19 gives the int64 maximum and
    // -2.9 gives -2.
    if (real >= twoToThe63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (real < -twoToThe63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(real);
}

}  // namespace

Map::Map(std::initializer_list<Entry> entries) {
    // Going through set lets a repeated key keep its first position and take the later value.
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

Map Map::fromEntries(std::vector<Entry> entries) {
    Map map;
    map.entries_.reserve(entries.size());
    // Views into the kept keys stay valid: the reserved vector never moves its elements.
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(entries.size());
    // A hash index keeps this linear, where calling set per entry would rescan the vector each
    // time; [a=1, b=2, a=3] gives a=3, b=2 in that order.
    for (auto& [key, value] : entries) {
        const auto found = positions.find(key);
        if (found != positions.end()) {
            map.entries_[found->second].second = std::move(value);
            continue;
        }
        map.entries_.emplace_back(std::move(key), std::move(value));
        positions.emplace(map.entries_.back().first, map.entries_.size() - 1);
    }
    return map;
}

const Value* Map::find(std::string_view key) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& entry) {
        return entry.first == key;
    });
    return found == entries_.end() ? nullptr : &found->second;
}

Value* Map::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

const Value& Map::get(std::string_view key) const {
    const Value* value = find(key);
    return value ? *value : nullValue();
}

void Map::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
    } else {
        entries_.emplace_back(std::move(key), std::move(value));
    }
}

bool Map::erase(std::string_view key) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& entry) {
        return entry.first == key;
    });
    if (found == entries_.end()) {
        return false;
    }
    // Erasing shifts later entries down, so the rest keep their order.
    entries_.erase(found);
    return true;
}

// Equal as dictionaries: the same keys with equal values, in any order.
bool operator==(const Map& left, const Map& right) {
    if (left.size() != right.size()) {
        return false;
    }
    // With unique keys on both sides, equal sizes plus every left key found with an equal value
    // means the key sets match.
    return std::all_of(left.begin(), left.end(), [&right](const Map::Entry& entry) {
        const Value* other = right.find(entry.first);
        return other && *other == entry.second;
    });
}

SharedMap makeSharedMap(Map contents) {
    return std::make_shared<Map>(std::move(contents));
}

SharedList makeSharedList(List contents) {
    return std::make_shared<List>(std::move(contents));
}

std::optional<std::int64_t> Value::integerValue() const {
    switch (kind()) {
        case Kind::Boolean: return *boolean() ? 1 : 0;
        case Kind::Integer: return *integer();
        case Kind::Real: return truncatedTowardZero(*real());
        // Text reads its leading integer, so "  -42abc" gives -42.
        case Kind::Text: return leadingInteger(*text());
        default: return std::nullopt;
    }
}

std::optional<bool> Value::boolValue() const {
    switch (kind()) {
        case Kind::Boolean: return *boolean();
        case Kind::Integer: return *integer() != 0;
        // NaN compares unequal to zero and so reads as true.
        case Kind::Real: return *real() != 0;
        case Kind::Text: return leadingTruth(*text());
        default: return std::nullopt;
    }
}

std::optional<float> Value::floatValue() const {
    switch (kind()) {
        case Kind::Boolean: return *boolean() ? 1.0f : 0.0f;
        case Kind::Integer: return static_cast<float>(*integer());
        case Kind::Real: return static_cast<float>(*real());
        case Kind::Text: return leadingFloat(*text());
        default: return std::nullopt;
    }
}

std::optional<double> Value::doubleValue() const {
    switch (kind()) {
        case Kind::Boolean: return *boolean() ? 1.0 : 0.0;
        case Kind::Integer: return static_cast<double>(*integer());
        case Kind::Real: return *real();
        case Kind::Text: return leadingDouble(*text());
        default: return std::nullopt;
    }
}

const Value& Value::operator[](std::size_t index) const {
    const platform::List* elements = list();
    // A non-list or an index past the end yields the shared null instead of failing.
    return elements && index < elements->size() ? (*elements)[index] : nullValue();
}

const Value& Value::operator[](std::string_view key) const {
    const platform::Map* entries = map();
    return entries ? entries->get(key) : nullValue();
}

const Value& nullValue() {
    // A function-local static lives until exit, so references returned by get and operator[] stay
    // valid.
    static const Value null;
    return null;
}

}  // namespace platform
