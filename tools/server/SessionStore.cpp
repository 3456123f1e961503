/*
 * Keeps sessions in a most-recent-first list, indexed by id through a map of iterators into that
 * list, all under one mutex. Adding and looking up move a session to the front. fitBudget drops
 * from the back until the summed footprints fit the budget. Each map key is a view of the id owned
 * by a listed session, so an entry must leave the map no later than its session leaves the list.
 */
#include "server/SessionStore.h"

#include "server/Sha256.h"


namespace refserver {

namespace {

// An all-blank or empty text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

SessionStore::SessionStore(std::size_t memoryBudget) : budget_(memoryBudget) {}

std::string SessionStore::newId() { return randomHex(16); }

bool SessionStore::add(std::shared_ptr<Session> session) {
    const std::size_t bytes = session->footprint();
    // Checked before locking: a session alone over the budget could never be kept.
    if (bytes > budget_) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    // An id already kept is refused, so the first session with it stays.
    if (byId_.contains(session->id())) {
        return false;
    }
    recentFirst_.push_front({std::move(session), bytes});
    // The key views the session's own id, which lives as long as the list entry.
    byId_.emplace(recentFirst_.front().session->id(), recentFirst_.begin());
    bytesKept_ += bytes;
    // The new session is at the front and fits by itself, so fitBudget drops only older ones.
    fitBudget();
    return true;
}

std::shared_ptr<Session> SessionStore::findByCookie(std::string_view cookieHeader) {
    const auto id = cookieValue(cookieHeader, cookieName);
    if (!id || id->empty()) {
        return nullptr;
    }
    const std::lock_guard lock(mutex_);
    const auto found = byId_.find(*id);
    if (found == byId_.end()) {
        return nullptr;
    }
    // splice moves the node without invalidating iterators, so the map's entries stay valid.
    recentFirst_.splice(recentFirst_.begin(), recentFirst_, found->second);
    return recentFirst_.front().session;
}

void SessionStore::footprintChanged(const Session& session) {
    const std::lock_guard lock(mutex_);
    const auto found = byId_.find(session.id());
    if (found == byId_.end()) {
        return;
    }
    Kept& kept = *found->second;
    const std::size_t bytes = session.footprint();
    // bytesKept_ already includes kept.bytes, so the subtraction cannot wrap.
    bytesKept_ = bytesKept_ - kept.bytes + bytes;
    kept.bytes = bytes;
    // Keeps the session from going before the others: it is the one in use.
    recentFirst_.splice(recentFirst_.begin(), recentFirst_, found->second);
    fitBudget();
}

void SessionStore::fitBudget() {
    while (bytesKept_ > budget_ && !recentFirst_.empty()) {
        const Kept& oldest = recentFirst_.back();
        bytesKept_ -= oldest.bytes;
        // Erased before pop_back, while the id its key views still exists.
        byId_.erase(oldest.session->id());
        recentFirst_.pop_back();
    }
}

std::size_t SessionStore::bytesKept() const {
    const std::lock_guard lock(mutex_);
    return bytesKept_;
}

std::string SessionStore::setCookieValue(const Session& session) {
    // For id "ab12" this gives "VELORIN_SESSION=ab12; Path=/; HttpOnly".
    return std::string(cookieName) + "=" + session.id() + "; Path=/; HttpOnly";
}

// The result views the header, which must outlive it. For "a=1; b=2" and name "b": "a=1" does not
// match, the rest " b=2" trims to "b=2", giving "2".
std::optional<std::string_view> cookieValue(std::string_view cookieHeader, std::string_view name) {
    while (!cookieHeader.empty()) {
        const auto end = cookieHeader.find(';');
        const std::string_view pair = trimmed(cookieHeader.substr(0, end));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
            return trimmed(pair.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            // The last pair had no ';' after it.
            break;
        }
        cookieHeader.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace refserver
