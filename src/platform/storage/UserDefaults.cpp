/*
 * Keeps an app's settings as a map inside a shared Store, guarded by the Store's mutex. The map is
 * read from the file on first access. Each change marks it unsaved and makes sure one delayed
 * write is scheduled on the main run loop. That timer holds only a weak reference to the Store and
 * carries a generation number, so a cancelled or orphaned timer does nothing. synchronize()
 * cancels the timer and writes at once. A file that cannot be read, or that holds anything but a
 * map, is renamed aside and the settings start empty. standard() lazily creates one process-wide
 * instance under its own mutex.
 */
#include "platform/storage/UserDefaults.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "platform/values/PropertyList.h"

namespace platform {

namespace {

// Counted from the first unsaved change; later changes within that time ride on the timer already
// pending.
constexpr double writeDelaySeconds = 1.0;

// Recursive: a null at any depth of a list or map disqualifies the whole value, while any non-null
// scalar passes. Map keys are not looked at.
bool hasPropertyListForm(const Value& value) {
    if (value.isNull()) {
        return false;
    }
    if (const List* list = value.list()) {
        for (const Value& element : *list) {
            if (!hasPropertyListForm(element)) {
                return false;
            }
        }
    }
    if (const Map* map = value.map()) {
        for (const auto& [key, element] : *map) {
            if (!hasPropertyListForm(element)) {
                return false;
            }
        }
    }
    return true;
}

// Evaluated once, when standard() first creates the instance, so later changes to the bundle or
// preferences folder go unseen until resetStandardForTesting().
std::string standardFilePath() {
    std::string identifier = Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier");
    if (identifier.empty()) {
        identifier = "velorin";
    }
    return joinPath(AppFolders::preferences(), identifier + ".plist");
}

// Guards only the creation and reset of standardDefaults; the settings themselves are guarded by
// each Store's mutex.
std::mutex standardMutex;
std::unique_ptr<UserDefaults> standardDefaults;

}  // namespace

struct UserDefaults::Store {
    explicit Store(std::string path) : filePath(std::move(path)) {}

    const std::string filePath;
    // Every member below is guarded by the mutex.
    std::mutex mutex;
    bool loaded = false;
    Map values;
    bool unsaved = false;
    std::shared_ptr<Timer> pendingWrite;
    std::uint64_t writeGeneration = 0;

    // Runs with the mutex held. loaded is set before any reading, so a failed or corrupt read is
    // never retried and the settings stay empty. A missing file is simply an empty start.
    // symlink_status looks at a link itself, so a dangling link is not taken as missing and goes
    // on to be read.
    void loadIfNeeded() {
        if (loaded) {
            return;
        }
        loaded = true;
        std::error_code noFile;
        if (std::filesystem::symlink_status(filePath, noFile).type() == std::filesystem::file_type::not_found) {
            return;
        }
        // An unreadable file or one over the size cap is handled the same way as one that does not
        // parse.
        const std::optional<Bytes> bytes = readFile(filePath, kLargestPropertyListFile);
        if (!bytes) {
            setCorruptFileAside();
            return;
        }
        std::optional<Value> contents = parsePropertyList(*bytes);
        // A valid property list whose top level is not a map, such as a list, is also set aside.
        if (contents && contents->map() != nullptr) {
            values = std::move(*contents->map());
            return;
        }
        setCorruptFileAside();
    }

    // Kept rather than overwritten by the next write, so the user's old settings can still be rescued.
    void setCorruptFileAside() {
        const std::string asidePath = filePath + ".corrupt";
        std::error_code error;
        std::filesystem::rename(filePath, asidePath, error);
        // The settings start empty either way. If the rename failed, the next write replaces the
        // unreadable file.
        systemLog("UserDefaults: " + filePath + " is not a property-list map; starting empty" +
                  (error ? " (could not keep it aside: " + error.message() + ")" : ", kept as " + asidePath));
    }

