#pragma once

#include "server/Session.h"

#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

// The sessions that uploads open, found again by the cookie that the upload answer sets. Each holds
// a photo, so only the most recently used few are kept.
class SessionStore {
public:
    static constexpr std::string_view cookieName = "VELORIN_SESSION";

    explicit SessionStore(std::size_t capacity);

    // A fresh id that no client could have guessed.
    static std::string newId();

    void add(std::shared_ptr<Session> session);

    // The session named by the request's "Cookie" header; null when there is none or it is gone.
    std::shared_ptr<Session> findByCookie(std::string_view cookieHeader);

    // The "Set-Cookie" header value that names a session.
    static std::string setCookieValue(const Session& session);

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Session>> recentFirst_;
};

// The value of one cookie in a "Cookie" header ("a=1; b=2"); absent when the header has none.
std::optional<std::string_view> cookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace refserver
