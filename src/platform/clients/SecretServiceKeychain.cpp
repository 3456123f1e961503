#include "platform/clients/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
constexpr int kBusCallTimeoutMilliseconds = 5000;

const SecretSchema* keychainSchema() {
    static const SecretSchema schema = {"org.velorin.Keychain",
                                        SECRET_SCHEMA_NONE,
                                        {{"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"identifier", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Without an address or the session's standard socket there is no bus to ask, and GLib would try
// to start one.
bool sessionBusIsNamed() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && *runtime != '\0' && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// Only a service that already runs: activating one could put an unlock prompt in front of the user.
bool serviceIsRunning() {
    if (!sessionBusIsNamed()) {
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kSecretServiceName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMilliseconds, nullptr, &error);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_object_unref(bus);
    return owned == TRUE;
}

void logFailure(const char* what, GError* error) {
    systemLog(std::string("keychain: the Secret Service cannot ") + what + ": " +
              (error != nullptr && error->message != nullptr ? error->message : "unknown error"));
    g_clear_error(&error);
}

}  // namespace

bool SecretServiceKeychain::isAvailable() {
    static const bool available = serviceIsRunning();
    return available;
}

std::optional<std::string> SecretServiceKeychain::lookup(std::string_view accessGroup, std::string_view identifier) {
    const std::string group(accessGroup);
    const std::string name(identifier);
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(keychainSchema(), nullptr, &error, "access-group", group.c_str(),
                                              "identifier", name.c_str(), nullptr);
    if (error != nullptr) {
        logFailure("read an entry", error);
        return std::nullopt;
    }
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    secret_password_free(text);
    return value;
}

bool SecretServiceKeychain::store(std::string_view accessGroup, std::string_view identifier, std::string_view text) {
    const std::string group(accessGroup);
    const std::string name(identifier);
    const std::string value(text);
    const std::string label = "Velorin " + name;
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(keychainSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   &error, "access-group", group.c_str(), "identifier", name.c_str(), nullptr);
    if (!stored) {
        logFailure("store an entry", error);
        return false;
    }
    return true;
}

}  // namespace platform
