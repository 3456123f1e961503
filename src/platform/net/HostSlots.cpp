/*
 * Counts running transfers per host against a fixed limit and queues the rest first in, first out.
 * A host keeps an entry only while it has a running or waiting transfer.
 */
#include "platform/net/HostSlots.h"

#include <algorithm>

namespace platform {

bool HostSlots::take(const std::string& host, Id id) {
    Host& slots = hosts_[host];
    if (slots.running < perHost_) {
        ++slots.running;
        return true;
    }
    slots.waiting.push_back(id);
    return false;
}

std::optional<HostSlots::Id> HostSlots::release(const std::string& host) {
    auto found = hosts_.find(host);
    if (found == hosts_.end()) {
        return std::nullopt;
    }
    Host& slots = found->second;
    // The waiting transfer inherits the freed slot, so the running count is unchanged. With a
    // limit of 2 and one waiting, a release hands the slot over and running stays 2.
    if (!slots.waiting.empty()) {
        const Id next = slots.waiting.front();
        slots.waiting.pop_front();
        return next;
    }
    --slots.running;
    forgetIfUnused(found);
    return std::nullopt;
}

void HostSlots::withdraw(const std::string& host, Id id) {
    auto found = hosts_.find(host);
    if (found == hosts_.end()) {
        return;
    }
    auto& waiting = found->second.waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), id), waiting.end());
    forgetIfUnused(found);
}

void HostSlots::forgetIfUnused(std::unordered_map<std::string, Host>::iterator host) {
    if (host->second.running == 0 && host->second.waiting.empty()) {
        hosts_.erase(host);
    }
}

}  // namespace platform
