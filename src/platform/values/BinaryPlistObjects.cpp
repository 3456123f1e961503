/*
 * Checks the trailer of a binary property list, then looks up objects by number, reading markers,
 * counts and reference lists only after holds() has bounded them. read() must succeed before any
 * lookup, and each lookup returns nothing rather than reading past the bytes. The object keeps
 * only a reference to the bytes, so the bytes must outlive it and every copy of it.
 */
#include "platform/values/BinaryPlistObjects.h"

namespace platform {

std::optional<BinaryPlistObjects> BinaryPlistObjects::read(const Bytes& bytes) {
    constexpr std::size_t headerSize = 8;
    constexpr std::size_t trailerSize = 32;
    // Eight header bytes plus the 32-byte trailer is the least a file can hold.
    if (bytes.size() < headerSize + trailerSize) {
        return std::nullopt;
    }
    BinaryPlistObjects objects(bytes);
    const std::size_t trailer = bytes.size() - trailerSize;
    // In the trailer, bytes 6 and 7 give the offset and reference sizes; then three 8-byte numbers
    // give the object count, the top object and where the offset table starts.
    objects.offsetSize_ = bytes[trailer + 6];
    objects.referenceSize_ = bytes[trailer + 7];
    if (objects.offsetSize_ < 1 || objects.offsetSize_ > 8 || objects.referenceSize_ < 1 ||
        objects.referenceSize_ > 8) {
        return std::nullopt;
    }
    objects.count_ = *objects.bigEndian(trailer + 8, 8);
    objects.top_ = *objects.bigEndian(trailer + 16, 8);
    objects.offsetTable_ = *objects.bigEndian(trailer + 24, 8);
    // The offset table must end before the trailer; dividing rather than multiplying the count by
    // the offset size keeps this test from overflowing.
    if (objects.top_ >= objects.count_ || objects.offsetTable_ > trailer ||
        objects.count_ > (trailer - objects.offsetTable_) / objects.offsetSize_) {
        return std::nullopt;
    }
    return objects;
}

std::optional<BinaryPlistObjects::Header> BinaryPlistObjects::header(std::uint64_t object) const {
    if (object >= count_) {
        return std::nullopt;
    }
    const auto offset = bigEndian(offsetTable_ + object * offsetSize_, offsetSize_);
    if (!offset || *offset >= bytes_.size()) {
        return std::nullopt;
    }
    const std::uint8_t marker = bytes_[*offset];
    Header header{static_cast<unsigned>(marker >> 4), static_cast<unsigned>(marker & 0xF), marker & 0xFu, *offset + 1};
    // Only objects that hold a run of elements or bytes may give their count after the marker.
    constexpr unsigned dataType = 0x4, asciiType = 0x5, utf16Type = 0x6;
    const bool counted = header.type == dataType || header.type == asciiType || header.type == utf16Type ||
                         header.type == kArrayType || header.type == kSetType || header.type == kDictType;
    // A low nibble of 0xF means the count follows as an integer marker 0x1n with 2^n bytes, n at
    // most 3: 0x5F 0x11 0x01 0x2C is ASCII text of 300 characters whose contents start four bytes
    // after the marker.
    if (counted && header.low == 0xF) {
        const auto countMarker = bigEndian(header.contents, 1);
        if (!countMarker || (*countMarker >> 4) != 1 || (*countMarker & 0xF) > 3) {
            return std::nullopt;
        }
        const unsigned countSize = 1u << (*countMarker & 0xF);
        const auto longCount = bigEndian(header.contents + 1, countSize);
        if (!longCount) {
            return std::nullopt;
        }
        header.count = *longCount;
        header.contents += 1 + countSize;
    }
    return header;
}

std::optional<std::vector<std::uint64_t>> BinaryPlistObjects::references(std::uint64_t object) const {
    const auto found = header(object);
    if (!found) {
        return std::nullopt;
    }
    if (found->type != kArrayType && found->type != kSetType && found->type != kDictType) {
        return std::vector<std::uint64_t>{};
    }
    std::uint64_t count = found->count;
    // Bounding the count by the file size first keeps the doubling for dicts from overflowing.
    if (count > bytes_.size()) {
        return std::nullopt;
    }
    if (found->type == kDictType) {
        count *= 2;
    }
    // holds(contents, 0) keeps the subtraction from wrapping, and the division checks that every
    // reference fits before any is read.
    if (!holds(found->contents, 0) || count > (bytes_.size() - found->contents) / referenceSize_) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> references;
    references.reserve(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        references.push_back(*bigEndian(found->contents + index * referenceSize_, referenceSize_));
    }
    return references;
}

std::optional<std::uint64_t> BinaryPlistObjects::bigEndian(std::uint64_t offset, unsigned size) const {
    if (!holds(offset, size)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // A size of 0 yields 0; callers pass at most 8, so no bits are shifted out.
    for (unsigned index = 0; index < size; ++index) {
        value = (value << 8) | bytes_[offset + index];
    }
    return value;
}

}  // namespace platform
