#include "platform/net/EasyHandles.h"

namespace platform {

EasyHandles::~EasyHandles() {
    for (auto& handles : idle_) {
        for (CURL* handle : handles) {
            curl_easy_cleanup(handle);
        }
    }
}

CURL* EasyHandles::take(bool usesCookies) {
    auto& handles = idle_[usesCookies ? 1 : 0];
    if (handles.empty()) {
        return curl_easy_init();
    }
    CURL* handle = handles.back();
    handles.pop_back();
    return handle;
}

void EasyHandles::giveBack(CURL* handle, bool usedCookies) {
    if (handle == nullptr) {
        return;
    }
    auto& handles = idle_[usedCookies ? 1 : 0];
    if (handles.size() >= kMostIdle) {
        curl_easy_cleanup(handle);
        return;
    }
    if (usedCookies) {
        // A reset loses the list of cookie files the transfer named (a leak at every reuse) where
        // clearing it frees it; the cookies themselves stay in the share.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
    }
    curl_easy_reset(handle);
    handles.push_back(handle);
}

}  // namespace platform
