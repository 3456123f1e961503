#include "server/SessionStore.h"

#include "server/Sha256.h"

#include <algorithm>

namespace refserver {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

SessionStore::SessionStore(std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity)) {}

std::string SessionStore::newId() { return randomHex(16); }

void SessionStore::add(std::shared_ptr<Session> session) {
    const std::lock_guard lock(mutex_);
    recentFirst_.push_front(std::move(session));
    while (recentFirst_.size() > capacity_) {
        recentFirst_.pop_back();
    }
}

std::shared_ptr<Session> SessionStore::findByCookie(std::string_view cookieHeader) {
    const auto id = cookieValue(cookieHeader, cookieName);
    if (!id || id->empty()) {
        return nullptr;
    }
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(recentFirst_.begin(), recentFirst_.end(),
                                    [&](const std::shared_ptr<Session>& session) { return session->id() == *id; });
    if (found == recentFirst_.end()) {
        return nullptr;
    }
    recentFirst_.splice(recentFirst_.begin(), recentFirst_, found);
    return recentFirst_.front();
}

std::string SessionStore::setCookieValue(const Session& session) {
    return std::string(cookieName) + "=" + session.id() + "; Path=/; HttpOnly";
}

std::optional<std::string_view> cookieValue(std::string_view cookieHeader, std::string_view name) {
    while (!cookieHeader.empty()) {
        const auto end = cookieHeader.find(';');
        const std::string_view pair = trimmed(cookieHeader.substr(0, end));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
            return trimmed(pair.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        cookieHeader.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace refserver
