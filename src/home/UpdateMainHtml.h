#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "home/HtmlBundleSlot.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"

namespace velorin {

// Keeps the downloaded HTML bundle current. It reads "cache.manifest" from the content server
// ("httpUpdateURL") and, when the manifest's version is above the stored "httpVersion", empties the
// inactive download folder, downloads "index.html" and every listed file into it and, only once
// every file has arrived, stores the new version and makes that folder the active bundle. Nothing
// is shown to the user: progress and failures go to the system log. A file answered with a status
// other than 200 has failed: its error page is not written, and the batch cannot complete.
//
// A listed name that is absolute, holds a ".." part or ends with "/" could write outside the bundle
// folder or nowhere: the whole update is refused before anything is emptied. One batch downloads at
// a time in the process; a second updater that finds one running leaves it be.
//
// checkHtmlFileVersion may be called on any thread; everything else runs on the main thread, where
// the HTTP client delivers its notices. Keep the updater in a shared pointer while it works: its
// requests know it only weakly, and dropping it cancels its batch.
class UpdateMainHtml : public platform::HttpRequestDelegate, public std::enable_shared_from_this<UpdateMainHtml> {
public:
    static constexpr int kManifestTag = 1;
    static constexpr double kManifestTimeOutSeconds = 60;
    // Every listed name becomes a request held in memory, so a manifest past this size is refused
    // as a failed fetch; a bundle of thousands of files lists them in a small part of it.
    static constexpr std::uint64_t kManifestMaxBytes = 1u << 20;
    static constexpr double kFileTimeOutSeconds = 120;
    static constexpr int kFileRetriesOnTimeOut = 3;

    UpdateMainHtml() = default;
    ~UpdateMainHtml() override;
    UpdateMainHtml(const UpdateMainHtml&) = delete;
    UpdateMainHtml& operator=(const UpdateMainHtml&) = delete;

    // Asks for the manifest: GET, 60 s, tag 1.
    void checkHtmlFileVersion();

    // "<base>/<name>" of the content server's base address, read from the configuration at every call.
    static std::string creatUrlString(std::string_view name);
    // The folder of that name in the documents folder, emptied: removed, then made again.
    static std::string findHttpFilePath(const std::string& folderName);
    // The folder of that name inside `folderPath`, made (with its parents) when it is missing.
    static std::string searchFilePath(const std::string& folderPath, const std::string& name);
    // Starts one download per name into `folderPath`, replacing any batch of this updater.
    void downloadFileQueue(const std::vector<std::string>& names, const std::string& folderPath);

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    // The version of the last manifest read.
    std::string httpVersion() const;
    // The running batch; nothing once it has no request pending.
    std::shared_ptr<platform::RequestQueue> networkQueue() const;
    std::int64_t allFileCount() const { return allFileCount_; }
    std::int64_t downloadFileCount() const { return downloadFileCount_; }

    // A name the updater refuses to write: with a ".." part, or naming a folder.
    static bool leavesBundleFolder(std::string_view name);

private:
    void manifestArrived(const std::string& body);
    bool anotherBatchIsRunning() const;
    void queueSinglerequestFinished(platform::HttpRequest& request);
    void queueSinglerequestFailed(platform::HttpRequest& request);
    void fileFailed(const std::string& description);
    void queueFinished();
    void forgetQueueWhenIdle();

    mutable std::mutex mutex_;
    std::string httpVersion_;
    std::shared_ptr<platform::RequestQueue> networkQueue_;
    std::atomic<std::int64_t> allFileCount_{0};
    std::atomic<std::int64_t> downloadFileCount_{0};
    // The download slot this updater's batch writes, activated when the batch is complete.
    HtmlBundleSlot writtenSlot_ = HtmlBundleSlot::File1;
};

}  // namespace velorin
