#pragma once

#include "server/Session.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace refserver {

// The sessions that uploads open, found again by the cookie that the upload answer sets. Each holds
// a photo, so they share a memory budget: when the sessions kept would pass it, the least recently
// used go first, and a client that names one of them again is answered as for any unknown session.
class SessionStore {
public:
    static constexpr std::string_view cookieName = "VELORIN_SESSION";

    explicit SessionStore(std::size_t memoryBudget);

    // A fresh id that no client could have guessed.
    static std::string newId();

    // Keeps the session as the most recently used; false, keeping nothing, when it alone is over
    // the budget.
    bool add(std::shared_ptr<Session> session);

    // The session named by the request's "Cookie" header, now the most recently used; null when
    // there is none or it is gone.
    std::shared_ptr<Session> findByCookie(std::string_view cookieHeader);

    // Counts a kept session's memory again after it changed, letting others go as the budget
    // needs, the session itself last.
    void footprintChanged(const Session& session);

    // The memory the kept sessions take.
    std::size_t bytesKept() const;

    // The "Set-Cookie" header value that names a session.
    static std::string setCookieValue(const Session& session);

private:
    struct Kept {
        std::shared_ptr<Session> session;
        std::size_t bytes;
    };

    // Lets the least recently used sessions go while the kept ones pass the budget.
    void fitBudget();

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::list<Kept> recentFirst_;
    std::unordered_map<std::string_view, std::list<Kept>::iterator> byId_;
    std::size_t bytesKept_ = 0;
};

// The value of one cookie in a "Cookie" header ("a=1; b=2"); absent when the header has none.
std::optional<std::string_view> cookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace refserver
