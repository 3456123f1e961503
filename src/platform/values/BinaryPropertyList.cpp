/*
 * Turns a binary property list into a Value tree. parseBinaryPropertyList checks the magic and the
 * tractability test, has BinaryPlistObjects read the trailer, then walks from the top object with
 * a Reader that recurses through containers and refuses any object once depth passes
 * maxNestingDepth. One Reader serves the whole walk, so its byte budget counts text and data over
 * every reference, even when several references point to one object. A failure anywhere makes the
 * whole parse yield nothing.
 */
#include "platform/values/BinaryPropertyList.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/values/BinaryPlistObjects.h"
#include "platform/values/NestingDepth.h"

namespace platform {
namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double secondsFrom1970To2001 = 978307200;
// Text and data shared by many references unfold into one copy per reference; past this many
// bytes in all, the file is refused rather than allowed to fill the memory.
constexpr std::uint64_t kLargestUnfoldedPayload = 64u << 20;

// Marker types held in the high nibble; the container types come from BinaryPlistObjects.
constexpr unsigned kSimpleType = 0x0, kIntegerType = 0x1, kRealType = 0x2, kDateType = 0x3, kDataType = 0x4,
                   kAsciiType = 0x5, kUtf16Type = 0x6, kUidType = 0x8;

// Encodes a code point as one to four UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
void appendUtf8(std::string& text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

class Reader {
public:
    explicit Reader(const BinaryPlistObjects& objects) : objects_(objects) {}

    // Dispatches on the marker's type: arrays and sets both become a List, and any unknown type
    // fails.
    std::optional<Value> value(std::uint64_t object, std::size_t depth) {
        const auto header = objects_.header(object);
        if (!header || depth > maxNestingDepth) {
            return std::nullopt;
        }
        switch (header->type) {
            case kSimpleType: return simple(header->low);
            case kIntegerType: return integer(*header);
            case kRealType: return real(*header);
            case kDateType: return date(*header);
            case kDataType: return data(*header);
            case kAsciiType: return ascii(*header);
            case kUtf16Type: return utf16(*header);
            case kUidType: return uid(*header);
            case BinaryPlistObjects::kArrayType:
            case BinaryPlistObjects::kSetType: return list(object, depth);
            case BinaryPlistObjects::kDictType: return map(object, depth);
            default: return std::nullopt;
        }
    }

private:
    static std::optional<Value> simple(unsigned low) {
        constexpr unsigned falseValue = 0x8, trueValue = 0x9;
        // Only the false and true markers are accepted; every other simple marker fails.
        if (low == falseValue || low == trueValue) {
            return Value(low == trueValue);
        }
        return std::nullopt;
    }

    // 1, 2 and 4 bytes are unsigned, 8 bytes signed; of 16 bytes the low 8 count.
    std::optional<Value> integer(const BinaryPlistObjects::Header& header) const {
        // low is the power of two of the size, so 0 to 4 give 1 to 16 bytes.
        if (header.low > 4) {
            return std::nullopt;
        }
        const unsigned size = 1u << header.low;
        const unsigned kept = size > 8 ? 8 : size;
        // For 16 bytes the read starts eight bytes in, keeping the low half, while the holds test
        // still requires all 16 bytes to be present.
        const auto number = objects_.bigEndian(header.contents + (size - kept), kept);
        if (!number || !objects_.holds(header.contents, size)) {
            return std::nullopt;
        }
        // The cast turns an 8-byte value with its top bit set into a negative number.
        return Value(static_cast<std::int64_t>(*number));
    }

    // low 2 reads a 4-byte float widened to double, and low 3 reads an 8-byte double; any other
    // size fails.
    std::optional<double> floatingPoint(std::uint64_t offset, unsigned low) const {
        if (low == 2) {
            const auto bits = objects_.bigEndian(offset, 4);
            return bits ? std::optional<double>(std::bit_cast<float>(static_cast<std::uint32_t>(*bits))) : std::nullopt;
        }
        if (low == 3) {
            const auto bits = objects_.bigEndian(offset, 8);
            return bits ? std::optional<double>(std::bit_cast<double>(*bits)) : std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<Value> real(const BinaryPlistObjects::Header& header) const {
        const auto number = floatingPoint(header.contents, header.low);
        return number ? std::optional<Value>(Value(*number)) : std::nullopt;
    }

    std::optional<Value> date(const BinaryPlistObjects::Header& header) const {
        const auto seconds = floatingPoint(header.contents, header.low);
        if (!seconds) {
            return std::nullopt;
        }
        // Date counts from 1970, so 0 in the file becomes 978307200.
        return Value(Date{*seconds + secondsFrom1970To2001});
    }

    bool spend(std::uint64_t bytes) {
        // Written as a subtraction so the sum cannot overflow; unfolded_ never exceeds the limit.
        if (bytes > kLargestUnfoldedPayload - unfolded_) {
            return false;
        }
        unfolded_ += bytes;
        return true;
    }

    std::optional<Value> data(const BinaryPlistObjects::Header& header) {
        // Bounds are checked before spending, so a data object that does not fit spends nothing.
        if (!objects_.holds(header.contents, header.count) || !spend(header.count)) {
            return std::nullopt;
        }
        const auto* start = objects_.bytes().data() + header.contents;
        return Value(Bytes(start, start + header.count));
    }

    std::optional<Value> ascii(const BinaryPlistObjects::Header& header) {
        if (!objects_.holds(header.contents, header.count) || !spend(header.count)) {
            return std::nullopt;
        }
        const auto* start = reinterpret_cast<const char*>(objects_.bytes().data() + header.contents);
        std::string text(start, header.count);
        for (const char c : text) {
            // Any byte with the high bit set makes the text fail.
            if (static_cast<unsigned char>(c) >= 0x80) {
                return std::nullopt;
            }
        }
        return Value(std::move(text));
    }

    // Big-endian UTF-16; a surrogate without its partner is broken text.
    std::optional<Value> utf16(const BinaryPlistObjects::Header& header) {
        // The first test keeps count * 2 and count * 3 from overflowing; each unit makes at most
        // three UTF-8 bytes, so the spend covers the largest possible result.
        if (header.count > objects_.bytes().size() / 2 || !objects_.holds(header.contents, header.count * 2) ||
            !spend(header.count * 3)) {
            return std::nullopt;
        }
        std::string text;
        text.reserve(header.count * 3);
        for (std::uint64_t unit = 0; unit < header.count; ++unit) {
            // The dereference cannot fail because the holds test covered every unit.
            std::uint32_t codePoint = *objects_.bigEndian(header.contents + unit * 2, 2);
            if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                return std::nullopt;
            }
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                // A high surrogate in the last unit has no partner.
                if (++unit == header.count) {
                    return std::nullopt;
                }
                const std::uint32_t low = *objects_.bigEndian(header.contents + unit * 2, 2);
                if (low < 0xDC00 || low > 0xDFFF) {
                    return std::nullopt;
                }
                // For example, 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(text, codePoint);
        }
        return Value(std::move(text));
    }

    // Keyed archives refer to their objects by number; the number is all we keep.
    std::optional<Value> uid(const BinaryPlistObjects::Header& header) const {
        // A UID's low nibble is its size minus one, so 1 to 16 bytes; as with integers, only the
        // last eight are read.
        const unsigned size = header.low + 1;
        const unsigned kept = size > 8 ? 8 : size;
        const auto number = objects_.bigEndian(header.contents + (size - kept), kept);
        if (!number || !objects_.holds(header.contents, size)) {
            return std::nullopt;
        }
        return Value(static_cast<std::int64_t>(*number));
    }

    std::optional<Value> list(std::uint64_t object, std::size_t depth) {
        const auto references = objects_.references(object);
        if (!references) {
            return std::nullopt;
        }
        List list;
        list.reserve(references->size());
        for (const std::uint64_t reference : *references) {
            // Each element is read one level deeper, and the first element that fails fails the
            // whole list.
            auto element = value(reference, depth + 1);
            if (!element) {
                return std::nullopt;
            }
            list.push_back(std::move(*element));
        }
        return Value(std::move(list));
    }

    // A key must be text without a NUL character: nothing could write such a key back.
    std::optional<Value> map(std::uint64_t object, std::size_t depth) {
        const auto references = objects_.references(object);
        if (!references) {
            return std::nullopt;
        }
        // The references list keys first and then values, so key i pairs with value count + i.
        const std::size_t count = references->size() / 2;
        std::vector<Map::Entry> entries;
        entries.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            auto key = value((*references)[index], depth + 1);
            const std::string* keyText = key ? key->text() : nullptr;
            // A key whose value is not text gives a null pointer here and fails the dict.
            if (keyText == nullptr || keyText->find('\0') != std::string::npos) {
                return std::nullopt;
            }
            auto element = value((*references)[count + index], depth + 1);
            if (!element) {
                return std::nullopt;
            }
            entries.emplace_back(*keyText, std::move(*element));
        }
        return Value(Map::fromEntries(std::move(entries)));
    }

    const BinaryPlistObjects& objects_;
    // Bytes of text and data produced so far, summed over the whole walk and checked by spend().
    std::uint64_t unfolded_ = 0;
};

}  // namespace

std::optional<Value> parseBinaryPropertyList(const Bytes& bytes) {
    constexpr char magic[] = "bplist00";
    // sizeof magic counts the closing NUL, so 8 bytes are compared; the tractability test runs on
    // the raw bytes before any object is read.
    if (bytes.size() < sizeof magic - 1 || std::memcmp(bytes.data(), magic, sizeof magic - 1) != 0 ||
        !binaryPropertyListIsTractable(bytes, maxNestingDepth)) {
        return std::nullopt;
    }
    const auto objects = BinaryPlistObjects::read(bytes);
    if (!objects) {
        return std::nullopt;
    }
    // The walk starts at the trailer's top object at depth 0.
    return Reader(*objects).value(objects->top(), 0);
}

}  // namespace platform
