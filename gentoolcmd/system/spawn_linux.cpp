/*
 * Starts a program with posix_spawn and blocks until waitpid has collected its end. A refused
 * start returns at once with StartError set; otherwise Status has meaning only when Waited is
 * true.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "system/spawn.h"

extern char** environ;

namespace gentoolcmd::detail {

SpawnResult SpawnAndWait(const SpawnRequest& request) {
    SpawnResult result;
    std::vector<char*> argv;
    argv.reserve(request.Args.size() + 1);
    // The pointers borrow the request's strings, which outlive the call.
    for (const std::string& a : request.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.Quiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // The spawn calls return the error number instead of setting errno.
    const int rc =
        request.SearchPath
            ? ::posix_spawnp(&pid, request.Program.c_str(), &actions, nullptr, argv.data(), environ)
            : ::posix_spawn(&pid, request.Program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.StartError = rc;
        return result;
    }
    for (;;) {
        const pid_t w = ::waitpid(pid, &result.Status, 0);
        if (w == pid) {
            result.Waited = true;
            break;
        }
        // A signal may interrupt the wait; other errors end it with Waited still false.
        if (w < 0 && errno == EINTR) continue;
        break;
    }
    return result;
}

}  // namespace gentoolcmd::detail
