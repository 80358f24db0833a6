// The desktop stand-ins that need no display: key maps, the single-instance lock, the spawner.
#include "platform/host/IxoPosixSpawner.h"
#include "platform/host/IxoSDLKeyMap.h"
#include "platform/host/IxoSingleInstanceLock.h"
#include "platform/host/IxoVirtualKeys.h"
#include "platform/host/IxoX11KeyWatcher.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Checks key translation, the single-instance lock and the process spawner without opening a
// display. The key tests are plain tables run through ixoSDLKeyToVk and ixoX11KeysymToVk. The lock
// tests let two objects compete for one name, first within this process and then against a forked
// child that is killed while holding it. The spawner tests put a script named xdg-open first on
// PATH; SpawnerTest creates it, reads back the arguments it recorded, and restores PATH at the
// end.
TEST(IxoSDLKeyMap, TurnsSDLKeysIntoVirtualKeys)
{
    struct Case {
        const char*  what;
        SDL_Scancode scancode;
        SDL_Keycode  keycode;
        uint16_t     mod;
        int32_t      vk;
    };
    // A letter follows the layout: the Q position with keycode a gives 'A'. If the keycode is no
    // Latin letter, the position decides, so Cyrillic 0x0430 on the F key gives 'F'. The digit row
    // goes by position, so & on the 1 key still gives '1'. For keypad digits the Num Lock bit in
    // mod chooses between number and navigation key.
    const Case cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A'},
        {"letter by layout (AZERTY A on the Q key)", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A'},
        {"letter of a non-Latin layout by position", SDL_SCANCODE_F, 0x0430, KMOD_NONE, 'F'},
        {"digit", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, '1'},
        {"digit by position (AZERTY &)", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1'},
        {"digit 0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0'},
        {"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, kVkNumpad0 + 7},
        {"keypad 7 without Num Lock is Home", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, kVkHome},
        {"keypad 8 without Num Lock is Up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, kVkUp},
        {"keypad 0 with Num Lock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, kVkNumpad0},
        {"keypad point without Num Lock is Delete", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE,
         kVkDelete},
        {"keypad Enter is Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, kVkReturn},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, kVkReturn},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE, kVkShift},
        {"right Control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, kVkControl},
        {"Alt Gr", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE, kVkMenu},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, kVkCapital},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, kVkEscape},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, kVkBack},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, kVkDelete},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, kVkNext},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, kVkLeft},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, kVkF1},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, kVkF10},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, kVkF12},
        {"F13", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, kVkF1 + 12},
        {"F24", SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, kVkF24},
        {"comma by layout", SDL_SCANCODE_M, SDLK_COMMA, KMOD_NONE, kVkOemComma},
        {"a key without a number", SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_NONE, kVkNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixoSDLKeyToVk(c.scancode, c.keycode, c.mod), c.vk) << c.what;
}

TEST(IxoX11KeyWatcher, TurnsKeySymbolsIntoVirtualKeys)
{
    // Both cases of a letter give the upper-case code. A key symbol carries no position to fall
    // back on, so here an ampersand gives kVkNone, where the SDL table yields '1'.
    const std::pair<unsigned long, int32_t> cases[] = {
        {XK_F2, kVkF1 + 1},
        {XK_F24, kVkF24},
        {XK_a, 'A'},
        {XK_Z, 'Z'},
        {XK_5, '5'},
        {XK_KP_3, kVkNumpad0 + 3},
        {XK_space, kVkSpace},
        {XK_Escape, kVkEscape},
        {XK_Shift_R, kVkShift},
        {XK_Left, kVkLeft},
        {XK_KP_Enter, kVkReturn},
        {XK_ampersand, kVkNone},
        {XK_eacute, kVkNone},
    };
    for (const auto& [keysym, vk] : cases)
        EXPECT_EQ(ixoX11KeysymToVk(keysym), vk) << keysym;
}

