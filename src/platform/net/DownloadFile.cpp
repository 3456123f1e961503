#include "platform/net/DownloadFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/WriteAll.h"

namespace platform {

namespace {

// Unique per download, so that two requests for one destination never write into each other.
std::string temporaryPathFor(const std::string& destination) {
    static std::atomic<std::uint64_t> next{0};
    return destination + "." + std::to_string(++next) + ".download";
}

std::atomic<std::uint64_t> pausesSoFar{0};

}  // namespace

DispatchQueue& downloadDiskQueue() {
    // Made after the main loop, so gone before it: at exit, the file work still queued is done and
    // may still post to the loop.
    static DispatchQueue queue("platform.net.downloads");
    return queue;
}

// What the main thread and the disk queue share. The descriptor and the paths are used on the disk
// queue only; `failure` is written there before `failed` is set.
struct DownloadFile::Shared {
    std::string destination;
    std::string temporaryPath;
    int descriptor = -1;
    std::atomic<bool> failed{false};
    std::string failure;
    std::atomic<std::size_t> waitingBytes{0};
    std::atomic<bool> paused{false};
    std::atomic<bool> givenUp{false};
    // Used on the main thread only; cleared when the download goes.
    std::function<void()> resume;

    // On the disk queue.
    void create() {
        descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            fail("Cannot write " + temporaryPath + ": " + std::strerror(errno));
        }
    }

    void write(const std::string& bytes) {
        if (descriptor >= 0 && !failed.load(std::memory_order_acquire) && !writeAll(descriptor, bytes)) {
            fail("Cannot write the download to " + destination + ": " + std::strerror(errno));
        }
    }

    void fail(std::string why) {
        failure = std::move(why);
        failed.store(true, std::memory_order_release);
    }

    // After the last write: the file, closed, takes the destination's name. `replaced` tells whether
    // a file was there before.
    std::optional<HttpError> putInPlace(struct stat& identity, bool& replaced) {
        if (descriptor < 0 || failed.load(std::memory_order_acquire)) {
            return HttpError{HttpError::FileError, failure};
        }
        const bool described = ::fstat(descriptor, &identity) == 0;
        const bool closed = ::close(descriptor) == 0;
        descriptor = -1;
        if (!described || !closed) {
            return HttpError{HttpError::FileError, "Cannot write the download to " + destination + ": " +
                                                       std::strerror(errno)};
        }
        struct stat earlier {};
        replaced = ::lstat(destination.c_str(), &earlier) == 0;
        if (::rename(temporaryPath.c_str(), destination.c_str()) != 0) {
            return HttpError{HttpError::FileError,
                             "Cannot put the download in place at " + destination + ": " + std::strerror(errno)};
        }
        return std::nullopt;
    }

    // After the last bytes: the download in place, none when it was given up, or what went wrong.
    Finished finish(const std::string& last) {
        if (givenUp.load(std::memory_order_acquire)) {
            discard();
            return std::shared_ptr<FinishedDownload>();
        }
        write(last);
        struct stat identity {};
        bool replaced = false;
        if (std::optional<HttpError> error = putInPlace(identity, replaced)) {
            discard();
            return std::move(*error);
        }
        return std::make_shared<FinishedDownload>(destination, identity.st_dev, identity.st_ino, replaced);
    }

    void discard() {
        if (descriptor >= 0) {
            ::close(descriptor);
            descriptor = -1;
        }
        ::unlink(temporaryPath.c_str());
    }
};

DownloadFile::DownloadFile(std::string destination, std::function<void()> resume)
    : shared_(std::make_shared<Shared>()) {
    shared_->temporaryPath = temporaryPathFor(destination);
    shared_->destination = std::move(destination);
    shared_->resume = std::move(resume);
    downloadDiskQueue().async([shared = shared_] { shared->create(); });
}

DownloadFile::~DownloadFile() {
    if (!shared_) {
        return;
    }
    shared_->resume = nullptr;
    downloadDiskQueue().async([shared = std::move(shared_)] { shared->discard(); });
}

bool DownloadFile::mustWait() {
    if (shared_->waitingBytes.load(std::memory_order_acquire) < kMostWaitingBytes) {
        return false;
    }
    shared_->paused.store(true, std::memory_order_release);
    // The disk may have caught up between the two looks; then nobody else would resume.
    if (shared_->waitingBytes.load(std::memory_order_acquire) < kMostWaitingBytes) {
        shared_->paused.store(false, std::memory_order_release);
        return false;
    }
    ++pausesSoFar;
    return true;
}

std::uint64_t DownloadFile::pausesForTesting() {
    return pausesSoFar;
}

bool DownloadFile::append(std::span<const char> bytes) {
    if (shared_->failed.load(std::memory_order_acquire)) {
        return false;
    }
    pending_.append(bytes.data(), bytes.size());
    if (pending_.size() >= kPieceBytes) {
        handOver();
    }
    return true;
}

HttpError DownloadFile::failure() const {
    return HttpError{HttpError::FileError, shared_->failure};
}

void DownloadFile::handOver() {
    shared_->waitingBytes.fetch_add(pending_.size(), std::memory_order_acq_rel);
    downloadDiskQueue().async([shared = shared_, piece = std::exchange(pending_, {})] {
        shared->write(piece);
        const std::size_t before = shared->waitingBytes.fetch_sub(piece.size(), std::memory_order_acq_rel);
        if (before - piece.size() < kMostWaitingBytes && shared->paused.exchange(false, std::memory_order_acq_rel)) {
            RunLoop::main().post([shared] {
                if (shared->resume) {
                    shared->resume();
                }
            });
        }
    });
}

DownloadFile::GiveUp DownloadFile::finish(std::unique_ptr<DownloadFile> file, std::function<void(Finished)> done) {
    file->shared_->resume = nullptr;
    GiveUp giveUp = [shared = std::weak_ptr(file->shared_)] {
        if (const auto alive = shared.lock()) {
            alive->givenUp.store(true, std::memory_order_release);
        }
    };
    downloadDiskQueue().async(
        [shared = std::move(file->shared_), last = std::move(file->pending_), done = std::move(done)]() mutable {
            Finished finished = shared->finish(last);
            RunLoop::main().post([done = std::move(done), finished = std::move(finished)]() mutable {
                done(std::move(finished));
            });
        });
    return giveUp;
}

void DownloadFile::discard(std::unique_ptr<DownloadFile> file, std::function<void(Finished)> done) {
    file->shared_->resume = nullptr;
    downloadDiskQueue().async([shared = std::move(file->shared_), done = std::move(done)] {
        shared->discard();
        RunLoop::main().post([done] { done(std::shared_ptr<FinishedDownload>()); });
    });
}

}  // namespace platform
