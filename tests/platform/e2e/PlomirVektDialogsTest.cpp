// The window menu and the About windows of the program, as a player meets them: F10 pops the menu
// up, About opens twice, the game goes on behind both, and each closes with its own OK.
#include "tests/platform/e2e/PloProgramTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

using PlomirVektDialogs = PloProgramTest;

constexpr long        kSplashTolerance = 60;
constexpr PloArea     kMenuButtons     = {20, 20, 445, 28};
constexpr const char* kAboutTitle      = "About PlomirVekt";
constexpr const char* kProgramTitle    = "PlomirVekt";
// The whole game window: the About windows over it read as constant black, and the waves move
// wherever the background shows, at the splash screen or, on a slow machine that has already
// left it, at the menu.
constexpr PloArea kWindow = PloArea();

// Visible windows with this title.
int windowsNamed(const PloProgramRun& game, const std::string& title)
{
    const std::string ids =
        game.onDisplay("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

int aboutWindows(const PloProgramRun& game)
{
    return windowsNamed(game, kAboutTitle);
}

// Waits until the count of visible windows with the title passes the check.
template <typename Check>
bool waitForWindows(const PloProgramRun& game, const std::string& title, Check check,
                    std::chrono::milliseconds limit)
{
    return PloProgramRun::waitUntil(
        "the windows titled \"" + title + "\"", limit, [&] { return check(windowsNamed(game, title)); },
        100ms);
}

bool waitForAbouts(const PloProgramRun& game, int count, std::chrono::milliseconds limit)
{
    return waitForWindows(
        game, kAboutTitle, [count](int n) { return n == count; }, limit);
}

// Chooses "About PlomirVekt" from the window menu with the keys: F10 pops it up with its first
// menu, "PlomirVekt", selected; Right opens that menu on its first entry; Enter chooses it. The
// menu's windows carry the program's name, as the game window does.
void chooseAbout(const PloProgramRun& game)
{
    game.key("F10");
    ASSERT_TRUE(waitForWindows(
        game, kProgramTitle, [](int n) { return n >= 2; }, 10s))
        << "no menu";
    PloPace::pause(300ms);
    game.key("Right");
    PloPace::pause(300ms);
    game.key("Return");
    EXPECT_TRUE(waitForWindows(
        game, kProgramTitle, [](int n) { return n == 1; }, 5s))
        << "the menu stayed";
}

// While the menu and two About windows are open, frames keep coming (the waves move behind the
// windows) and the splash screen's own timer takes the game to the menu, with no key of the
// game pressed: F10 and the menu's keys never reach it. Each About closes with its own OK (Enter,
// no control having the focus), and the game then ends as usual.
TEST_F(PlomirVektDialogs, F10OpensTheMenuAboutOpensTwiceTheGameGoesOnAndEachCloses)
{
    PloProgramRun game(options("dialogs"));
    ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
    ASSERT_TRUE(waitForScreen(game, "splash", kSplashTolerance, 30s, PloArea(), 6000));

    ASSERT_NO_FATAL_FAILURE(chooseAbout(game));
    ASSERT_TRUE(waitForAbouts(game, 1, 10s)) << game.errors();
    EXPECT_EQ(game.onDisplay(std::string("xdotool search --name '^") + kAboutTitle +
                             "$' getwindowname %@ 2>/dev/null | head -n1"),
              std::string(kAboutTitle) + "\n");
    ASSERT_NO_FATAL_FAILURE(chooseAbout(game));
    ASSERT_TRUE(waitForAbouts(game, 2, 10s)) << game.errors();

    {
        const PloPicture before = game.picture("two About windows");
        const PloPicture moved  = game.waitForPicture("waves moved", 10s, [&](const PloPicture& p) {
            return p.differing(before, kWindow.x, kWindow.y, kWindow.w, kWindow.h, kPloChannelTolerance) >
                   200;
        });
        EXPECT_GT(moved.differing(before, kWindow.x, kWindow.y, kWindow.w, kWindow.h, kPloChannelTolerance),
                  200);
    }
    // The splash screen goes to the menu 5 s after it has loaded, by its own clock.
    EXPECT_TRUE(waitForScreen(game, "menu-game", 150, 12s, kMenuButtons));
    EXPECT_EQ(aboutWindows(game), 2);

    for (int left = 1; left >= 0; --left) {
        const std::string ids = game.onDisplay(std::string("xdotool search --onlyvisible --name '^") +
                                               kAboutTitle + "$' 2>/dev/null");
        ASSERT_NE(ids.find('\n'), std::string::npos);
        game.onDisplay("xdotool windowfocus --sync " + ids.substr(0, ids.find('\n')) + " key Return");
        EXPECT_TRUE(waitForAbouts(game, left, 10s)) << left;
    }
    game.closeWindow();
    EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
}

} // namespace
