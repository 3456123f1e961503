#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/clients/JsonLinesJournal.h"
#include "platform/clients/UserNotificationSettings.h"
#include "platform/values/Value.h"

namespace platform {

// How the app last asked for notifications.
struct PushRegistration {
    enum class Kind { TypesOnly, WithSettings };
    Kind kind = Kind::TypesOnly;
    // For TypesOnly, the types with no categories.
    UIUserNotificationSettings settings;

    friend bool operator==(const PushRegistration&, const PushRegistration&) = default;
};

// The push-notification client of a desktop without a push service: it keeps what the app registers
// and journals it, but no device token ever arrives by itself. Each call appends one JSON line,
// with the time of the process clock, to a size-bounded journal: {"time", "type": "start" |
// "register" | "deviceToken" | "notification", ...}. Thread-safe.
class PushClient {
public:
    // The app's client: "<caches>/Push/journal.jsonl", at most 256 KiB.
    static PushClient& shared();

    explicit PushClient(std::string journalPath, std::size_t journalLimitBytes = 256 * 1024);

    // {"type": "start", "appKey", "launchOptions"}
    void start(std::string appKey, Map launchOptions);
    // {"type": "register", "types"}
    void registerForNotificationTypes(unsigned types);
    // {"type": "register", "types", "categories": [{"identifier", "actions": [{"identifier",
    // "title", "activationMode": "foreground" | "background", "authenticationRequired",
    // "destructive"}]}]}
    void registerWithSettings(const UIUserNotificationSettings& settings);
    // {"type": "deviceToken", "token": lower-case hex}
    void registerDeviceToken(const Bytes& token);
    // {"type": "notification", "payload"}
    void handleRemoteNotification(const Map& payload);

    std::optional<PushRegistration> registration() const;
    std::optional<Bytes> deviceToken() const;
    const JsonLinesJournal& journal() const { return journal_; }

private:
    void write(const char* type, Map fields);

    JsonLinesJournal journal_;
    mutable std::mutex mutex_;
    std::optional<PushRegistration> registration_;
    std::optional<Bytes> deviceToken_;
};

}  // namespace platform
