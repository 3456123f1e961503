#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/values/Value.h"

namespace platform {

// The object table of a binary property list, read with every offset and length checked against
// the bytes: a trailer at the end gives the sizes of offsets and object references, the object
// count, the top object and where the table of object offsets lies.
class BinaryPlistObjects {
public:
    // One object's marker: its type (the high four bits), its count (elements, bytes or UTF-16
    // units, read from the low four bits or the integer after them) and where its contents start.
    struct Header {
        unsigned type = 0;
        unsigned low = 0;
        std::uint64_t count = 0;
        std::uint64_t contents = 0;
    };

    static constexpr unsigned kArrayType = 0xA;
    static constexpr unsigned kSetType = 0xC;
    static constexpr unsigned kDictType = 0xD;

    static std::optional<BinaryPlistObjects> read(const Bytes& bytes);

    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }
    const Bytes& bytes() const { return bytes_; }

    // Nothing when the object's offset or marker does not fit in the bytes.
    std::optional<Header> header(std::uint64_t object) const;
    // The objects a container refers to (keys first, then values, for a dict); none for other
    // objects.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t object) const;
    // An unsigned big-endian number of 1 to 8 bytes at the offset, when it lies inside the bytes.
    std::optional<std::uint64_t> bigEndian(std::uint64_t offset, unsigned size) const;
    // Whether `length` bytes from `offset` lie inside the bytes.
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

private:
    explicit BinaryPlistObjects(const Bytes& bytes) : bytes_(bytes) {}

    const Bytes& bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t offsetTable_ = 0;
};

}  // namespace platform
