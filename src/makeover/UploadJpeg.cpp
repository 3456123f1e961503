#include "makeover/UploadJpeg.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>


namespace velorin {
namespace {

bool tooLarge(const platform::Bytes& bytes, std::int64_t limitKilobytes) {
    return static_cast<std::uint64_t>(bytes.size() / 1024) > static_cast<std::uint64_t>(limitKilobytes);
}

// The encodings of one upload, shared by the caller and its helpers.
class Candidates {
public:
    Candidates(JpegEncoder encode, std::int64_t limitKilobytes, UploadAbandoned abandoned)
        : encode_(std::move(encode)),
          abandoned_(std::move(abandoned)),
          limitKilobytes_(limitKilobytes),
          qualities_(uploadJpegQualities()),
          results_(qualities_.size()),
          lastNeeded_(qualities_.size() - 1) {}

    // Takes the next quality in order and encodes it, until none is left that could be needed:
    // the qualities up to the first that fits always are, since they are taken in order. Stops
    // before the next encoding once the upload is abandoned.
    void encodeWhileNeeded() {
        for (std::size_t index = next_++; index <= lastNeeded_; index = next_++) {
            if (givenUp_ || (abandoned_ && abandoned_())) {
                giveUp();
                return;
            }
            platform::Bytes jpeg = encode_(qualities_[index]).value_or(platform::Bytes{});
            const bool fits = !tooLarge(jpeg, limitKilobytes_);
            {
                std::lock_guard lock(mutex_);
                results_[index] = std::move(jpeg);
                if (fits && index < lastNeeded_) {
                    lastNeeded_ = index;
                }
            }
            encoded_.notify_all();
        }
    }

    // The encoding the loop in order would end with, once each one before it is known; empty
    // bytes once the upload is abandoned, since a quality taken then is never encoded.
    platform::Bytes chosen() {
        std::unique_lock lock(mutex_);
        for (std::size_t index = 0;; ++index) {
            encoded_.wait(lock, [&] { return givenUp_ || results_[index].has_value(); });
            if (givenUp_) {
                return {};
            }
            if (index == lastNeeded_) {
                return std::move(*results_[index]);
            }
        }
    }

private:
    void giveUp() {
        {
            std::lock_guard lock(mutex_);
            givenUp_ = true;
        }
        encoded_.notify_all();
    }

    const JpegEncoder encode_;
    const UploadAbandoned abandoned_;
    const std::int64_t limitKilobytes_;
    const std::vector<float> qualities_;
    std::mutex mutex_;
    std::condition_variable encoded_;
    std::vector<std::optional<platform::Bytes>> results_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> lastNeeded_;
    std::atomic<bool> givenUp_ = false;
};

}  // namespace

std::vector<float> uploadJpegQualities() {
    std::vector<float> qualities{1.0F};
    while (qualities.back() > 0) {
        qualities.push_back(static_cast<float>(static_cast<double>(qualities.back()) - 0.1));
    }
    return qualities;
}

platform::Bytes jpegForUpload(const JpegEncoder& encode, std::int64_t limitKilobytes, std::size_t helpers,
                              const UploadAbandoned& abandoned) {
    Candidates candidates(encode, limitKilobytes, abandoned);
    std::vector<std::jthread> helping;
    helping.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        try {
            helping.emplace_back([&candidates] { candidates.encodeWhileNeeded(); });
        } catch (const std::system_error&) {
            break;  // Fewer helpers take longer, with the same result.
        }
    }
    candidates.encodeWhileNeeded();
    // The helpers are joined as `helping` goes, before the candidates they share.
    return candidates.chosen();
}

std::size_t uploadJpegHelpers() {
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    return std::min(cores, uploadJpegQualities().size()) - 1;
}

JpegEncoder jpegEncoderOf(platform::UIImagePtr photo) {
    return [photo = std::move(photo)](double quality) { return platform::UIImageJPEGRepresentation(*photo, quality); };
}

platform::Bytes jpegForUpload(const platform::UIImage& photo, std::int64_t limitKilobytes) {
    return jpegForUpload([&photo](double quality) { return platform::UIImageJPEGRepresentation(photo, quality); },
                         limitKilobytes, uploadJpegHelpers());
}

}  // namespace velorin
