// The program itself under Xvfb: its window in its own folder, one copy at a time, how it ends.
#include "tests/support/PloProgramRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

PloProgramRun::Options options(const char* what, const std::string& display = "")
{
    PloProgramRun::Options o;
    o.runFolder = PLO_RUN_DIR;
    o.lockName  = std::string("PlomirVekt.e2e.") + what + "." + std::to_string(getpid());
    o.display   = display;
    return o;
}

TEST(PlomirVektProgram, RunsOneCopyInItsOwnFolderWithABlackGameAreaAndEndsWithZero)
{
    const PloProgramRun::Options o = options("run");
    PloProgramRun                game(o);
    ASSERT_GT(game.pid(), 0);
    const std::string window = game.waitForWindow(10s);
    ASSERT_FALSE(window.empty()) << game.errors();

    EXPECT_NE(PloProgramRun::output("xdotool getwindowgeometry " + window).find("Geometry: 484x508"),
              std::string::npos);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(game.pid()) + "/cwd"), fs::path(game.folder()));
    // A peer that hangs up must not end the program: SIGPIPE is ignored.
    const std::string status =
        PloProgramRun::output("grep SigIgn /proc/" + std::to_string(game.pid()) + "/status");
    ASSERT_GT(status.size(), 8u);
    EXPECT_NE(std::stoull(status.substr(status.find(':') + 1), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
    // The blank application clears the game area to black. The picture is taken from the screen,
    // where a window of another test may lie over it for a moment: one clean picture is enough.
    bool black = false;
    for (int attempt = 0; attempt < 10 && !black; ++attempt) {
        std::this_thread::sleep_for(200ms);
        const std::string pixels =
            PloProgramRun::output("import -window " + window + " -depth 8 rgb:- 2>/dev/null");
        black = pixels.size() == 484u * 508u * 3u && pixels.find_first_not_of('\0') == std::string::npos;
    }
    EXPECT_TRUE(black);

    // A second copy ends at once, with 0, and shows nothing.
    PloProgramRun second(o);
    EXPECT_EQ(second.waitExit(5s), 0);
    EXPECT_EQ(second.errors(), "");
    EXPECT_TRUE(second.windows().empty());
    EXPECT_EQ(game.windows().size(), 1u);

    // The desktop asks the program to end: it ends its loop and exits with 0.
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

TEST(PlomirVektProgram, AnInterruptEndsItLikeClosingTheWindow)
{
    PloProgramRun game(options("interrupt"));
    ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
    kill(game.pid(), SIGINT);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

TEST(PlomirVektProgram, WithoutADisplayItSaysSoAndFails)
{
    PloProgramRun game(options("nodisplay", ":4095"));
    EXPECT_EQ(game.waitExit(10s), 1);
    EXPECT_NE(game.errors().find("Init error!: Unable to register class with O/S!"), std::string::npos)
        << game.errors();
}

// F1 hands the help's first page to the desktop as a full path, with nothing else.
TEST(PlomirVektProgram, F1OpensTheHelpWithTheDesktopsOwnProgram)
{
    char pattern[] = "/tmp/plo_opener_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path opener = pattern;
    const fs::path seen   = opener / "seen";
    std::ofstream(opener / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (opener / "seen.tmp").string() << "\" && mv \""
        << (opener / "seen.tmp").string() << "\" \"" << seen.string() << "\"\n";
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);

    PloProgramRun::Options o = options("help");
    o.pathPrefix             = opener.string();
    PloProgramRun     game(o);
    const std::string window = game.waitForWindow(10s);
    ASSERT_FALSE(window.empty()) << game.errors();
    std::this_thread::sleep_for(200ms);
    PloProgramRun::output("xdotool key F1");
    for (int waited = 0; !fs::exists(seen) && waited < 5000; waited += 20)
        std::this_thread::sleep_for(20ms);
    std::ifstream in(seen);
    std::string   argument, extra;
    std::getline(in, argument);
    EXPECT_FALSE(std::getline(in, extra)) << extra;
    EXPECT_EQ(argument, game.folder() + "/help/index.html");
    EXPECT_TRUE(fs::exists(argument)) << argument;
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
    fs::remove_all(opener);
}

} // namespace
