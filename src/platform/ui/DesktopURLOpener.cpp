/*
 * Starts xdg-open on a URL as a child process with its standard input read from /dev/null. A
 * detached thread is left to reap the child. The function returns false, after logging, only when
 * the spawn itself fails.
 */
#include "platform/ui/DesktopURLOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/runtime/SystemLog.h"

extern char** environ;

namespace platform {

namespace {

// Ties the spawn file actions to a scope, so they are destroyed on every return path.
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

}  // namespace

bool openWithDesktop(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes non-const char pointers, hence the local copies. The vector ends with the
    // null pointer the argument list needs.
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    SpawnActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // posix_spawnp searches PATH for the program and passes on this process's environment.
    if (const int error = ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ); error != 0) {
        systemLog("Cannot start xdg-open: error " + std::to_string(error));
        return false;
    }
    // Reaped on the side: the opener may live as long as the program it starts.
    std::thread([child] {
        int status = 0;
        // Retries when a signal interrupts the wait, so the finished child does not stay a zombie.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
