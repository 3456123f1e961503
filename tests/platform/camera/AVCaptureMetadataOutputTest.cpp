/*
 * Tests the face metadata output end to end with a scripted face finder standing in for detection.
 * Each test builds a session, a recording delegate and a background queue, offers pictures to an
 * output and polls with `waitFor` until deliveries arrive. They cover when face types become
 * available, the face coordinates and IDs that reach the delegate, dropping pictures while one is
 * in the finder, and delivering nothing without types or a delegate. The main run loop is reset
 * before and after each test.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "support/CameraFixtures.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/AVCaptureSession.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"

namespace {

using camerafixtures::ScriptedFaceFinder;
using camerafixtures::waitFor;
using platform::AVCaptureMetadataOutput;
using platform::AVMetadataObject;

// Collects every delivery under a mutex, because deliveries arrive on the queue's thread while the
// test thread polls `deliveries()`.
class RecordingDelegate : public platform::AVCaptureMetadataOutputObjectsDelegate {
public:
    void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput&,
                                               const std::vector<AVMetadataObject>& objects) override {
        const std::lock_guard lock(mutex_);
        deliveries_.push_back(objects);
        // Once any delivery runs on the thread that built the delegate, this stays false for good.
        onQueue_ = onQueue_ && std::this_thread::get_id() != mainThread_;
    }
    std::vector<std::vector<AVMetadataObject>> deliveries() const {
        const std::lock_guard lock(mutex_);
        return deliveries_;
    }
    bool allOffTheMainThread() const {
        const std::lock_guard lock(mutex_);
        return onQueue_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<AVMetadataObject>> deliveries_;
    // Captured at construction, which happens in the fixture on the test thread.
    std::thread::id mainThread_ = std::this_thread::get_id();
    bool onQueue_ = true;
};

class MetadataOutputTest : public testing::Test {
protected:
    void SetUp() override { platform::RunLoop::main().reset(); }
    void TearDown() override {
        // Releases first, so a picture still held inside the finder can finish before the queue is
        // dropped.
        finder->release();
        queue.reset();
        platform::RunLoop::main().reset();
    }

    // An output in a session that delivers faces to `delegate` on `queue`.
    std::shared_ptr<AVCaptureMetadataOutput> facesOutput() {
        auto output = std::make_shared<AVCaptureMetadataOutput>();
        session.addOutput(output);
        output->setMetadataObjectTypes({platform::AVMetadataObjectTypeFace});
        output->setMetadataObjectsDelegate(delegate, queue);
        return output;
    }

    std::shared_ptr<ScriptedFaceFinder> finder = std::make_shared<ScriptedFaceFinder>();
    // Declared after `finder` so that, in member order, `finder` exists when it is handed over
    // here.
    camerafixtures::FaceFinderInstalled installed{finder};
    platform::AVCaptureSession session;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<platform::DispatchQueue> queue = std::make_shared<platform::DispatchQueue>("session queue");
    // 200 wide and 400 tall; the finder later reports seeing 100 by 200, half of each side.
    cv::Mat picture = camerafixtures::quarters(200, 400);
};

TEST_F(MetadataOutputTest, OffersFacesOnlyOnceInASession) {
    auto output = std::make_shared<AVCaptureMetadataOutput>();
    // Before the output joins a session it offers no types, and asking for faces is ignored.
    EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
    output->setMetadataObjectTypes({platform::AVMetadataObjectTypeFace});
    EXPECT_TRUE(output->metadataObjectTypes().empty());

    ASSERT_TRUE(session.canAddOutput(output));
    session.addOutput(output);
    EXPECT_FALSE(session.canAddOutput(output));
    // An output already in one session cannot be added to another.
    EXPECT_FALSE(platform::AVCaptureSession().canAddOutput(output));
    EXPECT_EQ(output->availableMetadataObjectTypes(),
              (std::vector<std::string>{platform::AVMetadataObjectTypeFace, platform::AVMetadataObjectTypeQRCode}));
}

TEST_F(MetadataOutputTest, DeliversTheFacesOfEachPictureOnTheQueueAtTheFindersWidth) {
    const auto output = facesOutput();
    // In the finder's 100 by 200 picture the face's x of 20 becomes a bounds y of 20/100 = 0.2,
    // and its y of 40 becomes a bounds x of 40/200 = 0.2.
    finder->answer({platform::FoundFace{cv::Rect2d(20, 40, 50, 50), 275, 3}});

    output->offerPicture(picture, false);
    ASSERT_TRUE(waitFor([&] { return delegate->deliveries().size() == 1; }));
    // An empty answer still reaches the delegate, as an empty list.
    finder->answer({});
    output->offerPicture(picture, true);
    ASSERT_TRUE(waitFor([&] { return delegate->deliveries().size() == 2; }));

    const auto deliveries = delegate->deliveries();
    ASSERT_EQ(deliveries[0].size(), 1U);
    EXPECT_EQ(deliveries[0][0].faceID, 1);
    EXPECT_DOUBLE_EQ(deliveries[0][0].bounds.origin.y, 0.2);
    EXPECT_DOUBLE_EQ(deliveries[0][0].bounds.origin.x, 0.2);
    EXPECT_TRUE(deliveries[1].empty());
    EXPECT_TRUE(delegate->allOffTheMainThread());
    EXPECT_EQ(finder->lastPictureSize(), cv::Size(100, 200));
}

TEST_F(MetadataOutputTest, DropsPicturesWhileOneIsLookedAt) {
    const auto output = facesOutput();
    // Keeps the finder busy with the first picture so the next four arrive while it is still
    // looking.
    finder->hold();

    for (int i = 0; i < 5; ++i) {
        output->offerPicture(picture, false);
    }
    ASSERT_TRUE(waitFor([&] { return finder->picturesSeen() == 1; }));
    finder->release();
    ASSERT_TRUE(waitFor([&] { return delegate->deliveries().size() == 1; }));
    queue.reset();  // runs whatever is still queued

    // Only the first of the five pictures was looked at; the other four were dropped, not queued.
    EXPECT_EQ(finder->picturesSeen(), 1);
    output->offerPicture(picture, false);
    // With the test's queue dropped, a further picture does not reach the finder.
    EXPECT_EQ(finder->picturesSeen(), 1);
}

TEST_F(MetadataOutputTest, DeliversNothingWithoutTypesOrOnceTheDelegateHasGone) {
    auto untyped = std::make_shared<AVCaptureMetadataOutput>();
    session.addOutput(untyped);
    untyped->setMetadataObjectsDelegate(delegate, queue);
    untyped->offerPicture(picture, false);

    const auto output = facesOutput();
    delegate.reset();
    output->offerPicture(picture, false);
    queue.reset();

    // Zero shows the finder was never asked: not for the output without types, nor for the one
    // whose delegate was released.
    EXPECT_EQ(finder->picturesSeen(), 0);
}

}  // namespace
