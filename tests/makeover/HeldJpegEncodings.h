#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "makeover/UploadJpeg.h"

namespace velorin {

// Wraps an encoder so that every encoding waits, ten seconds at most, until the test lets them go,
// and counts the encodings begun: a test can give up the loop while each of its threads is inside
// one, then see how many more begin.
class HeldJpegEncodings {
public:
    JpegEncoder encoder(JpegEncoder encode) {
        return [this, encode = std::move(encode)](double quality) {
            std::unique_lock lock(mutex_);
            ++begun_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return letGo_; });
            lock.unlock();
            return encode(quality);
        };
    }

    // Whether `count` encodings have begun within ten seconds.
    bool waitUntilBegun(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return begun_ >= count; });
    }

    void letGo() {
        const std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

    std::size_t begun() {
        const std::lock_guard lock(mutex_);
        return begun_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t begun_ = 0;
    bool letGo_ = false;
};

}  // namespace velorin
