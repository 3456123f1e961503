#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

// Lets a few transfers per server run at once; the others wait their turn in the order they came.
// A batch of hundreds of downloads then shares a few connections instead of opening hundreds of
// sockets to one server.
class HostSlots {
public:
    using Id = std::uint64_t;

    explicit HostSlots(std::size_t perHost) : perHost_(perHost) {}

    // True when the transfer may run now; otherwise it waits for a slot.
    bool take(const std::string& host, Id id);
    // Frees a running transfer's slot and answers the waiting transfer that takes it, if any.
    std::optional<Id> release(const std::string& host);
    // A waiting transfer that will not run after all.
    void withdraw(const std::string& host, Id id);

private:
    struct Host {
        std::size_t running = 0;
        std::deque<Id> waiting;
    };

    void forgetIfUnused(std::unordered_map<std::string, Host>::iterator host);

    std::size_t perHost_;
    std::unordered_map<std::string, Host> hosts_;
};

}  // namespace platform
