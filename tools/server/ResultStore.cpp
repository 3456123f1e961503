/*
 * Keeps a folder of server-named pictures under a disk budget. An Index, shared by every copy of a
 * ResultStore, holds each picture's size in a list ordered most recent first, with a map from name
 * to list position. save writes the file whole, then records the use and evicts the least recent
 * files. read moves the picture to the front without changing any size. open rebuilds the index
 * from files already on disk, the least recently changed first.
 */
#include "server/ResultStore.h"

#include "server/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace refserver {

namespace {

// Stored names are this many lowercase hex digits plus a four-character extension, 68 characters
// in all.
constexpr std::size_t digestLength = 64;
// Pictures are a few megabytes at most; past this a file is no picture of ours.
constexpr std::uintmax_t largestStoredFile = 64u << 20;

}  // namespace

// Which pictures there are, their sizes and the order of their last use, most recent first.
class ResultStore::Index {
public:
    Index(std::filesystem::path folder, std::uint64_t budget) : folder_(std::move(folder)), budget_(budget) {}

    std::uint64_t budget() const { return budget_; }

    // A picture stored or read: it becomes the most recent, and the least recent ones go while the
    // budget is passed.
    void use(const std::string& name, std::uint64_t size) {
        const std::lock_guard lock(mutex_);
        // Storing a name again replaces its old size instead of counting it twice.
        if (const auto found = entries_.find(name); found != entries_.end()) {
            total_ -= found->second->second;
            recentFirst_.erase(found->second);
        }
        recentFirst_.emplace_front(name, size);
        entries_[name] = recentFirst_.begin();
        total_ += size;
        // Example: A (60 bytes, least recent) and B (30) under a budget of 100; storing C (50)
        // gives 140, so A goes and 80 remain. The size check keeps the newest entry even when it
        // alone passes the budget.
        while (total_ > budget_ && recentFirst_.size() > 1) {
            const auto& [oldest, oldestSize] = recentFirst_.back();
            std::error_code ignored;
            // A failed removal is ignored, and the entry is dropped all the same.
            std::filesystem::remove(folder_ / oldest, ignored);
            total_ -= oldestSize;
            entries_.erase(oldest);
            recentFirst_.pop_back();
        }
    }

    // Only reorders the list; a name not in the index is left out.
    void touch(const std::string& name) {
        const std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(name); found != entries_.end()) {
            recentFirst_.splice(recentFirst_.begin(), recentFirst_, found->second);
        }
    }

    std::uint64_t total() const {
        const std::lock_guard lock(mutex_);
        return total_;
    }

private:
    using Entry = std::pair<std::string, std::uint64_t>;

    const std::filesystem::path folder_;
    const std::uint64_t budget_;
    mutable std::mutex mutex_;
    std::list<Entry> recentFirst_;
    std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
    std::uint64_t total_ = 0;
};

ResultStore::ResultStore(std::filesystem::path folder, std::shared_ptr<Index> index)
    : folder_(std::move(folder)), index_(std::move(index)) {}

std::optional<ResultStore> ResultStore::open(const std::filesystem::path& folder, std::uint64_t diskBudget) {
    if (!makePrivateFolder(folder)) {
        return std::nullopt;
    }
    std::error_code error;
    // Pictures left by an earlier run count too, the least recently changed first out.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::directory_entry>> earlier;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Files with other names are neither counted nor deleted.
        if (isStoredName(entry.path().filename().string()) && entry.is_regular_file(error)) {
            earlier.emplace_back(entry.last_write_time(error), entry);
        }
    }
    // Sorting by ascending time replays the oldest first, so it ends at the back of the list and
    // goes first.
    std::sort(earlier.begin(), earlier.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto index = std::make_shared<Index>(folder, diskBudget);
    for (const auto& [time, entry] : earlier) {
        // Replaying through use also evicts at once if the leftover files already pass the budget.
        index->use(entry.path().filename().string(), entry.file_size(error));
    }
    return ResultStore(folder, std::move(index));
}

bool ResultStore::isStoredName(std::string_view name) {
    if (name.size() != digestLength + 4 || (!name.ends_with(".jpg") && !name.ends_with(".png"))) {
        return false;
    }
    return name.substr(0, digestLength).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool ResultStore::save(std::string_view name, std::string_view bytes) const {
    // A picture larger than the whole budget would evict every other one and still pass it.
    if (!isStoredName(name) || bytes.size() > index_->budget()) {
        return false;
    }
    if (!writePrivateFile(folder_ / name, bytes)) {
        return false;
    }
    index_->use(std::string(name), bytes.size());
    return true;
}

// Checks only the disk, not the index.
bool ResultStore::contains(std::string_view name) const {
    std::error_code error;
    return isStoredName(name) && std::filesystem::is_regular_file(folder_ / name, error);
}

std::optional<std::string> ResultStore::read(std::string_view name) const {
    if (!isStoredName(name)) {
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open of a FIFO under a stored name from blocking; fstat then rejects
    // anything that is not a regular file.
    const int fd = ::open((folder_ / name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // The size is capped before the buffer is allocated from it.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > largestStoredFile) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // End of file before the size fstat gave stops the loop, and resize keeps only the
            // bytes read.
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    ::close(fd);
    bytes.resize(got);
    // A read makes the picture the most recently used.
    index_->touch(std::string(name));
    return bytes;
}

std::uint64_t ResultStore::bytesStored() const { return index_->total(); }

}  // namespace refserver
