/*
 * Takes log files from the app: route binds POST uploadPath to upload, which checks the multipart
 * form, the part's file name and its size, then writes the file into a folder per user and indexes
 * it in the account store. The constructor is private, so open is the only way to build the
 * service, and it makes the log folder first. Every refusal goes to the request log and comes back
 * as plain text with its reason.
 */
#include "server/LogService.h"

#include "server/PrivateFiles.h"
#include "server/RequestLog.h"

namespace refserver {

namespace {

constexpr const char* textType = "text/plain; charset=utf-8";
constexpr std::size_t stampLength = 12;

// The same reason is noted in the request log and sent back as the body.
void refuse(httplib::Response& response, int status, const std::string& reason) {
    noteRefusal(reason);
    response.status = status;
    response.set_content(reason, textType);
}

}  // namespace

LogService::LogService(std::filesystem::path folder, AccountStore& store, AccountService& accounts,
                       std::size_t maxFileBytes)
    : folder_(std::move(folder)), store_(store), accounts_(accounts), maxFileBytes_(maxFileBytes) {}

std::unique_ptr<LogService> LogService::open(const std::filesystem::path& folder, AccountStore& store,
                                             AccountService& accounts, std::size_t maxFileBytes, std::string& error) {
    if (!makePrivateFolder(folder)) {
        error = "cannot make the log folder " + folder.string();
        return nullptr;
    }
    return std::unique_ptr<LogService>(new LogService(folder, store, accounts, maxFileBytes));
}

void LogService::route(httplib::Server& server) {
    server.Post(uploadPath,
                [this](const httplib::Request& request, httplib::Response& response) { upload(request, response); });
}

bool LogService::isPlainLogFileName(std::string_view name) {
    // A plain name is 16 characters, 12 digits and a four-character ending: "123456789012.log"
    // passes, while "12345678901a.log" and "123.log" fail.
    if (name.size() != stampLength + 4 || (!name.ends_with(".log") && !name.ends_with(".err"))) {
        return false;
    }
    return name.substr(0, stampLength).find_first_not_of("0123456789") == std::string_view::npos;
}

void LogService::upload(const httplib::Request& request, httplib::Response& response) {
    if (!request.is_multipart_form_data()) {
        refuse(response, 400, "the log upload is not a multipart form");
        return;
    }
    // The map holds every part of the form, so a size of 1 also refuses any part besides "log".
    if (request.files.size() != 1 || request.files.count("log") != 1) {
        refuse(response, 400, "the form needs exactly one part, \"log\"");
        return;
    }
    const httplib::MultipartFormData& log = request.files.find("log")->second;
    // Only digits and an ending reach the path below, so the name cannot lead out of the user's
    // folder.
    if (!isPlainLogFileName(log.filename)) {
        refuse(response, 400, "\"log\" is not named like a log file");
        return;
    }
    if (log.content.size() > maxFileBytes_) {
        refuse(response, 413, "the log file is too large");
        return;
    }
    const std::string user = accounts_.userOf(request);
    const std::filesystem::path userFolder = folder_ / user;
    if (!makePrivateFolder(userFolder) || !writePrivateFile(userFolder / log.filename, log.content) ||
        !store_.indexLogFile(user, log.filename, log.content.size())) {
        refuse(response, 500, "the log file cannot be stored");
        return;
    }
    response.set_content(log.filename, textType);
}

}  // namespace refserver
