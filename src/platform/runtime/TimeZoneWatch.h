#pragma once

#include <string>

namespace platform {

// Tells when the C library must be asked to read the local time zone again (tzset), so that it
// does not look up the zone file on every read. While TZ names the zone, always: the library then
// compares the variable with the value it read last, touching no file, and other code of the
// process may have moved it meanwhile. While TZ is unset the zone comes from the zone file
// (normally "/etc/localtime", often a link into the zone database): only the first time, when TZ
// was just unset, and when the file or the link was touched. The file and its folder are watched
// with inotify, so asking costs no path lookup; where no watch can be set up, every answer is yes.
// Not thread-safe: one caller at a time.
class TimeZoneWatch {
public:
    explicit TimeZoneWatch(std::string zoneFile = "/etc/localtime");
    ~TimeZoneWatch();
    TimeZoneWatch(const TimeZoneWatch&) = delete;
    TimeZoneWatch& operator=(const TimeZoneWatch&) = delete;

    bool zoneNeedsReading();

private:
    void watchZoneFile();
    // Reads every event waiting; true when one of them concerns the zone file.
    bool zoneFileTouched();

    std::string folder_;
    std::string name_;
    int inotify_ = -1;
    int folderWatch_ = -1;
    int fileWatch_ = -1;
    bool asked_ = false;
    // Whether TZ was set at the previous question.
    bool variableSet_ = false;
};

}  // namespace platform
