/*
 * Checks how the main run loop polls registered sources alongside its tasks. `PipeSource` adds the
 * read end of a pipe to the loop's poll set and may add a steady-clock deadline. When served, it
 * reads one byte if one is ready, runs `onRead`, and counts what happened. Tests write bytes to
 * the pipe, from this thread or another, and check when the loop serves the source relative to
 * posted tasks, and that it stops serving after removal.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RunLoopTestSupport.h"

using namespace platform;

namespace {

using RunLoopSources = MainLoopTest;

// A pipe the loop watches for reading, with an optional deadline of its own.
class PipeSource final : public RunLoopSource {
public:
    PipeSource() { EXPECT_EQ(::pipe(ends_), 0); }
    ~PipeSource() override {
        // Leaves the main loop before closing its descriptors, so the loop does not keep this
        // destroyed object or poll closed descriptors.
        RunLoop::main().removeSource(*this);
        ::close(ends_[0]);
        ::close(ends_[1]);
    }

    void write() const { ASSERT_EQ(::write(ends_[1], "x", 1), 1); }

    std::optional<SteadyTime> addWaits(std::vector<pollfd>& descriptors) override {
        descriptors.push_back({ends_[0], POLLIN, 0});
        // The returned deadline lets the loop wake by that time even if nothing is written.
        return deadline;
    }

    void serve(std::span<const pollfd> descriptors) override {
        ++served;
        // The loop passes back only the descriptors this source added, here just the read end.
        EXPECT_EQ(descriptors.size(), 1u);
        if ((descriptors[0].revents & POLLIN) != 0) {
            char byte = 0;
            // One byte is read per serve, so `bytesRead` counts the writes seen.
            ASSERT_EQ(::read(ends_[0], &byte, 1), 1);
            ++bytesRead;
            onRead();
        }
        // The deadline is checked against the steady clock, independent of whatever clock the loop
        // uses for timers.
        if (deadline && *deadline <= std::chrono::steady_clock::now()) {
            deadline.reset();
            ++deadlinesMet;
        }
    }

    std::optional<SteadyTime> deadline;
    std::function<void()> onRead = [] {};
    int served = 0;
    int bytesRead = 0;
    int deadlinesMet = 0;

private:
    int ends_[2] = {-1, -1};
};

TEST_F(RunLoopSources, RunUntilWakesWhenADescriptorBecomesReadyOnAnotherThread) {
    PipeSource source;
    loop().addSource(source);
    std::thread writer([&] { source.write(); });

    EXPECT_TRUE(loop().runUntil([&] { return source.bytesRead == 1; }, 10));
    writer.join();
}

TEST_F(RunLoopSources, ASourcesRealTimeDeadlineIsMetWhateverTheManualClockSays) {
    PipeSource source;
    source.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    loop().addSource(source);

    EXPECT_TRUE(loop().runUntil([&] { return source.deadlinesMet == 1; }, 10));
    // `elapsed()` staying 0 shows that meeting a real-time source deadline does not move the
    // loop's own clock.
    EXPECT_EQ(elapsed(), 0);
}

TEST_F(RunLoopSources, RunUntilIdleServesWhatIsReadyBeforeItRunsTasks) {
    PipeSource source;
    std::vector<std::string> ran;
    source.onRead = [&] {
        ran.push_back("read");
        loop().post([&] { ran.push_back("task posted by the source"); });
    };
    loop().addSource(source);
    source.write();
    loop().post([&] { ran.push_back("task"); });

    loop().runUntilIdle();

    // Ready sources are served before queued tasks run. A task posted while serving goes behind
    // the task that was already queued.
    EXPECT_EQ(ran, (std::vector<std::string>{"read", "task", "task posted by the source"}));
}

TEST_F(RunLoopSources, ServingSourcesRunsNoTaskAndTellsWhetherOneWaits) {
    PipeSource source;
    bool ran = false;
    source.onRead = [&] { loop().post([&] { ran = true; }); };
    loop().addSource(source);
    // Nothing has been written, so serving finds nothing ready and reports no waiting task.
    EXPECT_FALSE(loop().serveSources(0));
    source.write();

    // After the write, serving reads the byte and `onRead` posts a task. The result is true, but
    // the task is not run yet.
    EXPECT_TRUE(loop().serveSources(1));

    EXPECT_FALSE(ran);
    loop().runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopSources, ASourceThatIsRemovedIsNotServedAgain) {
    PipeSource source;
    loop().addSource(source);
    source.write();
    loop().runUntilIdle();
    ASSERT_EQ(source.bytesRead, 1);

    loop().removeSource(source);
    source.write();
    loop().runUntilIdle();
    // The second byte stays unread in the pipe because the loop no longer polls it.
    loop().serveSources(0);

    EXPECT_EQ(source.bytesRead, 1);
}

TEST(RunLoopThread, TheProcessMainThreadIsTheMainLoopsAndNoOtherIs) {
    EXPECT_TRUE(RunLoop::isMainThread());
    bool elsewhere = true;
    std::thread other([&] { elsewhere = RunLoop::isMainThread(); });
    other.join();
    EXPECT_FALSE(elsewhere);
}

}  // namespace
