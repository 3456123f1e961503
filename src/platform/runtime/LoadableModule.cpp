/*
 * address() opens the library lazily under mutex_ and sets opened_ before trying, so a failed
 * dlopen is tried and logged once; each symbol is then found with dlsym, and a missing one is
 * logged.
 */
#include "platform/runtime/LoadableModule.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/runtime/SystemLog.h"

namespace platform {

// With no destructor to run, a module held in a static stays usable while the process exits.
static_assert(std::is_trivially_destructible_v<LoadableModule>);

LoadableModule::LoadableModule(const char* file, const char* neededFor) : file_(file), neededFor_(neededFor) {}

void* LoadableModule::handle() {
    if (!opened_) {
        opened_ = true;
        handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            systemLog(std::string("cannot load ") + file_ + " to " + neededFor_ + ": " +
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
        systemLog(std::string(file_) + " has no " + name + " to " + neededFor_);
    }
    return found;
}

}  // namespace platform
