/*
 * Appends JSON lines to one file under a mutex. The file is created on the first write, appended
 * to while the limit allows, and otherwise rewritten with only its newest lines. Reading splits
 * the file at newlines and keeps the lines that parse.
 */
#include "platform/clients/JsonLinesJournal.h"

#include <filesystem>
#include <string_view>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/values/Json.h"

namespace platform {
namespace {

// A missing or unreadable file reads as empty text.
std::string textOf(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Splits at '\n' without keeping it: a trailing newline gives no empty last line, and empty text
// gives no lines. The views point into `text`, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A missing file counts as 0 bytes.
std::size_t currentSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

JsonLinesJournal::JsonLinesJournal(std::string path, std::size_t limitBytes)
    : path_(std::move(path)), limitBytes_(limitBytes) {}

bool JsonLinesJournal::append(const Value& entry) {
    const std::string line = toJson(entry) + "\n";
    std::lock_guard lock(mutex_);
    // A rewrite keeps at most half the limit, so a longer line could never fit. With a 256 KiB
    // limit, any line over 128 KiB is refused.
    if (line.size() > limitBytes_ / 2) {
        systemLog("journal " + path_ + ": a line of " + std::to_string(line.size()) + " bytes is over its limit");
        return false;
    }
    if (!fileExists(path_)) {
        createDirectories(std::filesystem::path(path_).parent_path().string());
        return writeFileAtomically(path_, std::string_view(line));
    }
    // Example: with a limit of 1000, a 980-byte file and a 30-byte line give 1010, so the file is
    // rewritten instead of appended to.
    if (currentSize(path_) + line.size() > limitBytes_) {
        return rewriteKeepingNewestLinesWith(line);
    }
    return appendToFile(path_, line);
}

bool JsonLinesJournal::rewriteKeepingNewestLinesWith(const std::string& line) {
    const std::string text = textOf(readFile(path_));
    const std::vector<std::string_view> lines = linesOf(text);
    std::size_t kept = line.size();
    std::size_t first = lines.size();
    while (first > 0 && kept + lines[first - 1].size() + 1 <= limitBytes_ / 2) {
        --first;
        kept += lines[first].size() + 1;
    }
    std::string rewritten;
    rewritten.reserve(kept);
    for (std::size_t i = first; i < lines.size(); ++i) {
        rewritten.append(lines[i]).push_back('\n');
    }
    rewritten += line;
    return writeFileAtomically(path_, std::string_view(rewritten));
}

std::vector<Value> JsonLinesJournal::entries() const {
    std::lock_guard lock(mutex_);
    const std::string text = textOf(readFile(path_));
    std::vector<Value> values;
    // Lines that do not parse are skipped silently.
    for (const std::string_view line : linesOf(text)) {
        if (std::optional<Value> value = parseJson(line)) {
            values.push_back(std::move(*value));
        }
    }
    return values;
}

}  // namespace platform
