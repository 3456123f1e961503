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
        CURL* handle = curl_easy_init();
        if (handle != nullptr) {
            setUpShared_(handle, usesCookies);
        }
        return handle;
    }
    CURL* handle = handles.back();
    handles.pop_back();
    return handle;
}

void EasyHandles::giveBack(CURL* handle, bool usedCookies, bool endedNormally) {
    if (handle == nullptr) {
        return;
    }
    auto& handles = idle_[usedCookies ? 1 : 0];
    if (handles.size() >= kMostIdle) {
        curl_easy_cleanup(handle);
        return;
    }
    // The buffer belonged to the transfer that is going.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    if (!endedNormally) {
        if (usedCookies) {
            // A reset loses the list of cookie files the handle was given (a leak at every reset)
            // where clearing it frees it; the cookies themselves stay in the share.
            curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
        }
        curl_easy_reset(handle);
        setUpShared_(handle, usedCookies);
    }
    handles.push_back(handle);
}

}  // namespace platform
