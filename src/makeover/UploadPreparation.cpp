#include "makeover/UploadPreparation.h"

#include "makeover/FaceClassifier.h"
#include "makeover/FaceDetection.h"
#include "makeover/UploadJpeg.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"

namespace velorin {
namespace {

// A thread of its own: a preparation can take a second on a busy machine, and the global queue's
// few workers serve short tasks of every screen.
platform::DispatchQueue& preparationQueue() {
    static platform::DispatchQueue queue("upload preparation");
    return queue;
}

std::atomic<std::uint64_t> startedPreparations = 0;
// Preparations up to this serial are abandoned.
std::atomic<std::uint64_t> abandonedPreparations = 0;

}  // namespace

std::shared_ptr<UploadPreparation> UploadPreparation::start(platform::UIImagePtr photo, std::int64_t limitKilobytes,
                                                            Done done) {
    JpegEncoder encode = photo ? jpegEncoderOf(photo) : JpegEncoder{};
    return start(std::move(photo), limitKilobytes, std::move(done), std::move(encode));
}

std::shared_ptr<UploadPreparation> UploadPreparation::start(platform::UIImagePtr photo, std::int64_t limitKilobytes,
                                                            Done done, JpegEncoder encode) {
    auto preparation = std::make_shared<UploadPreparation>();
    preparation->serial_ = ++startedPreparations;
    preparationQueue().async([preparation, photo = std::move(photo), limitKilobytes, done = std::move(done),
                              encode = std::move(encode)] {
        PreparedUpload prepared = preparation->prepare(photo, limitKilobytes, encode);
        platform::dispatchToMain([preparation, done, prepared = std::move(prepared)]() mutable {
            if (!preparation->isAbandoned()) {
                done(std::move(prepared));
            }
        });
    });
    return preparation;
}

void UploadPreparation::abandonAllAndWait() {
    abandonedPreparations = startedPreparations.load();
    if (abandonedPreparations == 0) {
        return;  // No thread to wait for, and none made for it.
    }
    preparationQueue().waitUntilIdle();
}

bool UploadPreparation::isAbandoned() const {
    return abandoned_ || serial_ <= abandonedPreparations;
}

PreparedUpload UploadPreparation::prepare(const platform::UIImagePtr& photo, std::int64_t limitKilobytes,
                                          const JpegEncoder& encode) const {
    // The classifier's first reading (its library opened, its file parsed) overlaps the encoding.
    loadSharedFaceClassifierAhead();
    const UploadAbandoned abandoned = [this] { return isAbandoned(); };
    PreparedUpload prepared;
    prepared.jpeg = photo ? jpegForUpload(encode, limitKilobytes, uploadJpegHelpers(), abandoned) : platform::Bytes{};
    if (isAbandoned()) {
        return prepared;
    }
    const platform::UIImagePtr checked = platform::UIImage::imageWithData(prepared.jpeg);
    if (isAbandoned()) {
        return prepared;
    }
    prepared.faceFound = checked && std::make_shared<FaceDetection>()->FaceDetect(*checked) != nullptr;
    return prepared;
}

void UploadPreparation::waitUntilIdleForTesting() {
    preparationQueue().waitUntilIdle();
}

}  // namespace velorin
