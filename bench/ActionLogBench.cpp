// The cost of one action-log line next to a bare open-append-close of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "diagnostics/LogWithJson.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/storage/AppFolders.h"
#include "support/TempDir.h"

namespace {

const std::string kMessage = "Action:nextBtnPressed:";

void actionToLog(benchmark::State& state) {
    testsupport::TempDir root;
    platform::AppFolders::setDataRoot(root.path());
    velorin::LogWithJson::actionToLog(kMessage);
    for (auto _ : state) {
        velorin::LogWithJson::actionToLog(kMessage);
    }
    platform::AppFolders::setDataRoot("");
}
BENCHMARK(actionToLog);

void bareOpenAppendClose(benchmark::State& state) {
    testsupport::TempDir root;
    const std::string path = root.file("bare.log");
    const std::string line =
        platform::formatLocalTime("yyyy-MM-dd HH:mm:ss", platform::now()) + " " + kMessage + "\r\n";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "ab");
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}
BENCHMARK(bareOpenAppendClose);

}  // namespace

BENCHMARK_MAIN();
