#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// A download in place at its destination. Its request keeps it when the notice runs; if that never
// happens (the request was cancelled in the meantime), the file is removed when this goes, unless
// it replaced an earlier file there (which cannot be had back, and a whole newer file is better
// than none) or a later download has replaced it.
class FinishedDownload {
public:
    FinishedDownload(std::string destination, dev_t device, ino_t inode, bool replacedEarlierFile);
    ~FinishedDownload();
    FinishedDownload(const FinishedDownload&) = delete;
    FinishedDownload& operator=(const FinishedDownload&) = delete;

    void keep() { kept_ = true; }

private:
    std::string destination_;
    dev_t device_;
    ino_t inode_;
    bool kept_;
};

}  // namespace platform
