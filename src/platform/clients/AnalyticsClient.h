#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clients/JsonLinesJournal.h"
#include "platform/runtime/Clock.h"

namespace platform {

// Usage analytics kept on the device: there is no analytics server, so nothing is ever sent.
// Once started, every call appends one JSON line to a size-bounded journal, each with the time
// of the process clock: {"time", "type": "start" | "setting" | "pageBegin" | "pageEnd" | "event",
// ...}. Calls before start are dropped with a system-log line. Thread-safe.
class AnalyticsClient {
public:
    // The app's client: "<caches>/Analytics/journal.jsonl", at most 256 KiB.
    static AnalyticsClient& shared();

    explicit AnalyticsClient(std::string journalPath, std::size_t journalLimitBytes = 256 * 1024);

    // Writes {"type": "start", "appKey", "reportPolicy", "channel"}. The policy and the two switches
    // below only go to the journal: with nothing sent, there is nothing for them to change.
    void start(std::string appKey, int reportPolicy, std::string channel);
    // {"type": "setting", "backgroundSending": on}
    void setBackgroundSending(bool on);
    // {"type": "setting", "encryptedReports": on}
    void setEncryptedReports(bool on);

    // {"type": "pageBegin", "page"}
    void beginPage(std::string_view page);
    // {"type": "pageEnd", "page", "secondsSpent"}: the time since the page's last begin, absent
    // when the page has not begun.
    void endPage(std::string_view page);
    // {"type": "event", "event"}
    void event(std::string_view name);

    bool isStarted() const;
    const JsonLinesJournal& journal() const { return journal_; }

private:
    void write(const char* type, Map fields);

    JsonLinesJournal journal_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::map<std::string, TimePoint, std::less<>> pageBegins_;
};

}  // namespace platform
