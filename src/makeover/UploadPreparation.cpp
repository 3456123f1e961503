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

}  // namespace

std::shared_ptr<UploadPreparation> UploadPreparation::start(platform::UIImagePtr photo, std::int64_t limitKilobytes,
                                                            Done done) {
    auto preparation = std::make_shared<UploadPreparation>();
    preparationQueue().async([preparation, photo = std::move(photo), limitKilobytes, done = std::move(done)] {
        PreparedUpload prepared = preparation->prepare(photo, limitKilobytes);
        platform::dispatchToMain([preparation, done, prepared = std::move(prepared)]() mutable {
            if (!preparation->abandoned_) {
                done(std::move(prepared));
            }
        });
        const std::lock_guard lock(preparation->mutex_);
        preparation->finished_ = true;
        preparation->finishedChanged_.notify_all();
    });
    return preparation;
}

void UploadPreparation::abandonAndWait() {
    abandon();
    std::unique_lock lock(mutex_);
    finishedChanged_.wait(lock, [this] { return finished_; });
}

PreparedUpload UploadPreparation::prepare(const platform::UIImagePtr& photo, std::int64_t limitKilobytes) const {
    // The classifier's first reading (its library opened, its file parsed) overlaps the encoding.
    loadSharedFaceClassifierAhead();
    PreparedUpload prepared;
    prepared.jpeg = photo ? jpegForUpload(*photo, limitKilobytes) : platform::Bytes{};
    if (abandoned_) {
        return prepared;
    }
    const platform::UIImagePtr checked = platform::UIImage::imageWithData(prepared.jpeg);
    prepared.faceFound = checked && std::make_shared<FaceDetection>()->FaceDetect(*checked) != nullptr;
    return prepared;
}

void UploadPreparation::waitUntilIdleForTesting() {
    preparationQueue().waitUntilIdle();
}

}  // namespace velorin
