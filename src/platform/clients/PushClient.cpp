/*
 * Keeps the app's latest push registration and device token in memory under a mutex, and journals
 * each call through write. Write stamps every line with the process clock's time and a type, then
 * adds the call's fields. Nothing here reaches a push service: a registration only logs that no
 * token will arrive.
 */
#include "platform/clients/PushClient.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

// The activation mode becomes the text "foreground" or "background"; the flags stay booleans.
Value describedAction(const UIUserNotificationAction& action) {
    const bool foreground = action.activationMode == UIUserNotificationActivationMode::Foreground;
    return Map{{"identifier", action.identifier},
               {"title", action.title},
               {"activationMode", foreground ? "foreground" : "background"},
               {"authenticationRequired", action.authenticationRequired},
               {"destructive", action.destructive}};
}

// Actions keep their order in the category.
Value describedCategory(const UIUserNotificationCategory& category) {
    List actions;
    for (const UIUserNotificationAction& action : category.actionsForDefaultContext) {
        actions.push_back(describedAction(action));
    }
    return Map{{"identifier", category.identifier}, {"actions", std::move(actions)}};
}

// Two lowercase digits per byte, high nibble first: {0x0A, 0xFF} gives "0aff". An empty token
// gives empty text.
std::string lowerHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

void logRegistration(unsigned types) {
    systemLog("push: registered for notification types " + std::to_string(types) +
              "; this desktop has no push service, so no device token will arrive");
}

}  // namespace

PushClient& PushClient::shared() {
    // Built on the first call, with the caches folder as it is at that moment.
    static PushClient client(joinPath(AppFolders::caches(), "Push/journal.jsonl"));
    return client;
}

PushClient::PushClient(std::string journalPath, std::size_t journalLimitBytes)
    : journal_(std::move(journalPath), journalLimitBytes) {}

void PushClient::start(std::string appKey, Map launchOptions) {
    write("start", Map{{"appKey", std::move(appKey)}, {"launchOptions", std::move(launchOptions)}});
}

void PushClient::registerForNotificationTypes(unsigned types) {
    {
        // The state lock is released before logging and journaling, so it is never held together
        // with the journal's lock.
        std::lock_guard lock(mutex_);
        // Replaces any earlier registration, including one made with settings, and carries no
        // categories.
        registration_ = PushRegistration{PushRegistration::Kind::TypesOnly, UIUserNotificationSettings{types, {}}};
    }
    logRegistration(types);
    // The types are widened to a 64-bit integer for the JSON value.
    write("register", Map{{"types", static_cast<std::int64_t>(types)}});
}

void PushClient::registerWithSettings(const UIUserNotificationSettings& settings) {
    {
        std::lock_guard lock(mutex_);
        registration_ = PushRegistration{PushRegistration::Kind::WithSettings, settings};
    }
    logRegistration(settings.types);
    List categories;
    for (const UIUserNotificationCategory& category : settings.categories) {
        categories.push_back(describedCategory(category));
    }
    write("register", Map{{"types", static_cast<std::int64_t>(settings.types)}, {"categories", std::move(categories)}});
}

void PushClient::registerDeviceToken(const Bytes& token) {
    {
        std::lock_guard lock(mutex_);
        // A later token replaces the earlier one. The journal records it as hex.
        deviceToken_ = token;
    }
    write("deviceToken", Map{{"token", lowerHex(token)}});
}

void PushClient::handleRemoteNotification(const Map& payload) {
    write("notification", Map{{"payload", payload}});
}

std::optional<PushRegistration> PushClient::registration() const {
    std::lock_guard lock(mutex_);
    return registration_;
}

std::optional<Bytes> PushClient::deviceToken() const {
    std::lock_guard lock(mutex_);
    return deviceToken_;
}

void PushClient::write(const char* type, Map fields) {
    // Every line starts from the time and the type, and the call's fields are added to it.
    Map line{{"time", now()}, {"type", type}};
    for (const auto& [key, value] : fields) {
        line.set(key, value);
    }
    // The result of append is dropped, so a refused or failed write does not reach the caller.
    journal_.append(Value(std::move(line)));
}

}  // namespace platform
