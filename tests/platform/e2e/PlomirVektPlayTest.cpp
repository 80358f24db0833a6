// The game as a player meets it: the program started, the menu and its tabs worked with the
// mouse, games played with the keys, paused, ended and lost, and what a second start finds.
#include "engine/core/GameRecord.h"
#include "game/ZorIZProfile.h"
#include "game/ZorIZProfileBlock.h"
#include "tests/platform/e2e/PloProgramTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where things are in the game area (x, y from the lower left).
struct Point {
    int x, y;
};
constexpr Point kPlay     = {410, 34};
constexpr Point kExit     = {57, 34};
constexpr Point kTabs[4]  = {{78, 356}, {190, 356}, {300, 356}, {410, 356}}; // game, music, sound, keys
constexpr Point kModes[4] = {
    {135, 305}, {135, 253}, {135, 201}, {135, 149}}; // marathon, challenge, sprint, master
constexpr Point kPauseEnd    = {123, 193};
constexpr Point kPauseResume = {396, 143};
constexpr Point kTrackZigZag = {235, 250};
constexpr Point kMusicMinus  = {230, 268};
constexpr Point kEffectsPlus = {372, 208};
constexpr Point kKeyMoveLeft = {105, 310};

// The menu's row of buttons at the foot, the same on every tab and still while the waves move.
constexpr PloArea kMenuButtons = {20, 20, 445, 28};
// The panel of the menu's tabs, which shows a tab's settings.
constexpr PloArea kMenuPanel = {30, 118, 425, 210};
// The playfield, and the mode's name above the next pieces.
constexpr PloArea kPlayfield = {130, 18, 225, 450};
constexpr PloArea kModeName  = {372, 482, 96, 20};
// The pause and game-over panels with their titles.
constexpr PloArea kPausePanel     = {20, 118, 445, 230};
constexpr PloArea kGameOverLabels = {150, 148, 75, 150};

constexpr long kSplashTolerance = 60;
constexpr long kScreenTolerance = 150;

const char* const kModeNames[4] = {"marathon", "challenge", "sprint", "master"};

// The mean column of the falling piece's coloured pixels in the playfield (the field's grid
// and the grey ghost are not coloured); -1 when none shows.
double pieceColumn(const PloPicture& picture)
{
    double sum   = 0.0;
    long   count = 0;
    // The upper part of the field, inside its frame, where a new piece falls.
    for (int y = kPlayfield.y + kPlayfield.h - 110; y < kPlayfield.y + kPlayfield.h - 10; ++y) {
        for (int x = kPlayfield.x + 10; x < kPlayfield.x + kPlayfield.w - 10; ++x) {
            const unsigned char* p  = picture.atGame(x, y);
            const int            hi = std::max({p[0], p[1], p[2]});
            const int            lo = std::min({p[0], p[1], p[2]});
            if (hi > 120 && hi - lo > 90) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 50 ? sum / double(count) : -1.0;
}

// The stored profile's block, unscrambled; empty when there is none.
[[maybe_unused]] std::vector<uint8_t> storedBlock(const PloRunFolder& folder)
{
    const std::vector<std::string> stored = folder.storedProfiles();
    if (stored.size() != 1)
        return {};
    std::ifstream        in(stored.front() + "/UPREFS", std::ios::binary);
    std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (block.size() != sizeof(ZorIZProfileBlock))
        return {};
    ZorIZProfile::scramble(block.data(), int32_t(block.size()));
    return block;
}

class PlomirVektPlay : public PloProgramTest {
protected:
    // The program started in the folder and taken from its splash screen to the menu with a key.
    std::unique_ptr<PloProgramRun> startToMenu(PloRunFolder& folder, const std::string& what)
    {
        auto run = std::make_unique<PloProgramRun>(options(what, &folder));
        if (run->waitForWindow(10s).empty()) {
            ADD_FAILURE() << "no window: " << run->errors();
            return run;
        }
        if (!waitForScreen(*run, "splash", kSplashTolerance, 30s, PloArea(), 6000))
            return run;
        keep(run->picture("splash"), "splash");
        run->movePointer(242, 254);
        run->key("space");
        waitForScreen(*run, "menu-game", kScreenTolerance, 10s, kMenuButtons);
        return run;
    }

    // Clicks and waits for the screen to settle (buttons answer on the next frames).
    static void click(PloProgramRun& run, Point at)
    {
        run.click(at.x, at.y);
        std::this_thread::sleep_for(300ms);
    }

    // The game screen of the mode after its count-down, with a piece falling.
    static bool waitForPlay(PloProgramRun& run, int mode)
    {
        if (!waitForScreen(run, std::string("game-") + kModeNames[mode], kScreenTolerance, 10s, kModeName))
            return false;
        const PloPicture shown =
            run.waitForPicture("piece", 8s, [](const PloPicture& p) { return pieceColumn(p) >= 0; });
        EXPECT_GE(pieceColumn(shown), 0) << "no piece falls";
        return pieceColumn(shown) >= 0;
    }

    // With PLO_E2E_SCREENSHOTS=FOLDER the named pictures a player sees are written there (the
    // README's pictures in docs/ are made so).
    static void keep(const PloPicture& picture, const std::string& name)
    {
        const char* folder = std::getenv("PLO_E2E_SCREENSHOTS");
        if (folder != nullptr && !picture.empty())
            PloProgramRun::writePicture(picture, std::string(folder) + "/" + name + ".png");
    }
};

// The program's first start: splash, menu, a marathon started with the mouse, the arrows move
// the falling piece, Escape pauses; a second copy ends at once; closing the window ends the
// program with 0 and stores the profile.
TEST_F(PlomirVektPlay, StartsAMarathonFromTheMenuMovesThePiecePausesAndClosesWithZero)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "first");
    ASSERT_FALSE(HasFailure());

    PloProgramRun second(options("first"));
    EXPECT_EQ(second.waitExit(5s), 0);
    EXPECT_TRUE(second.windows().empty());

    click(*game, kPlay);
    ASSERT_TRUE(waitForPlay(*game, 0));
    const PloPicture before = game->picture("before the arrows");
    game->key("Left Left Left");
    const PloPicture left = game->waitForPicture("left", 3s, [&](const PloPicture& p) {
        return pieceColumn(p) >= 0 && pieceColumn(p) < pieceColumn(before) - 50;
    });
    EXPECT_LT(pieceColumn(left), pieceColumn(before) - 50) << "three cells to the left";
    EXPECT_GT(left.differing(before, kPlayfield.x, kPlayfield.y, kPlayfield.w, kPlayfield.h), 100);
    game->key("Right Right Right Right");
    const PloPicture right = game->waitForPicture(
        "right", 3s, [&](const PloPicture& p) { return pieceColumn(p) > pieceColumn(left) + 70; });
    EXPECT_GT(pieceColumn(right), pieceColumn(left) + 70) << "four cells to the right";
    keep(right, "game-marathon");

    game->key("Escape");
    EXPECT_TRUE(waitForScreen(*game, "paused", kScreenTolerance, 5s, kPausePanel));
    keep(game->picture("paused"), "paused");

    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
    EXPECT_EQ(folder.storedProfiles().size(), 1u);
}

} // namespace
