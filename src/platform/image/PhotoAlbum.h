#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/image/UIImage.h"
#include "platform/runtime/Clock.h"

namespace platform {

class DispatchQueue;

// The user's photo album on the desktop: a folder named after the app (the bundle's name) in the
// user's pictures folder (PicturesFolder), where photo viewers and the app's photo library find it.
//
// Each picture becomes a new JPEG file named by the moment it was asked for, in local time:
// "IMG_yyyyMMdd_HHmmss_SSS_NN.jpg", where NN tells apart pictures of one millisecond and steps
// past files already there (a taken name is never replaced). Names sort in the order the pictures were asked for, even when the
// clock steps back. A file appears whole or not at all: it is written to a hidden temporary file
// and moved into place, never over another file, so a full disk or a killed process leaves no
// broken picture.
//
// Writes run one at a time, in the order asked, on a queue of their own; asking returns at once and
// reports nothing. A write that fails (no folder, a full or read-only disk, an image that does not
// encode) leaves nothing behind and writes one system-log line.
class PhotoAlbum {
public:
    static constexpr double kJpegQuality = 0.9;
    // NN runs to 99, then the name moves on to the next millisecond.
    static constexpr int kNamesPerMillisecond = 100;
    static constexpr int kMostNamesTried = 10'000;

    static PhotoAlbum& shared();

    PhotoAlbum();
    // Finishes the writes still queued.
    ~PhotoAlbum();
    PhotoAlbum(const PhotoAlbum&) = delete;
    PhotoAlbum& operator=(const PhotoAlbum&) = delete;

    // "<pictures folder>/<bundle name>", looked up at every write.
    static std::string folder();

    void writeImage(UIImagePtr image);
    // Blocks until every write asked for before has ended.
    void waitUntilWritten();

private:
    struct Write {
        UIImagePtr image;
        TimePoint askedAt;
    };
    void perform(const Write& write);

    std::mutex mutex_;
    std::unique_ptr<DispatchQueue> queue_;
    // Read and written on the queue only: the millisecond and number of the last name given.
    long long lastMillisecond_ = 0;
    int lastNumber_ = -1;
};

// The platform's name for writing to the shared album.
void UIImageWriteToSavedPhotosAlbum(UIImagePtr image);

}  // namespace platform
