/*
 * Records analytics calls as JSON lines in a journal. Each public call builds a map of fields and
 * passes it to write. Until start has run, write drops the map with a log line; after that, it
 * puts time and type first and appends the line. The mutex guards the started flag and the page
 * begin times that endPage turns into durations.
 */
#include "platform/clients/AnalyticsClient.h"

#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/values/Json.h"

namespace platform {

AnalyticsClient& AnalyticsClient::shared() {
    // The function-local static is built on the first call, with its journal under the caches
    // folder.
    static AnalyticsClient client(joinPath(AppFolders::caches(), "Analytics/journal.jsonl"));
    return client;
}

AnalyticsClient::AnalyticsClient(std::string journalPath, std::size_t journalLimitBytes)
    : journal_(std::move(journalPath), journalLimitBytes) {}

void AnalyticsClient::start(std::string appKey, int reportPolicy, std::string channel) {
    {
        std::lock_guard lock(mutex_);
        // started_ is set before writing, so start's own line already passes the check in write.
        started_ = true;
    }
    write("start", Map{{"appKey", std::move(appKey)}, {"reportPolicy", reportPolicy}, {"channel", std::move(channel)}});
}

void AnalyticsClient::setBackgroundSending(bool on) {
    write("setting", Map{{"backgroundSending", on}});
}

void AnalyticsClient::setEncryptedReports(bool on) {
    write("setting", Map{{"encryptedReports", on}});
}

void AnalyticsClient::beginPage(std::string_view page) {
    {
        std::lock_guard lock(mutex_);
        // A begin time is kept only once started. A repeated begin of the same page replaces the
        // time, so endPage measures from the latest begin.
        if (started_) {
            pageBegins_.insert_or_assign(std::string(page), now());
        }
    }
    write("pageBegin", Map{{"page", page}});
}

void AnalyticsClient::endPage(std::string_view page) {
    Map fields{{"page", page}};
    {
        std::lock_guard lock(mutex_);
        // std::less<> lets the string_view be looked up without building a string. Erasing the
        // entry means a second endPage without a new begin carries no secondsSpent.
        if (const auto begin = pageBegins_.find(page); begin != pageBegins_.end()) {
            fields.set("secondsSpent", now() - begin->second);
            pageBegins_.erase(begin);
        }
    }
    write("pageEnd", std::move(fields));
}

void AnalyticsClient::event(std::string_view name) {
    write("event", Map{{"event", name}});
}

bool AnalyticsClient::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void AnalyticsClient::write(const char* type, Map fields) {
    // isStarted takes the lock itself, so write runs without mutex_ held, and the check and the
    // append are separate steps.
    if (!isStarted()) {
        systemLog(std::string("analytics: not started, dropped ") + type + " " + toJson(Value(fields)));
        return;
    }
    Map line{{"time", now()}, {"type", type}};
    for (const auto& [key, value] : fields) {
        line.set(key, value);
    }
    journal_.append(Value(std::move(line)));
}

}  // namespace platform
