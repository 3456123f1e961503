#include "platform/values/NestingDepth.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

bool jsonNestsWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

namespace {

// Whether a tag's text (after '<' or "</") names an array or a dict element.
bool namesContainer(std::string_view tag) {
    for (const std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
        if (tag.starts_with(name)) {
            const std::string_view rest = tag.substr(name.size());
            return rest.empty() || rest.front() == '>' || rest.front() == '/' || rest.front() == ' ' ||
                   rest.front() == '\t' || rest.front() == '\n' || rest.front() == '\r';
        }
    }
    return false;
}

}  // namespace

bool xmlPropertyListNestsWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
        std::string_view tag = text.substr(open + 1);
        const bool closing = tag.starts_with('/');
        if (closing) {
            tag.remove_prefix(1);
        }
        if (!namesContainer(tag)) {
            continue;
        }
        if (closing) {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        const std::size_t end = text.find('>', open);
        const bool selfClosing = end != std::string_view::npos && text[end - 1] == '/';
        if (!selfClosing && ++depth > limit) {
            return false;
        }
    }
    return true;
}

namespace {

// The object graph of a binary property list: a trailer at the end gives the sizes of offsets and
// object references, the object count, the top object and where the table of object offsets is.
class BinaryObjects {
public:
    static std::optional<BinaryObjects> read(const Bytes& bytes) {
        constexpr std::size_t headerSize = 8;
        constexpr std::size_t trailerSize = 32;
        if (bytes.size() < headerSize + trailerSize) {
            return std::nullopt;
        }
        BinaryObjects objects(bytes);
        const std::size_t trailer = bytes.size() - trailerSize;
        objects.offsetSize_ = bytes[trailer + 6];
        objects.referenceSize_ = bytes[trailer + 7];
        if (objects.offsetSize_ < 1 || objects.offsetSize_ > 8 || objects.referenceSize_ < 1 ||
            objects.referenceSize_ > 8) {
            return std::nullopt;
        }
        objects.count_ = *objects.bigEndian(trailer + 8, 8);
        objects.top_ = *objects.bigEndian(trailer + 16, 8);
        objects.offsetTable_ = *objects.bigEndian(trailer + 24, 8);
        if (objects.top_ >= objects.count_ || objects.offsetTable_ > trailer ||
            objects.count_ > (trailer - objects.offsetTable_) / objects.offsetSize_) {
            return std::nullopt;
        }
        return objects;
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }

    // The objects a container refers to (keys too, for a dict); none for other objects.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t object) const {
        const auto offset = bigEndian(offsetTable_ + object * offsetSize_, offsetSize_);
        if (!offset || *offset >= bytes_.size()) {
            return std::nullopt;
        }
        const std::uint8_t marker = bytes_[*offset];
        const unsigned type = marker >> 4;
        constexpr unsigned arrayType = 0xA, setType = 0xC, dictType = 0xD;
        if (type != arrayType && type != setType && type != dictType) {
            return std::vector<std::uint64_t>{};
        }
        std::uint64_t position = *offset + 1;
        std::uint64_t count = marker & 0xF;
        if (count == 0xF) {
            const auto countMarker = bigEndian(position, 1);
            if (!countMarker || (*countMarker >> 4) != 1 || (*countMarker & 0xF) > 3) {
                return std::nullopt;
            }
            const unsigned countSize = 1u << (*countMarker & 0xF);
            const auto longCount = bigEndian(position + 1, countSize);
            if (!longCount) {
                return std::nullopt;
            }
            count = *longCount;
            position += 1 + countSize;
        }
        if (count > bytes_.size()) {
            return std::nullopt;
        }
        if (type == dictType) {
            count *= 2;
        }
        if (count > (bytes_.size() - std::min<std::uint64_t>(position, bytes_.size())) / referenceSize_) {
            return std::nullopt;
        }
        std::vector<std::uint64_t> references;
        references.reserve(count);
        for (std::uint64_t index = 0; index < count; ++index) {
            references.push_back(*bigEndian(position + index * referenceSize_, referenceSize_));
        }
        return references;
    }

private:
    explicit BinaryObjects(const Bytes& bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> bigEndian(std::uint64_t offset, unsigned size) const {
        if (offset > bytes_.size() || bytes_.size() - offset < size) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (unsigned index = 0; index < size; ++index) {
            value = (value << 8) | bytes_[offset + index];
        }
        return value;
    }

    const Bytes& bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t offsetTable_ = 0;
};

}  // namespace

bool binaryPropertyListIsTractable(const Bytes& bytes, std::size_t depthLimit) {
    const auto objects = BinaryObjects::read(bytes);
    if (!objects) {
        return false;
    }
    // A depth-first walk that remembers, for every finished object, the height and node count of
    // the tree it unfolds into, so shared objects are walked once.
    enum class State : std::uint8_t { Unvisited, Open, Finished };
    struct Unfolded {
        State state = State::Unvisited;
        std::uint64_t height = 0;
        std::uint64_t nodes = 0;
    };
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> references;
        std::size_t next = 0;
        std::uint64_t height = 1;
        std::uint64_t nodes = 1;
    };
    const std::uint64_t nodeLimit = bytes.size();
    std::vector<Unfolded> unfolded(objects->count());
    std::vector<Frame> path;

    const auto enter = [&](std::uint64_t object) {
        auto references = objects->references(object);
        if (!references || path.size() >= depthLimit) {
            return false;
        }
        unfolded[object].state = State::Open;
        path.push_back(Frame{object, std::move(*references)});
        return true;
    };
    // Adds a finished child to the container on top of the path.
    const auto absorb = [&](const Unfolded& child) {
        Frame& parent = path.back();
        parent.height = std::max(parent.height, child.height + 1);
        parent.nodes = std::min(nodeLimit + 1, parent.nodes + child.nodes);
        return path.size() - 1 + parent.height <= depthLimit && parent.nodes <= nodeLimit;
    };

    if (!enter(objects->top())) {
        return false;
    }
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.references.size()) {
            Unfolded& finished = unfolded[top.object];
            finished = {State::Finished, top.height, top.nodes};
            path.pop_back();
            if (!path.empty() && !absorb(finished)) {
                return false;
            }
            continue;
        }
        const std::uint64_t child = top.references[top.next++];
        if (child >= objects->count() || unfolded[child].state == State::Open) {
            return false;
        }
        if (unfolded[child].state == State::Finished ? !absorb(unfolded[child]) : !enter(child)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
