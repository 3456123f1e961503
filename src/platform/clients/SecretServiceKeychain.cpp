/*
 * Reaches the Secret Service through a module loaded at runtime, whose functions are looked up by
 * name once each and kept in statics. First it checks that the environment names a session bus, so
 * a machine without one never loads the module. Failures are logged and come back as nothing or
 * false.
 */
#include "platform/clients/SecretServiceKeychain.h"

#include <cstdlib>
#include <filesystem>

#include "modules/SecretServiceModule.h"
#include "platform/runtime/LoadableModule.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// libsecret and GIO are opened the first time the session has a bus to ask.
LoadableModule& secretServiceModule() {
    // One module object per process, made on first use.
    static LoadableModule module(VELORIN_SECRET_SERVICE_MODULE, "use the Secret Service");
    return module;
}

// Without an address or the session's standard socket there is no bus to ask, and GLib would try
// to start one.
bool sessionBusIsNamed() {
    // A non-empty DBUS_SESSION_BUS_ADDRESS is enough. Otherwise the socket "$XDG_RUNTIME_DIR/bus"
    // must exist, and an error while checking counts as absent.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && *runtime != '\0' && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

bool serviceIsRunning() {
    if (!sessionBusIsNamed()) {
        return false;
    }
    auto* const running = secretServiceModule().function<decltype(velorinSecretServiceRunning)>(
        "velorinSecretServiceRunning");
    // A function missing from the module counts as no running service.
    return running != nullptr && running();
}

void logFailure(const char* what, const std::string& failure) {
    systemLog(std::string("keychain: the Secret Service cannot ") + what + ": " + failure);
}

}  // namespace

bool SecretServiceKeychain::isAvailable() {
    // Asked on the first call and kept for the whole process, so a service that starts later is
    // not seen.
    static const bool available = serviceIsRunning();
    return available;
}

std::optional<std::string> SecretServiceKeychain::lookup(std::string_view accessGroup, std::string_view identifier) {
    // Resolved once. If the module is missing, the pointer stays null for the rest of the process
    // and every lookup logs the default failure text.
    static auto* const lookUp = secretServiceModule().function<decltype(velorinLookUpSecret)>("velorinLookUpSecret");
    std::optional<std::string> text;
    std::string failure = "the module is missing";
    if (lookUp == nullptr ||
        !lookUp(std::string(accessGroup).c_str(), std::string(identifier).c_str(), &text, &failure)) {
        logFailure("read an entry", failure);
        return std::nullopt;
    }
    return text;
}

bool SecretServiceKeychain::store(std::string_view accessGroup, std::string_view identifier, std::string_view text) {
    static auto* const store = secretServiceModule().function<decltype(velorinStoreSecret)>("velorinStoreSecret");
    const std::string name(identifier);
    // The stored item is labelled "Velorin " followed by the identifier.
    const std::string label = "Velorin " + name;
    std::string failure = "the module is missing";
    if (store == nullptr || !store(std::string(accessGroup).c_str(), name.c_str(), label.c_str(),
                                   std::string(text).c_str(), &failure)) {
        logFailure("store an entry", failure);
        return false;
    }
    return true;
}

}  // namespace platform
