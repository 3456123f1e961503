/*
 * Serves the account routes and keeps the login sessions that later requests are matched against.
 * route binds two GET paths to registration and login. Each handler first checks the query with
 * queryFault and refuses with 400 on any fault. A successful login opens a session whose token
 * goes out in a cookie; userOf reads that cookie back and maps it to a user id. Sessions live in
 * one list shared under mutex_ and ordered by most recent use, capped at maxSessions_.
 */
#include "server/AccountService.h"

#include "server/RequestLog.h"
#include "server/SessionStore.h"
#include "server/Sha256.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace refserver {

namespace {

constexpr const char* textType = "text/plain; charset=utf-8";
constexpr std::size_t maxFieldBytes = 256;
constexpr std::size_t sessionTokenBytes = 16;

// Every refusal is logged through noteRefusal and sent as plain text with the same reason, so the
// client sees exactly what was logged.
void refuse(httplib::Response& response, const std::string& reason) {
    noteRefusal(reason);
    response.status = 400;
    response.set_content(reason, textType);
}

// The reason the query breaks the form: a field not in `allowed`, one given twice, one too long,
// or a `required` one missing.
std::optional<std::string> queryFault(const httplib::Request& request, std::initializer_list<std::string_view> allowed,
                                      std::initializer_list<std::string_view> required) {
    // request.params is a multimap, so a name given twice shows up in this loop twice; the count
    // check catches that on its first visit.
    for (const auto& [name, value] : request.params) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            return "unknown field \"" + name + "\"";
        }
        if (request.params.count(name) != 1) {
            return "field \"" + name + "\" given more than once";
        }
        if (value.size() > maxFieldBytes) {
            return "field \"" + name + "\" is longer than 256 bytes";
        }
    }
    // Required names are checked only after every given field has passed, so an unknown or
    // oversized field is reported before a missing one.
    for (const std::string_view name : required) {
        if (request.params.count(std::string(name)) == 0) {
            return "field \"" + std::string(name) + "\" is missing";
        }
    }
    return std::nullopt;
}

}  // namespace

AccountService::AccountService(AccountStore& store, std::size_t maxSessions) : store_(store), maxSessions_(maxSessions) {}

void AccountService::route(httplib::Server& server) {
    server.Get(registrationPath, [this](const httplib::Request& request, httplib::Response& response) {
        registration(request, response);
    });
    server.Get(loginPath,
               [this](const httplib::Request& request, httplib::Response& response) { login(request, response); });
}

void AccountService::registration(const httplib::Request& request, httplib::Response& response) {
    // All five names are accepted, but only "hw" and "sw" are required and only those two reach
    // the store.
    if (const auto fault = queryFault(request, {"name", "phone", "passwd", "hw", "sw"}, {"hw", "sw"})) {
        refuse(response, *fault);
        return;
    }
    const std::optional<std::string> id =
        store_.registerInstallation(request.get_param_value("hw"), request.get_param_value("sw"));
    // A store failure is the server's fault rather than the query's, so it answers 500 instead of
    // going through refuse.
    if (!id) {
        noteRefusal("the new id cannot be stored");
        response.status = 500;
        response.set_content("the new id cannot be stored", textType);
        return;
    }
    response.set_content(*id, textType);
}

void AccountService::login(const httplib::Request& request, httplib::Response& response) {
    if (const auto fault = queryFault(request, {"id"}, {"id"})) {
        refuse(response, *fault);
        return;
    }
    const std::string id = request.get_param_value("id");
    // An id of the wrong length is turned away before the store is asked; an id the store does not
    // know gets the same "false" answer.
    if (id.size() != AccountStore::idLength || !store_.logIn(id)) {
        response.set_content("false", textType);
        return;
    }
    // HttpOnly keeps page scripts from reading the token, and Path=/ sends it back on every route
    // so userOf can name the user anywhere.
    response.set_header("Set-Cookie", std::string(cookieName) + "=" + openSession(id) + "; Path=/; HttpOnly");
    response.set_content("true", textType);
}

std::string AccountService::openSession(const std::string& userId) {
    // The token is made before the lock is taken, so random generation does not hold up other
    // requests.
    std::string token = randomHex(sessionTokenBytes);
    const std::lock_guard lock(mutex_);
    sessions_.emplace_front(token, userId);
    // The back of the list is the session used least recently. With maxSessions_ 2 and logins A,
    // B, C, A's session is dropped, unless userOf had moved A forward in the meantime.
    if (sessions_.size() > maxSessions_) {
        sessions_.pop_back();
    }
    return token;
}

std::string AccountService::userOf(const httplib::Request& request) {
    // Kept: the library hands the header out as a copy, and the token is a view into it.
    const std::string cookies = request.get_header_value("Cookie");
    const std::optional<std::string_view> token = cookieValue(cookies, cookieName);
    if (!token || token->empty()) {
        return anonymous;
    }
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&](const auto& session) { return session.first == *token; });
    if (found == sessions_.end()) {
        return anonymous;
    }
    // splice moves the node without invalidating found, so found->second is still valid on the
    // next line. Moving it to the front keeps the session off the eviction end.
    sessions_.splice(sessions_.begin(), sessions_, found);
    return found->second;
}

}  // namespace refserver
