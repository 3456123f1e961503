#include "platform/runtime/TimeZoneWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

// A link put in place, a file written, moved or removed: anything that can give another zone.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

TimeZoneWatch::TimeZoneWatch(std::string zoneFile) {
    const std::filesystem::path path(std::move(zoneFile));
    folder_ = path.parent_path().string();
    name_ = path.filename().string();
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    folderWatch_ = inotify_ >= 0 ? ::inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents) : -1;
    if (inotify_ >= 0 && folderWatch_ < 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    watchZoneFile();
}

TimeZoneWatch::~TimeZoneWatch() {
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

bool TimeZoneWatch::zoneNeedsReading() {
    const bool wasSet = variableSet_;
    variableSet_ = std::getenv("TZ") != nullptr;
    if (variableSet_ || inotify_ < 0) {
        return true;
    }
    bool needed = wasSet || !asked_;
    asked_ = true;
    if (zoneFileTouched()) {
        watchZoneFile();
        needed = true;
    }
    return needed;
}

// Follows a link to the file it names, which is what a new version of the zone database replaces.
void TimeZoneWatch::watchZoneFile() {
    if (inotify_ < 0) {
        return;
    }
    if (fileWatch_ >= 0) {
        ::inotify_rm_watch(inotify_, fileWatch_);
    }
    fileWatch_ = ::inotify_add_watch(inotify_, (folder_ + "/" + name_).c_str(), kFileEvents);
}

bool TimeZoneWatch::zoneFileTouched() {
    alignas(inotify_event) char buffer[4096];
    bool touched = false;
    while (true) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) {
            return touched;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->wd == folderWatch_ && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                // The folder itself went: nothing tells of the zone any more, so every read asks again.
                ::close(inotify_);
                inotify_ = -1;
                return true;
            }
            const bool namesTheFile = event->len > 0 && name_ == event->name;
            touched = touched || event->wd == fileWatch_ || namesTheFile || (event->mask & IN_Q_OVERFLOW) != 0;
        }
    }
}

}  // namespace platform
