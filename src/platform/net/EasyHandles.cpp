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
    curl_easy_reset(handle);
    handles.push_back(handle);
}

}  // namespace platform
