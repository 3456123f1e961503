/*
 * Checks systemLog through two outputs. One is the text a SystemLogCapture collects, which is the
 * message alone; the other is the stderr line, which starts with a millisecond local time and the
 * process tag. Tests cover nested captures, many threads at once, escaping of control bytes, the
 * length limit, and the stamp under a chosen zone and clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ScopedTimeZone.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"

using namespace platform;

namespace {

// Splits on newlines with getline, which drops each newline and yields no empty entry for a final
// one.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SystemLog, CaptureCollectsEachMessageWithoutItsStamp) {
    SystemLogCapture capture;
    systemLog("first message");
    systemLog("second message");

    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first message", "second message"}));
    EXPECT_TRUE(capture.contains("second"));
    EXPECT_FALSE(capture.contains("third"));
}

TEST(SystemLog, NestedCapturesEachCollectWhileAlive) {
    SystemLogCapture outer;
    systemLog("before");
    {
        SystemLogCapture inner;
        systemLog("during");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"during"}));
    }
    systemLog("after");

    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"before", "during", "after"}));
}

TEST(SystemLog, MessagesFromManyThreadsAreAllCapturedAndWrittenWhole) {
    constexpr int kThreads = 8;
    constexpr int kMessagesPerThread = 200;
    SystemLogCapture capture;
    // Also takes stderr so each written line can be checked, not only what the capture saw.
    testing::internal::CaptureStderr();

    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread] {
            for (int message = 0; message < kMessagesPerThread; ++message) {
                systemLog("worker " + std::to_string(thread) + " message " + std::to_string(message));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> written = splitLines(testing::internal::GetCapturedStderr());

    // Each stderr line must be one whole stamped message, so two writes mixed into one line would
    // fail the match or the line count.
    const std::regex wholeLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} velorin\[\d+\] worker \d message \d+)");
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kThreads * kMessagesPerThread));
    for (const std::string& line : written) {
        EXPECT_TRUE(std::regex_match(line, wholeLine)) << line;
    }
    const std::vector<std::string> captured = capture.lines();
    std::set<std::string> expected;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int message = 0; message < kMessagesPerThread; ++message) {
            expected.insert("worker " + std::to_string(thread) + " message " + std::to_string(message));
        }
    }
    EXPECT_EQ(captured.size(), expected.size());
    // Threads interleave in no fixed order, so messages are compared as a set. The size check
    // first catches a duplicate that the set would hide.
    EXPECT_EQ(std::set<std::string>(captured.begin(), captured.end()), expected);
}

struct PrintableCase {
    const char* name;
    std::string message;
    std::string written;
};

class SystemLogPrintable : public testing::TestWithParam<PrintableCase> {};

TEST_P(SystemLogPrintable, WritesTextFromOutsideAsOneHarmlessLine) {
    SystemLogCapture capture;
    testing::internal::CaptureStderr();

    systemLog(GetParam().message);

    const std::vector<std::string> written = splitLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(written.size(), 1u);
    const std::string prefix = "] ";
    // Drops everything up to the first "] " that ends the process tag, so only the escaped message
    // is compared.
    EXPECT_EQ(written[0].substr(written[0].find(prefix) + prefix.size()), GetParam().written);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{GetParam().written});
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SystemLogPrintable,
    testing::Values(
        PrintableCase{"ForgedLine", "reason:x\r\n2023-11-14 22:13:20.000 velorin[1] forged",
                      "reason:x\\r\\n2023-11-14 22:13:20.000 velorin[1] forged"},
        PrintableCase{"TerminalColour", "\x1b[31mred\x1b[0m\t\x07", "\\x1b[31mred\\x1b[0m\\t\\x07"},
        PrintableCase{"C1ControlAndDelete", "a\xc2\x9b" "31m\x7f", "a\\u009b31m\\x7f"},
        PrintableCase{"NulAndChineseKept", std::string("\xe5\x9b\xbe\0\xe7\x89\x87", 7), "\xe5\x9b\xbe\\x00\xe7\x89\x87"},
        PrintableCase{"LongAnswerKeepsABoundedPrefix", std::string(kLongestLogMessage - 1, 'a') + "\xe4\xb8\xad" + "tail",
                      std::string(kLongestLogMessage - 1, 'a') + "\xe2\x80\xa6 (7 more bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
    const char* zone;
    TimePoint time;
    const char* stamp;
};

std::ostream& operator<<(std::ostream& out, const StampCase& c) {
    return out << c.zone << " " << std::fixed << c.time;
}

class SystemLogStamp : public testing::TestWithParam<StampCase> {
protected:
    void TearDown() override { installClock(nullptr); }
};

TEST_P(SystemLogStamp, LineStartsWithTheLocalTimeToTheMillisecondThenTheProcess) {
    // ScopedTimeZone does not call tzset, so a right stamp in CST-8 shows systemLog picks up the
    // zone by itself.
    const ScopedTimeZone zone(GetParam().zone);
    installClock(std::make_shared<ManualClock>(GetParam().time));
    testing::internal::CaptureStderr();

    systemLog("hello there");

    const std::string expected =
        std::string(GetParam().stamp) + " velorin[" + std::to_string(::getpid()) + "] hello there\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

// CST-8 is eight hours ahead, so 22:13 becomes 06:13 of the next day. Milliseconds are cut, not
// rounded, so .9995 stays at 19.999, and -0.5 counts back to half a second before the epoch.
INSTANTIATE_TEST_SUITE_P(Stamps, SystemLogStamp, testing::Values(
    StampCase{"UTC0", 1'700'000'000.0, "2023-11-14 22:13:20.000"},
    StampCase{"UTC0", 1'700'000'000.25, "2023-11-14 22:13:20.250"},
    StampCase{"CST-8", 1'700'000'000.999, "2023-11-15 06:13:20.999"},
    StampCase{"UTC0", 1'700'000'059.9995, "2023-11-14 22:14:19.999"},
    StampCase{"UTC0", -0.5, "1969-12-31 23:59:59.500"}));

}  // namespace
