#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

// Idle curl easy handles kept for the next transfers. A handle is given once what every transfer of
// its kind shares (callbacks, protocols, redirects, the cookie store or none), so that a transfer
// sets only its own options, every one of them each time. A handle whose transfer came to a normal
// end goes back into use as it is, keeping its buffers and settings, as a reused easy handle does;
// any other is reset and given the shared options again first. Handles that use the cookie store
// are never handed to a transfer that must not, nor the other way round. Used on the main thread
// only.
class EasyHandles {
public:
    // Gives a new or reset handle what every transfer of its kind shares.
    using SetUpShared = std::function<void(CURL* handle, bool usesCookies)>;

    // At most this many idle handles of each kind are kept; more are freed.
    static constexpr std::size_t kMostIdle = 8;

    explicit EasyHandles(SetUpShared setUpShared) : setUpShared_(std::move(setUpShared)) {}
    ~EasyHandles();
    EasyHandles(const EasyHandles&) = delete;
    EasyHandles& operator=(const EasyHandles&) = delete;

    // A handle with the shared options of its kind, or null when none can be made.
    CURL* take(bool usesCookies);
    // The handle must be out of any multi handle. `endedNormally`: its transfer ran to the end of
    // an answer without pausing, so nothing of it is left half done in the handle.
    void giveBack(CURL* handle, bool usedCookies, bool endedNormally);

private:
    SetUpShared setUpShared_;
    std::vector<CURL*> idle_[2];
};

}  // namespace platform
