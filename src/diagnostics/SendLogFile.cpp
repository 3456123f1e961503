/*
 * Uploads the log files of finished minutes and deletes each one that the server's answer names.
 * sendLogFileStart lists the Log folder and calls httpRequest for every name whose stamp is below
 * the current minute. httpRequest reads the address from a fresh configuration table and starts
 * one asynchronous request with this object as a weak delegate. requestFinished checks the
 * returned name with isPlainFileName before it removes anything.
 */
#include "diagnostics/SendLogFile.h"

#include <optional>
#include <vector>

#include "config/loadParameterPlist.h"
#include "diagnostics/LogWithJson.h"
#include "platform/net/FormDataRequest.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/values/NumberText.h"

namespace velorin {

namespace {

// The length of the "yyyyMMddHHmm" stamp that starts each log file's name.
constexpr std::size_t kStampLength = 12;

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<double> SendLogFile::minuteOfName(std::string_view name) {
    if (name.size() < kStampLength) {
        return std::nullopt;
    }
    // Twelve digits stay below 2^53, so a stamp reads into a double exactly and compares with the
    // current minute without rounding.
    return platform::leadingDouble(name.substr(0, kStampLength));
}

void SendLogFile::sendLogFileStart() {
    const std::string folder = LogWithJson::logFolder();
    const std::vector<std::string> names = platform::listDirectory(folder).value_or(std::vector<std::string>{});
    if (names.empty()) {
        return;
    }
    // The current minute is read once, so every name is compared with the same value; a name with
    // no leading digits reads as 0 and is sent.
    const double currentMinute = platform::leadingDouble(platform::formatLocalTime("yyyyMMddHHmm", platform::now()));
    for (const std::string& name : names) {
        const std::optional<double> minute = minuteOfName(name);
        if (minute && *minute < currentMinute) {
            // ".err" files qualify too and go up under the same part name "log".
            httpRequest(folder + "/" + name, "log");
        }
    }
}

void SendLogFile::httpRequest(const std::string& path, const std::string& fileType) {
    const std::optional<ParameterTable> table = loadParameterPlist::loadParameter();
    const auto request =
        platform::FormDataRequest::requestWithURL(table ? addressNamed(*table, "logSendURL").value_or("") : "");
    request->addFile(path, "", "", fileType);
    request->setDelegate(weak_from_this());
    request->startAsynchronous();
}

void SendLogFile::requestFinished(platform::HttpRequest& request) {
    const std::string name = request.responseString();
    const std::string path = LogWithJson::logFolder() + "/" + name;
    if (!isPlainFileName(name) || platform::isDirectory(path)) {
        platform::systemLog("the log server's answer names no file of the log folder; nothing deleted");
        return;
    }
    if (platform::fileExists(path) && platform::removeItem(path)) {
        platform::systemLog("1个日志文件发送成功");
    }
}

void SendLogFile::requestFailed(platform::HttpRequest& /*request*/) {
    platform::systemLog("1个日志文件发送失败？？？？？？？？？？");
}

}  // namespace velorin
