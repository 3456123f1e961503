#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;

using Bytes = std::vector<std::uint8_t>;
using List = std::vector<Value>;

// A point in time, in seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// A map from text keys to values that keeps its keys in the order they were read or first inserted.
class Map {
public:
    using Entry = std::pair<std::string, Value>;

    Map() = default;
    Map(std::initializer_list<Entry> entries);
    // The entries in their order; a key that comes again replaces the earlier value in its place.
    // Linear in the count, for maps read from outside.
    static Map fromEntries(std::vector<Entry> entries);

    // The value under the key, or nullptr when the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value under the key, or a null value when the key is absent.
    const Value& get(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Replaces the value in place when the key exists (keeping its position), appends it otherwise.
    void set(std::string key, Value value);
    bool erase(std::string_view key);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    friend bool operator==(const Map&, const Map&);

private:
    std::vector<Entry> entries_;
};

// Mutable maps and lists that several owners change in place. Everything else is a Value, which
// copies deeply: a Value never changes behind its holder's back.
using SharedMap = std::shared_ptr<Map>;
using SharedList = std::shared_ptr<List>;
SharedMap makeSharedMap(Map contents = {});
SharedList makeSharedList(List contents = {});

// One property-list or JSON datum.
class Value {
public:
    enum class Kind { Null, Boolean, Integer, Real, Text, Bytes, Date, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : data_(value) {}
    Value(int value) : data_(std::int64_t{value}) {}
    Value(std::int64_t value) : data_(value) {}
    Value(double value) : data_(value) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(platform::Bytes bytes) : data_(std::move(bytes)) {}
    Value(platform::Date date) : data_(date) {}
    Value(platform::List list) : data_(std::move(list)) {}
    Value(platform::Map map) : data_(std::move(map)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }

    // Exact-kind access: nullptr when the value is of another kind.
    const bool* boolean() const { return std::get_if<bool>(&data_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&data_); }
    const double* real() const { return std::get_if<double>(&data_); }
    const std::string* text() const { return std::get_if<std::string>(&data_); }
    const platform::Bytes* bytes() const { return std::get_if<platform::Bytes>(&data_); }
    const platform::Date* date() const { return std::get_if<platform::Date>(&data_); }
    const platform::List* list() const { return std::get_if<platform::List>(&data_); }
    const platform::Map* map() const { return std::get_if<platform::Map>(&data_); }
    platform::List* list() { return std::get_if<platform::List>(&data_); }
    platform::Map* map() { return std::get_if<platform::Map>(&data_); }

    // Lenient readers, as the app reads configuration and answers.
    // A number, or text holding one: its integer value (text is read up to the first non-digit).
    std::optional<std::int64_t> integerValue() const;
    // A boolean, a number (non-zero is true) or text ("Y", "y", "T", "t" or a digit 1-9 after
    // white space, a sign and leading zeros is true).
    std::optional<bool> boolValue() const;
    // A number, or text read as a 32-bit float up to the first character that is not part of a number.
    std::optional<float> floatValue() const;
    std::optional<double> doubleValue() const;

    // The element at the index of a list, or a null value.
    const Value& operator[](std::size_t index) const;
    // The value under the key of a map, or a null value.
    const Value& operator[](std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, platform::Bytes, platform::Date,
                 platform::List, platform::Map>
        data_;
};

const Value& nullValue();

}  // namespace platform