// The process id keeps parallel test runs apart, the clock value keeps apart names made within one
// run. A fixed name could collide with a lock still held by another run.
std::string uniqueLockName()
{
    return "PlomirVekt.test." + std::to_string(getpid()) + "." +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(IxoSingleInstanceLock, OneHolderAtATimeAndFreeAgainAfterRelease)
{
    const std::string     name = uniqueLockName();
    IxoSingleInstanceLock first(name);
    // Two objects with one name must exclude each other even inside a single process. A lock owned
    // by the process, such as an fcntl record lock, would let the second one in.
    IxoSingleInstanceLock second(name);
    EXPECT_EQ(first.acquire(), IxoSingleInstanceLock::kAcquired);
    EXPECT_EQ(first.acquire(), IxoSingleInstanceLock::kAcquired); // holding it already
    EXPECT_EQ(second.acquire(), IxoSingleInstanceLock::kHeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(), IxoSingleInstanceLock::kAcquired);
    // A different name must be free while second still holds the first one.
    IxoSingleInstanceLock other(uniqueLockName());
    EXPECT_EQ(other.acquire(), IxoSingleInstanceLock::kAcquired);
    // An empty name and one of 200 characters give kFailed, which a caller can tell from
    // kHeldElsewhere: no lock was tried with success, and no other holder is implied.
    EXPECT_EQ(IxoSingleInstanceLock("").acquire(), IxoSingleInstanceLock::kFailed);
    EXPECT_EQ(IxoSingleInstanceLock(std::string(200, 'x')).acquire(), IxoSingleInstanceLock::kFailed);
}

// Another process sees the lock, and the lock goes with the process that held it, however it
// ends.
TEST(IxoSingleInstanceLock, IsSeenByAnotherProcessAndFreedWhenItsHolderDies)
{
    const std::string name = uniqueLockName();
    // The child reports through this pipe once it has tried the lock. Without that signal the
    // parent might call acquire first and win.
    int               ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        IxoSingleInstanceLock lock(name);
        const char            answer = lock.acquire() == IxoSingleInstanceLock::kAcquired ? 'y' : 'n';
        // _exit leaves the child at once, without running the exit handlers and flushing the
        // output buffers it inherited from the test program.
        if (write(ready[1], &answer, 1) != 1)
            _exit(2);
        // Keeps the lock held until the parent's signal arrives.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    IxoSingleInstanceLock mine(name);
    EXPECT_EQ(mine.acquire(), IxoSingleInstanceLock::kHeldElsewhere);
    // SIGKILL cannot be caught, so the child's lock destructor does not run. The lock has to be
    // freed by the system when the process ends.
    kill(holder, SIGKILL);
    int status = 0;
    // Waits until the child has really ended; an acquire straight after kill could still find the
    // lock held.
    waitpid(holder, &status, 0);
    EXPECT_EQ(mine.acquire(), IxoSingleInstanceLock::kAcquired);
    close(ready[0]);
    close(ready[1]);
}

// A stand-in "xdg-open" first on the search path writes its arguments, NUL-separated, and then
// takes its time, which the caller must not wait for.
class SpawnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/plo_spawn_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder               = pattern;
        const fs::path script = mFolder / "xdg-open";
        // The script writes args.tmp, then the list of its open descriptors, and renames args.tmp
        // to args last. Whoever sees args therefore finds it complete and fds already written. The
        // stream is a temporary that closes at the end of this statement, before anything runs the
        // script.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\0' \"$@\" > \"" +
                                     (mFolder / "args.tmp").string() +
                                     "\"\n"
                                     "ls /proc/$$/fd > \"" +
                                     (mFolder / "fds").string() +
                                     "\"\n"
                                     "mv \"" +
                                     (mFolder / "args.tmp").string() + "\" \"" + (mFolder / "args").string() +
                                     "\"\n"
                                     "sleep 2\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        mPreviousPath    = path != nullptr ? path : "";
        // The folder comes first so that the script wins over a real xdg-open. The old path stays
        // behind it because the script itself needs ls, mv and sleep.
        setenv("PATH", (mFolder.string() + ":" + mPreviousPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", mPreviousPath.c_str(), 1);
        fs::remove_all(mFolder);
    }
    // The arguments the stand-in got, once it has written them; empty after the time-out.
    std::vector<std::string> arguments(int waitMs = 3000)
    {
        const fs::path file = mFolder / "args";
        // Looks every 10 ms until the file exists or about waitMs have been slept. Existence is
        // enough, since the rename makes the file appear whole.
        for (int waited = 0; !fs::exists(file) && waited < waitMs; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream            in(file, std::ios::binary);
        std::vector<std::string> list;
        std::string              item;
        // Splitting at NUL keeps an argument with blanks or line breaks in one piece. If the file
        // never came, the stream is in a failed state and the list stays empty.
        while (std::getline(in, item, '\0'))
            list.push_back(item);
        return list;
    }

    fs::path    mFolder;
    std::string mPreviousPath;
};

TEST_F(SpawnerTest, PassesTheArgumentsAsTheyAreWithoutAShellAndDoesNotWait)
{
    // A descriptor of ours that is not marked close-on-exec.
    constexpr int kOurs = 57;
    // dup2 leaves close-on-exec off on the new descriptor, so a plain fork and exec would pass it
    // on to the child.
    ASSERT_EQ(dup2(STDOUT_FILENO, kOurs), kOurs);
    IxoPosixSpawner spawner;
    const auto      start = std::chrono::steady_clock::now();
    // A shell would act on the blank, the semicolon, $(id), the backticks and the pipe. They must
    // arrive as one unchanged argument; the first entry names the program and is not among the
    // recorded ones.
    spawner.spawn({"xdg-open", "https://x/a b;$(id) `id` | x"});
    close(kOurs);
    // Far below the script's two-second sleep, so a spawner that waited for the child would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Has to come before fds is read: args appears after fds is written, so waiting for the one
    // ensures the other.
    EXPECT_EQ(arguments(), (std::vector<std::string>{"https://x/a b;$(id) `id` | x"}));
    std::ifstream fds(mFolder / "fds");
    std::string   fd;
    bool          seen = false;
    // ls prints one descriptor number per line, taken from the script's shell; none of them may be
    // 57.
    while (fds >> fd)
        seen = seen || std::stoi(fd) == kOurs;
    EXPECT_FALSE(seen) << "our descriptor reached the child";
}

TEST_F(SpawnerTest, StartsNothingForAProgramThatIsNotThere)
{
    IxoPosixSpawner spawner;
    // An unknown program, an empty list and an empty program name must all return quietly. The
    // short wait below then confirms that the script was not started in their place.
    spawner.spawn({"plo-no-such-program", "x"});
    spawner.spawn({});
    spawner.spawn({""});
    EXPECT_TRUE(arguments(200).empty());
}

} // namespace
