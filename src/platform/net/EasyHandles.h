#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <vector>

namespace platform {

// Idle curl easy handles kept for the next transfers. A handle reset for reuse keeps its buffers and
// state, so a request does not pay for making and freeing them. A reset also keeps a handle's
// cookies and share: handles that used the cookie store are never handed to a transfer that must
// not, nor the other way round. Used on the main thread only.
class EasyHandles {
public:
    // At most this many idle handles of each kind are kept; more are freed.
    static constexpr std::size_t kMostIdle = 8;

    EasyHandles() = default;
    ~EasyHandles();
    EasyHandles(const EasyHandles&) = delete;
    EasyHandles& operator=(const EasyHandles&) = delete;

    // A handle with every option at its default, or null when none can be made.
    CURL* take(bool usesCookies);
    // The handle must be out of any multi handle.
    void giveBack(CURL* handle, bool usedCookies);

private:
    std::vector<CURL*> idle_[2];
};

}  // namespace platform
