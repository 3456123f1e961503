#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "makeover/UploadJpeg.h"
#include "platform/image/UIImage.h"
#include "platform/values/Value.h"

namespace velorin {

// What the upload screen sends, or why it sends nothing: the photo's JPEG for the upload (see
// jpegForUpload) and whether the image decoded from that JPEG holds a face (FaceDetection).
struct PreparedUpload {
    platform::Bytes jpeg;
    bool faceFound = false;
};

// The JPEG loop and the face check of a photo, run off the main thread so that the screen keeps
// drawing meanwhile: preparations run one at a time on a thread of their own (the loop's encodings
// spread over helper threads, the detection over OpenCV's), and each hands its result to the main
// run loop. An abandoned preparation starts no further encoding (those under way end), skips the
// face check or its detection when they have not begun, and hands nothing over. A screen that goes abandons its preparation without waiting for it; the end of the
// process waits instead (abandonAllAndWait), so that no preparation runs beside it.
class UploadPreparation {
public:
    using Done = std::function<void(PreparedUpload prepared)>;

    // `done` runs on the main run loop unless the preparation is abandoned before.
    static std::shared_ptr<UploadPreparation> start(platform::UIImagePtr photo, std::int64_t limitKilobytes,
                                                    Done done);

    // The same with `encode` making the photo's encodings in place of UIImageJPEGRepresentation.
    static std::shared_ptr<UploadPreparation> start(platform::UIImagePtr photo, std::int64_t limitKilobytes,
                                                    Done done, JpegEncoder encode);

    // Main thread.
    void abandon() { abandoned_ = true; }

    // Abandons every preparation started so far and waits until their thread has done with them: at
    // most the JPEG loop or the face check one of them is in. Main thread.
    static void abandonAllAndWait();

    // Waits until every preparation started so far has handed its result to the main run loop or
    // given it up.
    static void waitUntilIdleForTesting();

private:
    PreparedUpload prepare(const platform::UIImagePtr& photo, std::int64_t limitKilobytes,
                           const JpegEncoder& encode) const;
    bool isAbandoned() const;

    std::atomic<bool> abandoned_ = false;
    // Counts from 1 in the order preparations start.
    std::uint64_t serial_ = 0;
};

}  // namespace velorin
