/*
 * Builds a null-terminated argv and starts the program with posix_spawnp, searching PATH, with
 * standard input and error opened on /dev/null. runProgramForOutput also points standard output at
 * a pipe, reads it to end of file, then reaps the child and keeps the output only on exit status
 * 0. startProgram leaves the reaping to a detached thread.
 */
#include "platform/runtime/ProgramLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/runtime/SystemLog.h"

extern char** environ;

namespace platform {
namespace {

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// An empty argument list or a failed spawn answers nullopt; the argv pointers borrow from
// `arguments`.
std::optional<pid_t> spawn(const std::vector<std::string>& arguments, SpawnActions& actions) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return child;
}

int waitForExit(pid_t child) {
    int status = 0;
    // A wait interrupted by a signal is retried; a failed wait or a child ended by a signal
    // answers -1.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::string> runProgramForOutput(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the child, except the copy dup2 puts on standard output,
    // which loses the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    SpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], STDOUT_FILENO);
    const std::optional<pid_t> child = spawn(arguments, actions);
    ::close(pipeEnds[1]);
    if (!child) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    if (waitForExit(*child) != 0) {
        return std::nullopt;
    }
    return output;
}

bool startProgram(const std::vector<std::string>& arguments) {
    SpawnActions actions;
    const std::optional<pid_t> child = spawn(arguments, actions);
    if (!child) {
        return false;
    }
    // Waiting in the background keeps the ended child from lingering unreaped.
    std::thread([pid = *child] { waitForExit(pid); }).detach();
    return true;
}

bool openWithDesktop(const std::string& address) {
    if (!startProgram({"xdg-open", address})) {
        systemLog("Cannot start xdg-open for " + address);
        return false;
    }
    return true;
}

}  // namespace platform
