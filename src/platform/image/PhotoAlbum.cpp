/*
 * Queues pictures for the shared album and writes each as a JPEG on a serial DispatchQueue made at
 * the first write. perform encodes, creates the folder and tries names until one is free, keeping
 * the last name given so later names sort after it.
 */
#include "platform/image/PhotoAlbum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"

namespace platform {

namespace {

// The bundle's name as one folder name; the pictures folder itself when it has none fit for that.
std::string albumName() {
    const std::string name = Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    // Empty names, names starting with a dot and names holding a slash are refused, keeping the
    // album one folder directly under the pictures folder.
    const bool usable = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                        name.front() != '.';
    return usable ? name : std::string();
}

std::string pictureName(long long millisecond, int number) {
    const TimePoint second = static_cast<TimePoint>(millisecond / 1000);
    char tail[32];
    // Millisecond 5123 with number 7 gives second 5 and the tail _123_07.jpg.
    std::snprintf(tail, sizeof tail, "_%03lld_%02d.jpg", millisecond % 1000, number);
    return "IMG_" + formatLocalTime("yyyyMMdd_HHmmss", second) + tail;
}

}  // namespace

PhotoAlbum& PhotoAlbum::shared() {
    static PhotoAlbum album;
    return album;
}

PhotoAlbum::PhotoAlbum() = default;

PhotoAlbum::~PhotoAlbum() {
    // Destroying the queue runs what it still holds.
    std::unique_ptr<DispatchQueue> queue;
    {
        std::lock_guard lock(mutex_);
        // The queue is taken out under the lock and destroyed after it is released, so the lock is
        // not held while the queued writes finish.
        queue = std::move(queue_);
    }
}

std::string PhotoAlbum::folder() { return joinPath(PicturesFolder::path(), albumName()); }

void PhotoAlbum::writeImage(UIImagePtr image) {
    Write write{std::move(image), now()};
    std::lock_guard lock(mutex_);
    if (!queue_) {
        queue_ = std::make_unique<DispatchQueue>("photo album");
    }
    queue_->async([this, write = std::move(write)] { perform(write); });
}

void PhotoAlbum::waitUntilWritten() {
    std::promise<void> done;
    {
        std::lock_guard lock(mutex_);
        if (!queue_) {
            return;
        }
        // The queue runs in order, so this runs only after every earlier write; done stays alive
        // because this method waits before returning.
        queue_->async([&done] { done.set_value(); });
    }
    done.get_future().wait();
}

void PhotoAlbum::perform(const Write& write) {
    const std::string album = folder();
    const auto fail = [&album](const std::string& reason) {
        systemLog("cannot save a picture to the photo album " + album + ": " + reason);
    };
    const std::optional<Bytes> jpeg = write.image ? UIImageJPEGRepresentation(*write.image, kJpegQuality) : std::nullopt;
    if (!jpeg) {
        fail("the picture does not encode as JPEG");
        return;
    }
    std::string error;
    if (!createDirectories(album, &error)) {
        fail(error);
        return;
    }
    // A clock that stepped back keeps the last millisecond, so names stay in the order asked.
    const long long asked = static_cast<long long>(std::floor(write.askedAt * 1000));
    long long millisecond = std::max(asked, lastMillisecond_);
    // With the last name at 5123 number 4, a request at 5123 or at 5120 both take 5123 number 5;
    // lastNumber_ starting at -1 lets a first name at millisecond 0 take number 0.
    int number = millisecond == lastMillisecond_ ? lastNumber_ + 1 : 0;
    for (int tried = 0; tried < kMostNamesTried; ++tried, ++number) {
        if (number == kNamesPerMillisecond) {
            ++millisecond;
            number = 0;
        }
        const NewFileOutcome outcome =
            writeNewFileAtomically(joinPath(album, pictureName(millisecond, number)), *jpeg, &error);
        if (outcome == NewFileOutcome::Written) {
            lastMillisecond_ = millisecond;
            lastNumber_ = number;
            return;
        }
        // Any other outcome tries the next number, at most kMostNamesTried names in all.
        if (outcome == NewFileOutcome::Failed) {
            fail(error);
            return;
        }
    }
    fail("no free name is left");
}

void UIImageWriteToSavedPhotosAlbum(UIImagePtr image) { PhotoAlbum::shared().writeImage(std::move(image)); }

}  // namespace platform
