/*
 * Helpers shared by the value tests. keysOf lists a Map's keys in iteration order, or none when
 * the Value is not a Map, and nestedLists builds the expected value for the deep-nesting tests.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/values/Value.h"

namespace platform {

inline std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

inline std::vector<std::string> keysOf(const Value& value) {
    return value.map() ? keysOf(*value.map()) : std::vector<std::string>{};
}

// Lists inside lists, `depth` levels in all, the innermost empty.
inline Value nestedLists(int depth) {
    // Depth 1 gives List{} and depth 3 gives List{List{List{}}}; depth 0 or less also gives
    // List{}.
    Value value = List{};
    for (int level = 1; level < depth; ++level) {
        value = List{value};
    }
    return value;
}

}  // namespace platform
