/*
 * Deletes an unkept download's file on the download disk queue once its owner goes, but only when
 * the path still holds that same file.
 */
#include "platform/net/FinishedDownload.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/net/DownloadFile.h"

namespace platform {

FinishedDownload::FinishedDownload(std::string destination, dev_t device, ino_t inode, bool replacedEarlierFile)
    : destination_(std::move(destination)), device_(device), inode_(inode), kept_(replacedEarlierFile) {}

FinishedDownload::~FinishedDownload() {
    if (kept_) {
        return;
    }
    downloadDiskQueue().async([destination = std::move(destination_), device = device_, inode = inode_] {
        struct stat found {};
        // The task captures its own values rather than this. A matching device and inode means no
        // later download has been renamed over the path.
        if (::stat(destination.c_str(), &found) == 0 && found.st_dev == device && found.st_ino == inode) {
            ::unlink(destination.c_str());
        }
    });
}

}  // namespace platform
