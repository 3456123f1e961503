#pragma once

#include <string>
#include <vector>

namespace platform {

// Bit flags, combined with |.
enum UIUserNotificationType : unsigned {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1U << 0,
    UIUserNotificationTypeSound = 1U << 1,
    UIUserNotificationTypeAlert = 1U << 2,
};

// Whether choosing the action brings the app to the front or lets it work unseen.
enum class UIUserNotificationActivationMode { Foreground, Background };

// A button offered with a notification.
struct UIUserNotificationAction {
    std::string identifier;
    std::string title;
    UIUserNotificationActivationMode activationMode = UIUserNotificationActivationMode::Background;
    // The device must be unlocked before the action runs.
    bool authenticationRequired = false;
    // Shown as an action that removes or rejects something.
    bool destructive = false;

    friend bool operator==(const UIUserNotificationAction&, const UIUserNotificationAction&) = default;
};

// A named group of actions; a notification that names the category offers them.
struct UIUserNotificationCategory {
    std::string identifier;
    std::vector<UIUserNotificationAction> actionsForDefaultContext;

    friend bool operator==(const UIUserNotificationCategory&, const UIUserNotificationCategory&) = default;
};

struct UIUserNotificationSettings {
    unsigned types = UIUserNotificationTypeNone;
    std::vector<UIUserNotificationCategory> categories;

    friend bool operator==(const UIUserNotificationSettings&, const UIUserNotificationSettings&) = default;
};

}  // namespace platform
