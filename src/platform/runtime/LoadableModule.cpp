#include "platform/runtime/LoadableModule.h"

#include <dlfcn.h>

#include "platform/runtime/SystemLog.h"

namespace platform {

LoadableModule::LoadableModule(std::string file, std::string neededFor)
    : file_(std::move(file)), neededFor_(std::move(neededFor)) {}

void* LoadableModule::handle() {
    if (!opened_) {
        opened_ = true;
        handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            systemLog("cannot load " + file_ + " to " + neededFor_ + ": " +
                      (reason != nullptr ? reason : "unknown reason"));
        }
    }
    return handle_;
}

void* LoadableModule::address(const char* name) {
    const std::lock_guard lock(mutex_);
    void* module = handle();
    if (module == nullptr) {
        return nullptr;
    }
    void* found = dlsym(module, name);
    if (found == nullptr) {
        systemLog(file_ + " has no " + name + " to " + neededFor_);
    }
    return found;
}

}  // namespace platform
