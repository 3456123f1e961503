/*
 * Reads and writes the user id in the keychain, reports the hardware model and builds the empty
 * identity record.
 */
#include "identity/DeviceInfo.h"

#include "platform/clients/ClientSettings.h"
#include "platform/clients/KeychainEntry.h"
#include "platform/device/UIDevice.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"

namespace velorin {
namespace {

platform::KeychainEntry uuidEntry() {
    // A new entry on each call, its access group read again from the main bundle's client
    // settings.
    return platform::KeychainEntry("UUID", platform::ClientSettings::fromBundle(platform::Bundle::main()).keychainAccessGroup);
}

}  // namespace

std::string DeviceInfo::getUUID() { return uuidEntry().value(); }

void DeviceInfo::writeUUID(std::string_view uuid) {
    // A failed write is only logged; the caller is not told.
    if (!uuidEntry().setValue(uuid)) {
        platform::systemLog("the user id could not be stored in the keychain");
    }
}

std::string DeviceInfo::deviceString() { return platform::UIDevice::currentDevice().machine(); }

platform::SharedMap DeviceInfoRecord::makeEmpty() {
    return platform::makeSharedMap(platform::Map{{std::string(kUUID), ""},
                                                 {std::string(kDeviceType), ""},
                                                 {std::string(kSystemVersion), ""},
                                                 {std::string(kAppVersion), ""}});
}

}  // namespace velorin
