// IxoPosixSpawner: starts a helper program with posix_spawn and reaps it in the background.
#include "platform/host/IxoPosixSpawner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

// Launches a program by posix_spawnp with this process's environment, then leaves its pid to a
// detached thread; an empty argument list or a failed start returns silently.
extern char** environ;

void IxoPosixSpawner::spawn(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return;
    // These pointers borrow the caller's strings, which must stay unchanged until posix_spawnp
    // returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t     child  = 0;
    const int result = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return;
    // The pid is captured by value because the thread outlives this call. A wait interrupted by a
    // signal is repeated; any other result ends the thread.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
