// The program itself under Xvfb: its window in its own folder, one copy at a time, how it ends.
#include "tests/platform/e2e/PloProgramTest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using PlomirVektProgram = PloProgramTest;

// The splash screen once loaded: its logo and "PRESS ANY KEY", as kept in the reference picture.
// The loading text in place of "PRESS ANY KEY" differs in some 600 pixels.
constexpr long kSplashTolerance = 60;

TEST_F(PlomirVektProgram, RunsOneCopyInItsOwnFolderOnTheSplashScreenAndEndsWithZero)
{
    const PloProgramRun::Options o = options("run");
    PloProgramRun                game(o);
    ASSERT_GT(game.pid(), 0);
    const std::string window = game.waitForWindow(10s);
    ASSERT_FALSE(window.empty()) << game.errors();

    EXPECT_NE(game.onDisplay("xdotool getwindowgeometry " + window).find("Geometry: 484x508"),
              std::string::npos);
    // The window carries the game's icon at both its sizes, as the art generator drew them.
    const std::string icon = game.onDisplay("xprop -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (64 x 64):"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (32 x 32):"), std::string::npos);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(game.pid()) + "/cwd"), fs::path(game.folder()));
    // A peer that hangs up must not end the program: SIGPIPE is ignored.
    const std::string status =
        PloProgramRun::output("grep SigIgn /proc/" + std::to_string(game.pid()) + "/status");
    ASSERT_GT(status.size(), 8u);
    EXPECT_NE(std::stoull(status.substr(status.find(':') + 1), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
    // The game opens on its splash screen, which loads the game and then waits for a key.
    EXPECT_TRUE(waitForScreen(game, "splash", kSplashTolerance, 20s, {}, 6000));

    // A second copy ends at once, with 0, and shows nothing.
    PloProgramRun second(o);
    EXPECT_EQ(second.waitExit(5s), 0);
    EXPECT_EQ(second.errors(), "");
    EXPECT_TRUE(second.windows().empty());
    EXPECT_EQ(game.windows().size(), 1u);

    // The desktop asks the program to end: it ends its loop and exits with 0, and the profile the
    // splash screen loaded is stored.
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
    bool stored = false;
    for (const fs::directory_entry& folder : fs::directory_iterator(fs::path(game.folder()) / "Profiles"))
        stored = stored || fs::exists(folder.path() / "UPREFS");
    EXPECT_TRUE(stored);
}

TEST_F(PlomirVektProgram, AnInterruptEndsItLikeClosingTheWindow)
{
    PloProgramRun game(options("interrupt"));
    ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
    kill(game.pid(), SIGINT);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

TEST_F(PlomirVektProgram, WithoutADisplayItSaysSoAndFails)
{
    PloProgramRun::Options o = options("nodisplay");
    o.display                = ":4095";
    PloProgramRun game(o);
    EXPECT_EQ(game.waitExit(10s), 1);
    EXPECT_NE(game.errors().find("Init error!: Unable to register class with O/S!"), std::string::npos)
        << game.errors();
}

// Without its resource folder the game cannot show a readable window: it names what it could not
// read on standard error, each file once, says so in a box, and ends with 1 once the box is closed.
TEST_F(PlomirVektProgram, WithoutItsResourcesItSaysSoInABoxAndFails)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    fs::remove(fs::path(folder.path()) / "rsrc");
    PloProgramRun     game(options("norsrc", &folder));
    const std::string window = game.waitForWindow(10s);
    ASSERT_FALSE(window.empty()) << game.errors();
    PloProgramRun::waitUntil(
        "the message on the missing resources", 20s,
        [&] { return game.errors().find("fonts or buttons") != std::string::npos; }, 100ms);
    const std::string errors = game.errors();
    ASSERT_NE(errors.find("PlomirVekt: The game's fonts or buttons cannot be read"), std::string::npos)
        << errors;
    const std::string font = "Resource - cannot read the file 24pt_SpaceageLightAlpha_fixedW#.gvr\n";
    ASSERT_NE(errors.find(font), std::string::npos) << errors;
    EXPECT_EQ(errors.find(font), errors.rfind(font)) << "named once";
    // The box is the one shown window of that title besides the game's; Enter closes it.
    std::string box;
    PloProgramRun::waitUntil(
        "the message box", 10s,
        [&] {
            std::istringstream shown(game.onDisplay("xdotool search --onlyvisible --name '^PlomirVekt$'"));
            for (std::string id; std::getline(shown, id);)
                if (!id.empty() && id != window)
                    box = id;
            return !box.empty();
        },
        100ms);
    ASSERT_FALSE(box.empty()) << game.onDisplay("xwininfo -root -tree");
    EXPECT_EQ(game.waitExit(500ms), -1) << "the box waits for the player";
    game.onDisplay("xdotool windowfocus --sync " + box + " key Return");
    EXPECT_EQ(game.waitExit(10s), 1) << game.errors();
}

// F1 hands the help's first page to the desktop as a full path, with nothing else.
TEST_F(PlomirVektProgram, F1OpensTheHelpWithTheDesktopsOwnProgram)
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
    PloPace::pause(200ms);
    game.key("F1");
    PloProgramRun::waitUntil(
        "the desktop's opener", 5s, [&] { return fs::exists(seen); }, 20ms);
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

// Keys from the desktop play a game, and the program asks its audio player for the game's sounds
// (OpenAL Soft plays them on its null device): the start sound as the game comes, the music when
// the count-down ends, the hard drops, and the game-over sound once the field is full.
TEST_F(PlomirVektProgram, AGamePlayedWithTheKeysRequestsItsSounds)
{
    PloProgramRun::Options o = options("sounds");
    o.environment            = {"ALSOFT_DRIVERS=null", "PLOMIRVEKT_AUDIO_TRACE=1"};
    PloProgramRun     game(o);
    const std::string window = game.waitForWindow(10s);
    ASSERT_FALSE(window.empty()) << game.errors();
    // Space leaves the splash screen once it has loaded, then plays from the menu; in the game it
    // drops the pieces once the count-down has ended.
    const auto pressUntil = [&](const std::string& line, std::chrono::milliseconds limit) {
        return PloProgramRun::waitUntil(
            "\"" + line.substr(0, line.size() - 1) + "\" in the trace", limit,
            [&] {
                if (game.errors().find(line) != std::string::npos)
                    return true;
                game.onDisplay("xdotool key --window " + window + " space");
                return false;
            },
            120ms);
    };
    ASSERT_TRUE(pressUntil("audio: sound 0\n", 10s)) << "the splash sound";
    ASSERT_TRUE(pressUntil("audio: sound 3\n", 20s)) << game.errors();
    ASSERT_TRUE(pressUntil("audio: sound 4\n", 60s)) << game.errors();

    const std::string trace = game.errors();
    const size_t      start = trace.find("audio: sound 3\n");
    const size_t      music = trace.find("audio: music ", start);
    const size_t      drop  = trace.find("audio: sound 12\n", start);
    const size_t      over  = trace.find("audio: sound 4\n", start);
    EXPECT_LT(start, music) << trace;
    EXPECT_LT(music, drop) << "no drop during the count-down\n" << trace;
    EXPECT_LT(drop, over) << trace;
    EXPECT_EQ(trace.find("audio: sound 4\n", over + 1), std::string::npos) << "one game over";
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(5s), 0) << game.errors();
}

} // namespace
