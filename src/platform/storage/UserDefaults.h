#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// The app's small settings, kept as an XML property list in the preferences folder. Values are read
// from the file on first use; a change is written about a second later (changes within that second
// share one write) or at once by synchronize(). Thread-safe; the delayed write runs on the main
// run loop.
class UserDefaults {
public:
    // The settings of the main bundle: "<preferences>/<bundle identifier>.plist", "velorin.plist"
    // when the bundle names no identifier. Folder and identifier are read when it is first used.
    static UserDefaults& standard();
    // Forgets the standard settings without writing them, so that the next standard() reads its
    // file again under the current folders. References to the old one become invalid.
    static void resetStandardForTesting();

    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const;

    // A null value when the key is absent.
    Value objectForKey(const std::string& key);
    // A null value removes the key. A value that has no property-list form (a null inside a list
    // or map) is refused, with a system-log line.
    void setObject(const std::string& key, Value value);
    void removeObjectForKey(const std::string& key);

    // The text under the key; nothing when absent or not text.
    std::optional<std::string> stringForKey(const std::string& key);
    // Lenient readers (see Value); false, 0 and 0.0 when absent or unreadable.
    bool boolForKey(const std::string& key);
    std::int64_t integerForKey(const std::string& key);
    double doubleForKey(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, std::string value);

    // Writes unsaved changes now and cancels the pending delayed write. Answers whether the file
    // holds every change.
    bool synchronize();

private:
    struct Store;
    std::shared_ptr<Store> store_;
};

}  // namespace platform
