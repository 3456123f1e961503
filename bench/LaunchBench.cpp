/*
 * Times a headless launch of the app against a bare process and records each child's peak resident
 * memory. `run` spawns a command with its standard output and error sent to /dev/null, waits for
 * it with `wait4` so that the kernel's resource usage comes back with the exit status, and reports
 * success only for a normal exit with status zero. The benchmark adds each side's peak over all
 * iterations and then divides by the iteration count, so each counter is a mean in MiB.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "support/TempDir.h"

// Passed to posix_spawn, so that each child inherits this process's environment.
extern char** environ;

namespace {

struct Finished {
    bool succeeded = false;
    double peakMebibytes = 0;
};

// Starts the command, waits for its end and reads the kernel's count of its largest resident set.
Finished run(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first word of the command must be a usable path.
    const int spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A failed spawn returns succeeded false with a peak of 0, and that 0 still enters the
        // sum.
        return {};
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        return {};
    }
    // Where ru_maxrss counts kilobytes, as on Linux, dividing by 1024 gives MiB: 51200 becomes 50.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss / 1024.0};
}

// The headless launch, from the process's start to the end of its first settled main loop, beside a
// process that loads the same libraries and does nothing.
void BM_LaunchHeadless(benchmark::State& state) {
    const testsupport::TempDir data;
    const std::vector<std::string> app = {VELORIN_APP, "--headless", "--exit-after-launch", "--data-dir", data.path()};
    const std::vector<std::string> bare = {VELORIN_BARE_LAUNCH};
    double appPeak = 0;
    double barePeak = 0;
    besideEachOther(
        state, "launch", "bare",
        [&] {
            const Finished finished = run(app);
            if (!finished.succeeded) {
                state.SkipWithError("the app did not launch and exit cleanly");
            }
            appPeak += finished.peakMebibytes;
        },
        [&] {
            const Finished finished = run(bare);
            if (!finished.succeeded) {
                state.SkipWithError("the bare process did not exit cleanly");
            }
            barePeak += finished.peakMebibytes;
        });
    // Iterations(20) fixes this count, so each counter is the mean peak over 20 runs.
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["launch_peak_MiB"] = appPeak / iterations;
    state.counters["bare_peak_MiB"] = barePeak / iterations;
}
BENCHMARK(BM_LaunchHeadless)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
