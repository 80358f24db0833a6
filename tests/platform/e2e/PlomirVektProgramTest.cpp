// The program itself under Xvfb: its window in its own folder, one copy at a time, how it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = std::string(PLO_RUN_DIR) + "/PlomirVekt";

// A copy of the program started from another folder, with a lock name of its own so that no
// other copy on the machine gets in the way, its error output kept in a file.
class Program {
public:
    explicit Program(const std::string& lockName, const std::string& display = "")
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string item = *entry;
            if (item.rfind("PLOMIRVEKT_LOCK=", 0) != 0 && (display.empty() || item.rfind("DISPLAY=", 0) != 0))
                environment.push_back(item);
        }
        environment.push_back("PLOMIRVEKT_LOCK=" + lockName);
        if (!display.empty())
            environment.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& item : environment)
            envp.push_back(item.data());
        envp.push_back(nullptr);

        mErrors = fs::temp_directory_path() / ("plo_e2e_" + std::to_string(getpid()) + "_" + lockName);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, mErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        char* argv[] = {const_cast<char*>(kProgram.c_str()), nullptr};
        if (posix_spawn(&mPid, kProgram.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (mPid > 0 && !mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        fs::remove(mErrors);
    }

    pid_t pid() const { return mPid; }
    // The exit code once the program has ended within the time, -1 if it has not (or was killed).
    int waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mEnded = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    std::string errors() const
    {
        std::ifstream in(mErrors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t mPid = -1;
    bool mEnded = false;
    fs::path mErrors;
};

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t count = 0;
        while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, count);
        pclose(pipe);
    }
    return text;
}

// The visible windows of a process.
std::vector<std::string> windowsOf(pid_t pid)
{
    std::stringstream list(
        output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::vector<std::string> windows;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            windows.push_back(line);
    return windows;
}

std::string waitForWindow(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<std::string> windows = windowsOf(pid);
        if (!windows.empty())
            return windows.front();
        std::this_thread::sleep_for(50ms);
    }
    return "";
}

std::string uniqueLock(const char* what)
{
    return std::string("PlomirVekt.e2e.") + what + "." + std::to_string(getpid());
}

TEST(PlomirVektProgram, RunsOneCopyInItsOwnFolderWithABlackGameAreaAndEndsWithZero)
{
    const std::string lock = uniqueLock("run");
    Program game(lock);
    ASSERT_GT(game.pid(), 0);
    const std::string window = waitForWindow(game.pid(), 10s);
    ASSERT_FALSE(window.empty()) << game.errors();

    EXPECT_NE(output("xdotool getwindowgeometry " + window).find("Geometry: 484x508"), std::string::npos);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(game.pid()) + "/cwd"), fs::path(PLO_RUN_DIR));
    // The blank application clears the game area to black.
    std::this_thread::sleep_for(300ms);
    const std::string pixels = output("import -window " + window + " -depth 8 rgb:- 2>/dev/null");
    ASSERT_EQ(pixels.size(), 484u * 508u * 3u);
    EXPECT_EQ(pixels.find_first_not_of('\0'), std::string::npos);

    // A second copy ends at once, with 0, and shows nothing.
    Program second(lock);
    EXPECT_EQ(second.waitExit(2s), 0);
    EXPECT_EQ(second.errors(), "");
    EXPECT_EQ(windowsOf(game.pid()).size(), 1u);

    // The desktop asks the program to end: it ends its loop and exits with 0.
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

TEST(PlomirVektProgram, AnInterruptEndsItLikeClosingTheWindow)
{
    Program game(uniqueLock("interrupt"));
    ASSERT_FALSE(waitForWindow(game.pid(), 10s).empty()) << game.errors();
    kill(game.pid(), SIGINT);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

TEST(PlomirVektProgram, WithoutADisplayItSaysSoAndFails)
{
    Program game(uniqueLock("nodisplay"), ":4095");
    EXPECT_EQ(game.waitExit(10s), 1);
    EXPECT_NE(game.errors().find("Init error!: Unable to register class with O/S!"), std::string::npos)
        << game.errors();
}

} // namespace
