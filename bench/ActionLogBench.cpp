// The cost of one action-log line beside a bare open-append-close of the same bytes, 100 lines at
// a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "SideBySide.h"
#include "diagnostics/LogWithJson.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/storage/AppFolders.h"
#include "support/TempDir.h"

namespace {

// The text of every logged line, and the part after the timestamp in the bare side's line.
const std::string kMessage = "Action:nextBtnPressed:";
constexpr int kLinesPerRound = 100;

void actionToLogBesideBareAppend(benchmark::State& state) {
    testsupport::TempDir root;
    platform::AppFolders::setDataRoot(root.path());
    // One line is logged before timing starts, so any one-time cost of the first call is counted
    // on neither side.
    velorin::LogWithJson::actionToLog(kMessage);
    const std::string barePath = root.file("bare.log");
    // The bare line is built once, outside the timed loop: the local timestamp, a space, the
    // message and CRLF. The bare side then pays only for opening, appending and closing.
    const std::string line =
        platform::formatLocalTime("yyyy-MM-dd HH:mm:ss", platform::now()) + " " + kMessage + "\r\n";
    besideEachOther(
        state, "actionToLog", "bareOpenAppendClose",
        [&] {
            for (int index = 0; index < kLinesPerRound; ++index) {
                velorin::LogWithJson::actionToLog(kMessage);
            }
        },
        [&] {
            for (int index = 0; index < kLinesPerRound; ++index) {
                std::FILE* file = std::fopen(barePath.c_str(), "ab");
                std::fwrite(line.data(), 1, line.size(), file);
                std::fclose(file);
            }
        });
    // Clears the data root that pointed into root's folder, so nothing run after this benchmark
    // keeps writing there.
    platform::AppFolders::setDataRoot("");
}
BENCHMARK(actionToLogBesideBareAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
