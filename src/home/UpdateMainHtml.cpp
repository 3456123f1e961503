/*
 * Runs one bundle update, from the manifest to activation. checkHtmlFileVersion asks for the
 * manifest. manifestArrived compares versions, checks names, picks the inactive slot, empties its
 * folder and hands the list to downloadFileQueue. The queue's callbacks reach the updater weakly
 * and count successes against allFileCount_; the success that makes the two equal stores the
 * version and activates writtenSlot_. mutex_ guards httpVersion_ and networkQueue_, and batchOwner
 * records the process's latest batch.
 */
#include "home/UpdateMainHtml.h"

#include "config/loadParameterPlist.h"
#include "home/CacheManifest.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/Value.h"

namespace velorin {

namespace {

// The same key holds the installed version, which is read in manifestArrived and written when a
// batch completes.
constexpr const char* kStoredVersionKey = "httpVersion";

// The updater whose batch is downloading; main thread only.
std::weak_ptr<UpdateMainHtml>& batchOwner() {
    static std::weak_ptr<UpdateMainHtml> owner;
    return owner;
}

void makeFolder(const std::string& path) {
    std::string error;
    if (!platform::createDirectories(path, &error)) {
        platform::systemLog("error = " + error);
    }
}

}  // namespace

UpdateMainHtml::~UpdateMainHtml() {
    if (networkQueue_) {
        networkQueue_->cancelAllOperations();
    }
}

void UpdateMainHtml::checkHtmlFileVersion() {
    const auto request = platform::HttpRequest::requestWithURL(creatUrlString("cache.manifest"));
    request->setDelegate(weak_from_this());
    request->setTimeOutSeconds(kManifestTimeOutSeconds);
    request->setMaxResponseBytes(kManifestMaxBytes);
    request->setTag(kManifestTag);
    request->startAsynchronous();
}

std::string UpdateMainHtml::creatUrlString(std::string_view name) {
    const std::optional<ParameterTable> table = loadParameterPlist::loadParameter();
    const std::string base = table ? addressNamed(*table, "httpUpdateURL").value_or("") : std::string();
    // Without a configuration table or an address the result is "/<name>", for example
    // "/cache.manifest".
    return base + "/" + std::string(name);
}

std::string UpdateMainHtml::findHttpFilePath(const std::string& folderName) {
    const std::string path = platform::joinPath(platform::AppFolders::documents(), folderName);
    // A folder that cannot be removed is logged and kept, with its old files.
    if (platform::fileExists(path) && !platform::removeItem(path)) {
        platform::systemLog("error = cannot remove " + path);
    }
    makeFolder(path);
    return path;
}

std::string UpdateMainHtml::searchFilePath(const std::string& folderPath, const std::string& name) {
    const std::string path = platform::joinPath(folderPath, name);
    if (!platform::fileExists(path)) {
        makeFolder(path);
    }
    return path;
}

// The walk to a name's destination takes an empty segment as the folder it is in, so slashes at the
// start add no folder and lead nowhere else.
bool UpdateMainHtml::leavesBundleFolder(std::string_view name) {
    const std::size_t start = name.find_first_not_of('/');
    // "//a/b.png" is checked as "a/b.png"; "", "///" and "img/" are refused, the last because a
    // download needs a file name after its final slash.
    return start == std::string_view::npos || !platform::staysInsideFolder(name.substr(start)) || name.back() == '/';
}

void UpdateMainHtml::requestFinished(platform::HttpRequest& request) {
    if (request.tag() != kManifestTag) {
        return;
    }
    manifestArrived(request.responseString());
}

void UpdateMainHtml::requestFailed(platform::HttpRequest& request) {
    const std::string description = request.error() ? request.error()->description : std::string();
    platform::systemLog("error:" + description);
}

void UpdateMainHtml::manifestArrived(const std::string& body) {
    CacheManifest manifest = analyseCache(body);
    {
        const std::lock_guard lock(mutex_);
        // The version is recorded even when no update follows, and it is what completion stores
        // later.
        httpVersion_ = manifest.httpVersion;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const platform::Value stored = defaults.objectForKey(kStoredVersionKey);
    const std::optional<float> storedVersion = stored.floatValue();
    // Both sides are read as floats: a manifest "2" over a stored "1.5" goes on, while an equal or
    // lower version, or no readable stored version, stops here.
    if (!storedVersion || platform::Value(manifest.httpVersion).floatValue().value_or(0) <= *storedVersion) {
        return;
    }
    // Every name is checked before anything is emptied, so one bad name leaves both folders as
    // they were.
    for (const std::string& name : manifest.updateFile) {
        if (leavesBundleFolder(name)) {
            platform::systemLog("cache.manifest lists a file outside the bundle folder, no update: \"" + name + "\"");
            return;
        }
    }
    if (anotherBatchIsRunning()) {
        platform::systemLog("an HTML bundle update is already downloading; this one is left out");
        return;
    }
    writtenSlot_ = htmlBundleSlotForUpdate(currentHtmlBundleSlot());
    // The dereference is sound: htmlBundleSlotForUpdate returns only File1 or File2, and both have
    // a folder name.
    const std::string path = findHttpFilePath(*htmlBundleFolderName(writtenSlot_));
    // index.html is added last and counted, so three listed files make a batch of four.
    manifest.updateFile.emplace_back("index.html");
    allFileCount_ = static_cast<std::int64_t>(manifest.updateFile.size());
    downloadFileQueue(manifest.updateFile, path);
}

bool UpdateMainHtml::anotherBatchIsRunning() const {
    const std::shared_ptr<UpdateMainHtml> owner = batchOwner().lock();
    // Only a different updater whose queue still has requests blocks; this updater's own earlier
    // batch is replaced instead.
    return owner && owner.get() != this && owner->networkQueue();
}

void UpdateMainHtml::downloadFileQueue(const std::vector<std::string>& names, const std::string& folderPath) {
    downloadFileCount_ = 0;
    std::shared_ptr<platform::RequestQueue> queue = networkQueue();
    if (!queue) {
        queue = platform::RequestQueue::queue();
        const std::lock_guard lock(mutex_);
        networkQueue_ = queue;
    }
    // A reused queue drops whatever the previous batch still had pending before the new requests
    // go in.
    queue->cancelAllOperations();
    // Weak captures keep the queue from holding the updater alive; once the updater is dropped,
    // the callbacks do nothing.
    const std::weak_ptr<UpdateMainHtml> weakSelf = weak_from_this();
    queue->setRequestDidFinish([weakSelf](platform::HttpRequest& request) {
        if (const auto self = weakSelf.lock()) {
            self->queueSinglerequestFinished(request);
        }
    });
    queue->setRequestDidFail([weakSelf](platform::HttpRequest& request) {
        if (const auto self = weakSelf.lock()) {
            self->queueSinglerequestFailed(request);
        }
    });
    queue->setQueueDidFinish([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->queueFinished();
        }
    });
    // Each "/" ends a folder segment, which is made inside the previous one; the rest is the file
    // name. "img/a/b.png" makes "img" and "img/a", then downloads "b.png" there.
    for (const std::string& name : names) {
        std::string folder = folderPath;
        std::string segment;
        for (const char c : name) {
            if (c == '/') {
                platform::systemLog("创建文件夹：" + segment);
                folder = searchFilePath(folder, segment);
                segment.clear();
            } else {
                segment.push_back(c);
            }
        }
        platform::systemLog("下载文件：" + segment);
        const auto request = platform::HttpRequest::requestWithURL(creatUrlString(name));
        request->setDownloadDestinationPath(platform::joinPath(folder, segment));
        request->setShouldContinueWhenAppEntersBackground(true);
        request->setTimeOutSeconds(kFileTimeOutSeconds);
        request->setNumberOfTimesToRetryOnTimeout(kFileRetriesOnTimeOut);
        queue->addOperation(request);
    }
    batchOwner() = weak_from_this();
    queue->go();
}

void UpdateMainHtml::queueSinglerequestFinished(platform::HttpRequest& request) {
    // An error page is no file of the bundle: the batch cannot complete, as when the file fails.
    if (request.responseStatusCode() != 200) {
        fileFailed("the content server answered HTTP " + std::to_string(request.responseStatusCode()) + " for " +
                   request.url());
        return;
    }
    // Completion is decided by count, not order: in a batch of four, whichever success is the
    // fourth stores the version and switches the slot.
    const std::int64_t finished = ++downloadFileCount_;
    forgetQueueWhenIdle();
    platform::systemLog("1个html文件下载成功");
    if (finished != allFileCount_) {
        return;
    }
    platform::systemLog("---------所有更新文件下载成功--------");
    platform::UserDefaults::standard().setString(kStoredVersionKey, httpVersion());
    // The folder this batch wrote, whatever the slot became while it downloaded.
    setCurrentHtmlBundleSlot(writtenSlot_);
}

void UpdateMainHtml::queueSinglerequestFailed(platform::HttpRequest& request) {
    fileFailed(request.error() ? request.error()->description : std::string());
}

// The version and slot stay unchanged, so the next manifest check still finds a newer version and
// downloads the whole batch again.
void UpdateMainHtml::fileFailed(const std::string& description) {
    platform::systemLog(description);
    forgetQueueWhenIdle();
    platform::systemLog("1个html文件下载失败？？？？？？？？？？？？？");
}

void UpdateMainHtml::queueFinished() {
    forgetQueueWhenIdle();
    platform::systemLog("所有html文件下载完毕---------------");
}

void UpdateMainHtml::forgetQueueWhenIdle() {
    const std::lock_guard lock(mutex_);
    // Clearing the pointer at zero pending requests empties networkQueue(). That stops this batch
    // from blocking other updaters and makes the next downloadFileQueue create a fresh queue.
    if (networkQueue_ && networkQueue_->requestsCount() == 0) {
        networkQueue_ = nullptr;
    }
}

std::string UpdateMainHtml::httpVersion() const {
    const std::lock_guard lock(mutex_);
    return httpVersion_;
}

std::shared_ptr<platform::RequestQueue> UpdateMainHtml::networkQueue() const {
    const std::lock_guard lock(mutex_);
    return networkQueue_;
}

}  // namespace velorin
