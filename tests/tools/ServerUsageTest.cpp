/*
 * Runs the built server program through the shell with given arguments. It reads back only the
 * streams that a redirection lets into the pipe, and checks the output and exit status. --help
 * prints usage to standard output and exits 0. An unknown option or a bad memory budget prints
 * usage and exits 2. A store version that is not plain exits 1 before the server reports
 * listening.
 */
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

struct ServerRun {
    std::string output;
    int status = -1;
};

ServerRun runServer(const std::string& arguments, const char* streams) {
    ServerRun run;
    // The program path is single-quoted for the shell. `streams` is a shell redirection choosing
    // which output reaches the pipe.
    FILE* pipe = ::popen((std::string("'") + VELORIN_SERVER_PROGRAM + "' " + arguments + " " + streams).c_str(), "r");
    char buffer[1024];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    // WEXITSTATUS takes the program's exit code from pclose's status. -1 means popen failed.
    run.status = pipe != nullptr ? WEXITSTATUS(::pclose(pipe)) : -1;
    return run;
}

TEST(ServerUsage, HelpPrintsTheUsageOnStandardOutputAndExitsZero) {
    const ServerRun run = runServer("--help", "2>/dev/null");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("usage: velorin-server [--port N] [--data-dir DIR]", 0), 0u) << run.output;
}

TEST(ServerUsage, AnUnknownOptionPrintsTheUsageOnStandardErrorAndFails) {
    // Redirections apply left to right. Standard error goes to the pipe before standard output
    // goes to /dev/null, so only standard error is read.
    const ServerRun run = runServer("--bogus value", "2>&1 >/dev/null");

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.rfind("usage: velorin-server", 0), 0u) << run.output;
}

TEST(ServerUsage, AStoreVersionThatIsNotPlainIsRefusedBeforeAnythingStarts) {
    const ServerRun run = runServer("--port 0 --store-version '2.0 <b>'", "2>&1");

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("store version"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
}

class BadMemoryBudget : public testing::TestWithParam<const char*> {};

TEST_P(BadMemoryBudget, PrintsTheUsageAndFails) {
    const ServerRun run = runServer(std::string("--port 0 --memory-budget '") + GetParam() + "'", "2>&1");

    EXPECT_EQ(run.status, 2) << GetParam();
    EXPECT_EQ(run.output.rfind("usage: velorin-server", 0), 0u) << run.output;
}

// Zero, negative, with a unit, empty, fractional, and a number above the 64-bit range.
INSTANTIATE_TEST_SUITE_P(Values, BadMemoryBudget,
                         testing::Values("0", "-5", "512MiB", "", "1.5", "99999999999999999999"));

}  // namespace
