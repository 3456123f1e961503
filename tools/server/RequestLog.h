#pragma once

#include <httplib.h>

#include <functional>
#include <string>

namespace refserver {

using LogSink = std::function<void(const std::string& line)>;

// Writes one line per request once its answer is out: method, target as sent, status, body size, time taken
// and, for a refused request, why. Takes the server's pre-routing handler and logger.
void logEveryRequest(httplib::Server& server, LogSink sink);

// Says why the request being handled on this thread is refused, for its log line.
void noteRefusal(const std::string& reason);

// Adds a remark on how the request being handled on this thread was answered to its log line.
void noteRemark(const std::string& remark);

}  // namespace refserver
