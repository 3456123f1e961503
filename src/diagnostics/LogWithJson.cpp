#include "diagnostics/LogWithJson.h"

#include <cstdio>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"

namespace velorin {
namespace {

constexpr std::string_view kFileStampPattern = "yyyyMMddHHmm";
constexpr std::string_view kLineStampPattern = "yyyy-MM-dd HH:mm:ss";

// The log folder last seen to exist. Until a write into it fails, a line does not look for it
// again; the main thread is the only writer.
std::string& folderKnownToExist() {
    static std::string folder;
    return folder;
}

bool ensureLogFolder(const std::string& folder) {
    if (platform::fileExists(folder)) {
        return true;
    }
    std::string error;
    if (!platform::createDirectories(folder, &error)) {
        platform::systemLog("error = " + error);
        return false;
    }
    return true;
}

// Appends to the minute's file when it exists, otherwise writes the text as the whole new file.
bool writeToMinuteFile(const std::string& folder, std::string_view extension, const platform::LocalDateTime& time,
                       const std::string& text) {
    const std::string path =
        platform::joinPath(folder, platform::formatDateTime(kFileStampPattern, time) + std::string(extension));
    switch (platform::appendToExistingFile(path, text)) {
        case platform::AppendOutcome::Appended:
            return true;
        case platform::AppendOutcome::NoSuchFile:
            return platform::writeFileAtomically(path, text);
        case platform::AppendOutcome::Failed:
            return false;
    }
    return false;
}

void writeToLogFolder(std::string_view extension, const platform::LocalDateTime& time, const std::string& text) {
    const std::string folder = LogWithJson::logFolder();
    std::string& known = folderKnownToExist();
    if (folder == known) {
        if (writeToMinuteFile(folder, extension, time, text)) {
            return;
        }
        known.clear();
        // A failed write into a folder that is still there loses its line, as any failed write does;
        // a folder that went since it was last seen is made again for it.
        if (platform::isDirectory(folder)) {
            return;
        }
    }
    const bool folderMade = ensureLogFolder(folder);
    if (writeToMinuteFile(folder, extension, time, text) && folderMade) {
        known = folder;
    }
}

}  // namespace

std::string LogWithJson::logFolder() {
    return platform::joinPath(platform::AppFolders::documents(), "Log");
}

void LogWithJson::actionToLog(std::string_view message) {
    const platform::LocalDateTime time = platform::localDateTime(platform::now());
    std::string line = platform::formatDateTime(kLineStampPattern, time);
    line += ' ';
    line += message;
    line += "\r\n";
    writeToLogFolder(".log", time, line);
}

void LogWithJson::exceptionToLog(const LoggedException& exception) {
    std::string symbols;
    for (const std::string& symbol : exception.callStackSymbols) {
        symbols += symbol + "\r\n";
    }
    const platform::LocalDateTime time = platform::localDateTime(platform::now());
    const std::string record = platform::formatDateTime(kLineStampPattern, time) +
                               " ->[Uncaught Exception]\r\nName:" + exception.name + "\r\nReason:" +
                               exception.reason + "\r\n[Fe Symbols Start]\r\n" + symbols +
                               "[Fe Symbols End]\r\n\r\n";
    writeToLogFolder(".err", time, record);
}

void LogWithJson::redirectNSlogToDocumentFolder() {
    const std::string path = platform::joinPath(platform::AppFolders::documents(), "dr.log");
    platform::removeItem(path);
    // freopen closes the stream for good when it cannot open the file, which would silence every
    // later diagnostic; so only redirect once the file is known to open.
    if (std::FILE* probe = std::fopen(path.c_str(), "a+")) {
        std::fclose(probe);
    } else {
        platform::systemLog("cannot redirect the standard streams to " + path);
        return;
    }
    for (std::FILE* stream : {stdout, stderr}) {
        if (std::freopen(path.c_str(), "a+", stream) == nullptr) {
            return;
        }
    }
}

}  // namespace velorin
