#pragma once

#include "server/AccountStore.h"

#include <httplib.h>

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace refserver {

// The account peer of the app. Registration ("applyNewUser", GET with "hw" and "sw", also taking
// "name", "phone" and "passwd") answers a new 16-character id as plain text; login ("loginSystem",
// GET with "id") answers "false" for an id it never issued, else "true" with a session cookie that
// names the user to the log route. Any other field, a field given twice or one longer than 256
// bytes is refused with 400.
class AccountService {
public:
    static constexpr const char* registrationPath = "/account/applyNewUser";
    static constexpr const char* loginPath = "/account/loginSystem";
    static constexpr std::string_view cookieName = "VELORIN_ACCOUNT";
    static constexpr const char* anonymous = "anonymous";

    AccountService(AccountStore& store, std::size_t maxSessions);

    void route(httplib::Server& server);

    // The user whose login session the request's cookie names, or "anonymous".
    std::string userOf(const httplib::Request& request);

private:
    void registration(const httplib::Request& request, httplib::Response& response);
    void login(const httplib::Request& request, httplib::Response& response);
    std::string openSession(const std::string& userId);

    AccountStore& store_;
    const std::size_t maxSessions_;
    std::mutex mutex_;
    // Session token and user id, the most recent login first.
    std::list<std::pair<std::string, std::string>> sessions_;
};

}  // namespace refserver
