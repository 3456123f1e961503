#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/net/FinishedDownload.h"
#include "platform/net/HttpError.h"
#include "platform/runtime/DispatchQueue.h"

namespace platform {

// The one serial queue on which every download's file is created, written, renamed and removed, so
// that the main thread never waits on the disk and the work on one destination keeps its order.
DispatchQueue& downloadDiskQueue();

// A download's body on its way to a temporary file beside the destination. Made, fed and finished
// on the main thread; the file itself is only touched on the disk queue. Bytes are kept in memory
// and handed over in large pieces, so there is no thread hop per piece curl delivers; while too
// much waits for the disk, the download is asked to pause until the disk has caught up.
class DownloadFile {
public:
    // Bytes kept before they are handed to the disk queue.
    static constexpr std::size_t kPieceBytes = 256 * 1024;
    // Bytes of one download handed over and not yet written, past which it pauses.
    static constexpr std::size_t kMostWaitingBytes = 4 * 1024 * 1024;

    using Finished = std::variant<std::shared_ptr<FinishedDownload>, HttpError>;

    // Queues the creation of the temporary file. `resume` runs on the main loop when a download
    // that had to pause may go on; it is never called once this is gone.
    DownloadFile(std::string destination, std::function<void()> resume);
    // Unless finished: closes and removes the temporary file on the disk queue.
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // True while the disk is too far behind: the bytes must wait, and `resume` will be called.
    bool mustWait();
    // How many times so far, in this process, mustWait answered true.
    static std::uint64_t pausesForTesting();
    // Keeps the bytes; false once the file could not be created or written.
    bool append(std::span<const char> bytes);
    // Why the file failed, once append answered false.
    HttpError failure() const;

    // Called on the main thread for a download given up while it is finished: unless the file is in
    // place already, it is removed instead and the destination keeps what it held.
    using GiveUp = std::function<void()>;

    // Writes what is left, closes the file and renames it over the destination; then `done` runs on
    // the main loop, in a task of its own, with the download in place, none when it was given up,
    // or what went wrong.
    static GiveUp finish(std::unique_ptr<DownloadFile> file, std::function<void(Finished)> done);
    // Removes the temporary file; then `done` runs on the main loop, in a task of its own, with no
    // download.
    static void discard(std::unique_ptr<DownloadFile> file, std::function<void(Finished)> done);

private:
    struct Shared;
    void handOver();

    std::shared_ptr<Shared> shared_;
    std::string pending_;
};

}  // namespace platform