    // Called with the mutex held. self is weak, so the scheduled closure never keeps the Store
    // alive after its UserDefaults is gone.
    void changed(const std::weak_ptr<Store>& self) {
        unsaved = true;
        // A reset loop drops its timers; then the write has to be scheduled anew.
        if (pendingWrite && pendingWrite->isValid()) {
            return;
        }
        // A timer cancelled from another thread may already be firing; the generation tells it apart
        // from the one that replaced it.
        const std::uint64_t generation = ++writeGeneration;
        pendingWrite = RunLoop::main().scheduleTimer(writeDelaySeconds, [self, generation] {
            auto store = self.lock();
            if (!store) {
                return;
            }
            std::lock_guard lock(store->mutex);
            // A null pendingWrite (reset by synchronize) also makes a late callback skip.
            if (store->pendingWrite && store->writeGeneration == generation) {
                store->pendingWrite.reset();
                store->writeIfUnsaved();
            }
        });
    }

    // Answers true when there is nothing to write. unsaved is cleared only after a successful
    // write, so a failed write is tried again by the next change's timer or by synchronize().
    bool writeIfUnsaved() {
        if (!unsaved) {
            return true;
        }
        std::string error;
        // A bare file name has an empty parent, so no folder is created and the path is used as
        // given.
        const std::string folder = std::filesystem::path(filePath).parent_path().string();
        if (!folder.empty() && !createDirectories(folder, &error)) {
            systemLog("UserDefaults: " + error);
            return false;
        }
        if (!writePropertyListFile(filePath, Value(values))) {
            systemLog("UserDefaults: cannot write " + filePath);
            return false;
        }
        unsaved = false;
        return true;
    }
};

// The lock makes first creation happen once across threads. The returned reference stays valid
// only until resetStandardForTesting().
UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardDefaults) {
        standardDefaults = std::make_unique<UserDefaults>(standardFilePath());
    }
    return *standardDefaults;
}

void UserDefaults::resetStandardForTesting() {
    std::lock_guard lock(standardMutex);
    standardDefaults.reset();
}

// The Store sits behind a shared_ptr so that timer closures can hold weak references to it.
UserDefaults::UserDefaults(std::string filePath) : store_(std::make_shared<Store>(std::move(filePath))) {}

// Unsaved changes are not written here; only the pending timer is invalidated.
UserDefaults::~UserDefaults() {
    std::lock_guard lock(store_->mutex);
    if (store_->pendingWrite) {
        store_->pendingWrite->invalidate();
    }
}

const std::string& UserDefaults::filePath() const {
    return store_->filePath;
}

Value UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(store_->mutex);
    store_->loadIfNeeded();
    return store_->values.get(key);
}

// The null and property-list checks run before the lock is taken. A null is routed to removal, so
// the map never holds one at its top level.
void UserDefaults::setObject(const std::string& key, Value value) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    if (!hasPropertyListForm(value)) {
        systemLog("UserDefaults: refused a value without property-list form for " + key);
        return;
    }
    std::lock_guard lock(store_->mutex);
    store_->loadIfNeeded();
    store_->values.set(key, std::move(value));
    store_->changed(store_);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(store_->mutex);
    store_->loadIfNeeded();
    // Only an actual removal schedules a write; removing an absent key still loads the file but
    // changes nothing.
    if (store_->values.erase(key)) {
        store_->changed(store_);
    }
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    // A single lock is taken inside objectForKey; the conversion happens on the returned copy,
    // outside it.
    const Value value = objectForKey(key);
    if (const std::string* text = value.text()) {
        return *text;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) {
    return objectForKey(key).boolValue().value_or(false);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) {
    return objectForKey(key).integerValue().value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) {
    return objectForKey(key).doubleValue().value_or(0.0);
}

void UserDefaults::setBool(const std::string& key, bool value) {
    setObject(key, Value(value));
}

void UserDefaults::setInteger(const std::string& key, std::int64_t value) {
    setObject(key, Value(value));
}

void UserDefaults::setDouble(const std::string& key, double value) {
    setObject(key, Value(value));
}

void UserDefaults::setString(const std::string& key, std::string value) {
    setObject(key, Value(std::move(value)));
}

// Cancelling first stops the timer from writing again after this call. Without unsaved changes,
// the answer is true and nothing is written.
bool UserDefaults::synchronize() {
    std::lock_guard lock(store_->mutex);
    if (store_->pendingWrite) {
        store_->pendingWrite->invalidate();
        store_->pendingWrite.reset();
    }
    return store_->writeIfUnsaved();
}

}  // namespace platform
