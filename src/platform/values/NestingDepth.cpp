/*
 * Guards the recursive parsers with scans that bound nesting before any tree is built. The JSON
 * and XML scans keep only a running depth counter and stop at the first opening past the limit.
 * The binary check reads the object table and walks it iteratively with an explicit stack,
 * recording each finished object's height and node count so a shared object adds its counts at
 * every reference without being walked again.
 */
#include "platform/values/NestingDepth.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/values/BinaryPlistObjects.h"

namespace platform {

bool jsonNestsWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    // For limit 2, the text [[[ fails at its third bracket, while ["[[["] only reaches depth 1
    // because those brackets sit inside a string.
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
            // The name must end at a delimiter, so <array> and <dict/> match while <arrayx> or
            // <dictionary> do not.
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
        // A tag such as <array/> has '/' just before its '>' and opens nothing, so it adds no
        // depth.
        const bool selfClosing = end != std::string_view::npos && text[end - 1] == '/';
        if (!selfClosing && ++depth > limit) {
            return false;
        }
    }
    return true;
}

bool binaryPropertyListIsTractable(const Bytes& bytes, std::size_t depthLimit) {
    const auto objects = BinaryPlistObjects::read(bytes);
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
        // Refusing to push once the path holds depthLimit frames keeps the walk itself within the
        // limit.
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
        // Counts saturate at nodeLimit + 1, which already fails the check, so adding child counts
        // cannot overflow.
        parent.nodes = std::min(nodeLimit + 1, parent.nodes + child.nodes);
        // path.size() - 1 ancestors sit above the parent, so its subtree must fit the rest; with a
        // limit of 3 and two frames on the path, a parent height of 3 gives 1 + 3 = 4 and fails.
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
        // A reference to an object still open on the path is a cycle, which has no tree form; an
        // index past the table cannot be read.
        if (child >= objects->count() || unfolded[child].state == State::Open) {
            return false;
        }
        // A finished child is absorbed from its record; an unvisited one is entered now and
        // absorbed when its own frame pops.
        if (unfolded[child].state == State::Finished ? !absorb(unfolded[child]) : !enter(child)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
