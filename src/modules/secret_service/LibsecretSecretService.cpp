/*
 * Stores and looks up text secrets in the desktop Secret Service through libsecret, keyed by an
 * access group and an identifier under one fixed schema. velorinSecretServiceRunning asks the
 * session bus whether the service's name already has an owner. Lookups and stores use libsecret's
 * synchronous calls, and both report errors through failed.
 */
#include <libsecret/secret.h>

#include <exception>

#include "modules/SecretServiceModule.h"

namespace {

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
constexpr int kBusCallTimeoutMilliseconds = 5000;

const SecretSchema* keychainSchema() {
    // Built once and kept static, so every call passes the same schema pointer; the entry with a
    // null name ends the attribute list.
    static const SecretSchema schema = {"org.velorin.Keychain",
                                        SECRET_SCHEMA_NONE,
                                        {{"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"identifier", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes over the GError and frees it, and always answers false, so callers can return its result.
// The message falls back to "unknown error" when there is none, and a failed copy is swallowed so
// that the error is still freed.
bool failed(GError* error, std::string* failure) {
    try {
        *failure = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    } catch (const std::exception&) {
    }
    g_clear_error(&error);
    return false;
}

}  // namespace

// Only a service that already runs: activating one could put an unlock prompt in front of the user.
bool velorinSecretServiceRunning() {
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
    // Stays FALSE when the call failed or timed out, so any bus error reads as not running.
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_object_unref(bus);
    return owned == TRUE;
}

bool velorinLookUpSecret(const char* accessGroup, const char* identifier, std::optional<std::string>* text,
                         std::string* failure) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(keychainSchema(), nullptr, &error, "access-group", accessGroup,
                                               "identifier", identifier, nullptr);
    if (error != nullptr) {
        return failed(error, failure);
    }
    // A secret that is not found leaves text untouched and still answers true. Only a failed copy
    // answers false, and found is freed either way.
    bool copied = true;
    if (found != nullptr) {
        try {
            *text = std::string(found);
        } catch (const std::exception&) {
            copied = false;
        }
        secret_password_free(found);
    }
    return copied;
}

bool velorinStoreSecret(const char* accessGroup, const char* identifier, const char* label, const char* text,
                        std::string* failure) {
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(keychainSchema(), SECRET_COLLECTION_DEFAULT, label, text, nullptr, &error,
                                   "access-group", accessGroup, "identifier", identifier, nullptr);
    return stored ? true : failed(error, failure);
}
