#include "platform/device/UIDevice.h"

#include <sys/utsname.h>

#include <mutex>

namespace platform {
namespace {

std::mutex versionMutex;
std::string chosenVersion;

utsname hostNames() {
    utsname names{};
    if (::uname(&names) != 0) {
        return {};
    }
    return names;
}

}  // namespace

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

std::string UIDevice::systemVersion() const {
    {
        std::lock_guard lock(versionMutex);
        if (!chosenVersion.empty()) {
            return chosenVersion;
        }
    }
    return hostNames().release;
}

void UIDevice::setSystemVersion(std::string version) {
    std::lock_guard lock(versionMutex);
    chosenVersion = std::move(version);
}

std::string UIDevice::machine() const {
    return hostNames().machine;
}

}  // namespace platform
