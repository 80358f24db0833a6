// PloProgramRun: the game program started as a process of its own, for end-to-end tests.
#include "tests/support/PloProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts the game program as a child process and lets a test wait for its exit, read its error
// output and find its windows. The constructor settles the folder, the environment and the
// redirections before it spawns, since the child takes them over at that moment. mPid and mEnded
// carry the state from there: waitExit collects the child and sets mEnded, and the destructor
// kills and collects a child that has not ended. Temporary files go last, once the process group
// has been killed.
extern char** environ;

namespace {

namespace fs                       = std::filesystem;
constexpr const char* kProgramName = "PlomirVekt";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The test's environment with the run's own lock name and display. Under the leak checker the
// program's leak report is left out: the system's GL driver is unloaded before it runs, which
// leaves its allocations without a name to suppress; the same code is leak-checked in-process
// by the desktop tests.
std::vector<std::string> environmentFor(const PloProgramRun::Options& options)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        const bool replaced    = startsWith(item, "PLOMIRVEKT_LOCK=") || startsWith(item, "ASAN_OPTIONS=") ||
                              (!options.display.empty() && startsWith(item, "DISPLAY=")) ||
                              (!options.pathPrefix.empty() && startsWith(item, "PATH="));
        bool given = false;
        // Compares up to and including the equals sign, so an extra "LANG=C" replaces LANG but
        // leaves LANGUAGE alone. Each extra must have the form NAME=value; without the sign the
        // prefix would be empty and match every item.
        for (const std::string& extra : options.environment)
            given = given || startsWith(item, extra.substr(0, extra.find('=') + 1).c_str());
        if (replaced || given)
            continue;
        environment.push_back(item);
    }
    environment.push_back("PLOMIRVEKT_LOCK=" + options.lockName);
    if (!options.pathPrefix.empty()) {
        // The prefix goes in front, so programs in that folder are found before the system's own.
        const char* path = std::getenv("PATH");
        environment.push_back("PATH=" + options.pathPrefix + ":" +
                              (path != nullptr ? path : "/usr/bin:/bin"));
    }
    if (!options.display.empty())
        environment.push_back("DISPLAY=" + options.display);
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appended last because a later sanitizer option overrides an earlier one: "abort_on_error=1"
    // becomes "abort_on_error=1:detect_leaks=0".
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0");
    return environment;
}

} // namespace

PloProgramRun::PloProgramRun(const Options& options)
{
    mFolder = options.runFolder;
    if (options.ownFolder) {
        char pattern[] = "/tmp/plo_program_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        mFolder    = pattern;
        mOwnFolder = true;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(options.runFolder, error)) {
            const std::string name = entry.path().filename().string();
            // The program is copied, since resolving a link to it would lead back to the run
            // folder. The rest is linked, except Profiles, which is left out so that the run does
            // not share existing profiles.
            if (name == kProgramName)
                fs::copy_file(entry.path(), fs::path(mFolder) / name, error);
            else if (name != "Profiles")
                fs::create_symlink(entry.path(), fs::path(mFolder) / name, error);
        }
    }
    mErrors = mFolder + "/.errors-" + std::to_string(getpid());
    // In a shared run folder the error file goes to the temporary directory instead. Its name
    // joins the test's process id and the lock name, so runs alive together in one test need
    // different lock names.
    if (!mOwnFolder)
        mErrors = fs::temp_directory_path().string() + "/plo_program_" + std::to_string(getpid()) + "_" +
                  options.lockName;

    std::vector<std::string> environment = environmentFor(options);
    // Holds pointers into the strings of environment, which must not change before the spawn. The
    // closing null marks the end of the list.
    std::vector<char*>       envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    const std::string          program = mFolder + "/" + kProgramName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, mErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Started from elsewhere: the program must find its own folder.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    // A group of its own, so that what it starts (a message box runs in a child) goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means that the child's own pid becomes the group id, which lets the destructor reach
    // the group through -mPid.
    posix_spawnattr_setpgroup(&attributes, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // posix_spawn returns an error number and may leave the pid unspecified on failure, so -1 is
    // set for the mPid checks elsewhere.
    if (posix_spawn(&mPid, program.c_str(), &actions, &attributes, argv, envp.data()) != 0)
        mPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

PloProgramRun::~PloProgramRun()
{
    if (mPid > 0) {
        // A child already collected by waitExit must not be signalled or waited for by pid, as the
        // system may have given that number to another process.
        if (!mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        // The negative pid addresses the whole group, so children the program left running end
        // too.
        kill(-mPid, SIGKILL);
    }
    // Passing an error_code keeps the removals from throwing filesystem errors out of the
    // destructor.
    std::error_code error;
    fs::remove(mErrors, error);
    if (mOwnFolder)
        fs::remove_all(mFolder, error);
}

int PloProgramRun::waitExit(std::chrono::milliseconds limit)
{
    // An exit code is handed out once. -1 stands for no process, an exit already collected, an end
    // by signal or the limit passing.
    if (mPid <= 0 || mEnded)
        return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mEnded = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Checked after the poll, so a limit of 0 still looks once.
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string PloProgramRun::errors() const
{
    // Can be read while the program runs, giving what it has written so far; a file that cannot be
    // opened gives an empty string.
    std::ifstream     in(mErrors);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> PloProgramRun::windows() const
{
    // xdotool prints one window id per line. It runs with the test's own environment, so it
    // searches the display named there.
    std::stringstream list(
        output("xdotool search --onlyvisible --pid " + std::to_string(mPid) + " 2>/dev/null"));
    std::vector<std::string> found;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            found.push_back(line);
    return found;
}

std::string PloProgramRun::waitForWindow(std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::vector<std::string> found = windows();
        if (!found.empty())
            return found.front();
        // An empty string means that no window was visible within the limit; otherwise the first
        // id listed is returned.
        if (std::chrono::steady_clock::now() >= end)
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string PloProgramRun::output(const std::string& command)
{
    std::string text;
    // popen runs the command through a shell, so redirections work. Only standard output is
    // collected, and the call blocks until that output is closed; the exit status is dropped.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char   buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, count);
        pclose(pipe);
    }
    return text;
}
