#pragma once

#include "server/AccountService.h"
#include "server/AccountStore.h"

#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace refserver {

// The log peer of the app: POST "/log/upload", a multipart form of exactly one file part "log"
// whose file name is a plain log file name (12 digits, then ".log" or ".err"). The file goes to
// "<folder>/<user>/<name>", the user being the one whose login session the cookie names (or
// "anonymous"), is indexed in the account database, and the answer is its name as plain text.
// Anything else is refused with 400 and nothing is written. Folders are 0700, files 0600.
class LogService {
public:
    static constexpr const char* uploadPath = "/log/upload";

    // Nothing, with the reason in `error`, when the folder cannot be made.
    static std::unique_ptr<LogService> open(const std::filesystem::path& folder, AccountStore& store,
                                            AccountService& accounts, std::size_t maxFileBytes, std::string& error);

    void route(httplib::Server& server);

    static bool isPlainLogFileName(std::string_view name);

private:
    LogService(std::filesystem::path folder, AccountStore& store, AccountService& accounts, std::size_t maxFileBytes);
    void upload(const httplib::Request& request, httplib::Response& response);

    const std::filesystem::path folder_;
    AccountStore& store_;
    AccountService& accounts_;
    const std::size_t maxFileBytes_;
};

}  // namespace refserver
