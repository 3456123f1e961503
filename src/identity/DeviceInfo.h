#pragma once

#include <string>
#include <string_view>

#include "platform/values/Value.h"

namespace velorin {

// The installation's identity on this device: the user id that the account server issued, kept
// in the keychain item "UUID" of the app's access group (the resource "Clients.plist"), and the
// hardware model.
class DeviceInfo {
public:
    // Empty text when none is stored.
    static std::string getUUID();
    // Replaces the stored id.
    static void writeUUID(std::string_view uuid);
    // The hardware model identifier: the machine field of uname.
    static std::string deviceString();
};

// The session's device identity record: a shared map of four texts.
struct DeviceInfoRecord {
    // The user id: 16 characters from the account server, empty text until known.
    static constexpr std::string_view kUUID = "UUID";
    static constexpr std::string_view kDeviceType = "deviceType";
    static constexpr std::string_view kSystemVersion = "systemVersion";
    // The app's short version string.
    static constexpr std::string_view kAppVersion = "appVersion";

    // A new record with each of the four values empty.
    static platform::SharedMap makeEmpty();
};

}  // namespace velorin
