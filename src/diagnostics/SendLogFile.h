#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"

namespace velorin {

// Sends the action-log files of finished minutes to the log server ("logSendURL"), one multipart
// request per file with the file under the part "log", and deletes the file that each answer
// names. A file that does not go out, or that no answer names, stays for the next start. The file
// of the current minute (and one stamped in the future) is never sent: it may still get lines.
//
// An answer is trusted to name a file of the "Log" folder only when it is a plain file name: an
// answer holding a path, ".", ".." or nothing, or naming something that is not a file there,
// deletes nothing and writes one system-log line.
//
// Keep the uploader in a shared pointer while its requests run: they know it only weakly, and the
// answers of a dropped uploader are never looked at.
class SendLogFile : public platform::HttpRequestDelegate, public std::enable_shared_from_this<SendLogFile> {
public:
    // Lists the folder and starts the uploads; returns once they are started. Any thread.
    void sendLogFileStart();
    // Starts the upload of the file at `path`, its file part named `fileType`.
    void httpRequest(const std::string& path, const std::string& fileType);

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    // The minute a file name's first 12 characters stand for, read as a number from their start
    // (0 when they start with none); nothing for a name shorter than that, which is no log file.
    static std::optional<double> minuteOfName(std::string_view name);
};

}  // namespace velorin
