/*
 * Reads a whole file into bytes and replaces a file's contents in one step. Reading pulls fixed 64
 * KiB chunks until fread returns zero, then uses ferror to tell end of file from a failed read.
 * Writing fills a uniquely named sibling file, flushes, syncs and closes it, then renames it over
 * the target; once the sibling exists, any failure removes it.
 */
#include "platform/values/FileBytes.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform::values_files {
namespace {

struct FileClose {
    // Lets unique_ptr close the stream on each return path of readFileBytes.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Unique among the writers of this process and of others, so two of them never share a file.
std::string temporaryPathBeside(const std::string& path) {
    // The counter tells writers in this process apart and the process id tells processes apart;
    // being static and atomic, concurrent callers each take a distinct number.
    static std::atomic<unsigned long> nextNumber{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(nextNumber++);
}

bool writeWholeFile(std::FILE* file, std::string_view contents) {
    const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fflush hands the stdio buffer to the kernel and fsync then forces it to disk, so true means
    // the bytes are stored before the rename.
    return written && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

}  // namespace

std::optional<Bytes> readFileBytes(const std::string& path) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    Bytes contents;
    std::uint8_t buffer[64 * 1024];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        contents.insert(contents.end(), buffer, buffer + count);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return contents;
}

bool writeFileAtomically(const std::string& path, std::string_view contents) {
    const std::string temporary = temporaryPathBeside(path);
    // "x": never write through a file that is already there.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file) {
        return false;
    }
    const bool written = writeWholeFile(file, contents);
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed) {
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace platform::values_files
