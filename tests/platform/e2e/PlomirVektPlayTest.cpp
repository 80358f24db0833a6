// The game as a player meets it: the program started, the menu and its tabs worked with the
// mouse, games played with the keys, paused, ended and lost, and what a second start finds.
#include "engine/core/GameRecord.h"
#include "game/profile/ZorIZProfile.h"
#include "game/profile/ZorIZProfileBlock.h"
#include "game/profile/ZorIZProfileConstants.h"
#include "game/session/KorPloReplay.h"
#include "online/link/SoapWriter.h"
#include "tests/platform/e2e/PloProgramTest.h"
#include "tests/support/net/PloLoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where things are in the game area (x, y from the lower left).
struct Point {
    int x, y;
};
constexpr Point kPlay      = {410, 34};
constexpr Point kExit      = {57, 34};
constexpr Point kTabs[4]   = {{78, 356}, {190, 356}, {300, 356}, {410, 356}};  // game, music, sound, keys
constexpr Point kModes[4]  = {{135, 305}, {135, 253}, {135, 201}, {135, 149}}; // marathon .. master
constexpr Point kTrack2    = {238, 264};
constexpr Point kMusicDown = {232, 274};
constexpr Point kSoundUp   = {375, 214};
constexpr Point kMoveLeft  = {128, 306};
constexpr Point kEndGame   = {123, 193};
constexpr Point kWatch     = {410, 65};
constexpr Point kToday     = {243, 193}; // on the watch screen
constexpr Point kAllTime   = {363, 193};
constexpr Point kResume    = {396, 143};

// The menu's row of buttons at the foot, the same on every tab and still while the waves move.
constexpr PloArea kMenuButtons = {20, 20, 445, 28};
// The inside of the tabs' panel, which shows a tab's settings.
constexpr PloArea kMenuPanel = {40, 128, 405, 195};
// The playfield, and the mode's name above the next pieces.
constexpr PloArea kPlayfield = {130, 18, 225, 450};
constexpr PloArea kModeName  = {372, 482, 96, 20};
// The pause panel above its buttons (a button may keep the look of the pointer over it from
// the last pause); the game-over panel's labels and the score beside them.
constexpr PloArea kPausePanel     = {25, 218, 435, 90};
constexpr PloArea kGameOverLabels = {150, 148, 75, 150};
constexpr PloArea kGameOverScore  = {262, 275, 70, 18};
// The game-over panel's labels and figures.
constexpr PloArea kGameOverFigures = {150, 148, 190, 150};

constexpr long kSplashTolerance = 60;
constexpr long kScreenTolerance = 150;

// The sounds of the first line clears of sprint's built-in game of all time, as the game's maker
// recorded it: a four-line clear, a T-spin without lines (which keeps the chain), then a four-line
// clear back to back.
const std::vector<int> kSprintRecordClears = {19, 20, 24};

const char* const kModeNames[4] = {"marathon", "challenge", "sprint", "master"};
const char* const kTabNames[4]  = {"game", "music", "sound", "keys"};

bool coloured(const unsigned char* p)
{
    const int hi = std::max({p[0], p[1], p[2]});
    const int lo = std::min({p[0], p[1], p[2]});
    return hi > 120 && hi - lo > 90;
}

// Pixels of pieces in the field (its grid and the grey ghost are not coloured), outside the
// middle where the count-down's golden digits show.
long colouredPixels(const PloPicture& picture)
{
    long count = 0;
    for (int y = kPlayfield.y + 10; y < kPlayfield.y + kPlayfield.h - 10; ++y)
        for (int x = kPlayfield.x + 10; x < kPlayfield.x + kPlayfield.w - 10; ++x)
            if (!(x >= 210 && x < 275 && y >= 215 && y < 275))
                count += coloured(picture.atGame(x, y)) ? 1 : 0;
    return count;
}

// The mean column of the falling piece's coloured pixels in the playfield (the field's grid
// and the grey ghost are not coloured); -1 when none shows.
double pieceColumn(const PloPicture& picture)
{
    double sum   = 0.0;
    long   count = 0;
    // The upper part of the field, inside its frame, where a new piece falls.
    for (int y = kPlayfield.y + kPlayfield.h - 200; y < kPlayfield.y + kPlayfield.h - 10; ++y) {
        for (int x = kPlayfield.x + 10; x < kPlayfield.x + kPlayfield.w - 10; ++x) {
            if (coloured(picture.atGame(x, y))) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 50 ? sum / double(count) : -1.0;
}

// Pixels of the area bright enough to be text.
long brightPixels(const PloPicture& picture, const PloArea& area)
{
    long count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (const unsigned char* p = picture.atGame(x, y);
                p != nullptr && std::min({p[0], p[1], p[2]}) > 170)
                ++count;
    return count;
}

long differingIn(const PloPicture& a, const PloPicture& b, const PloArea& area)
{
    return a.differing(b, area.x, area.y, area.w, area.h, kPloChannelTolerance);
}

// A new profile's best result of the mode: none.
int32_t noBest(int mode)
{
    return mode == 2 ? ZorIZProfile::kNoSprintTime : -1;
}

// The block of the profile the installation's UID names (the one the next start loads),
// unscrambled; empty when there is none.
std::vector<uint8_t> storedBlock(const PloRunFolder& folder)
{
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(folder.path()) / "Profiles", error)) {
        std::ifstream uid(entry.path() / "UID", std::ios::binary);
        std::string   key((std::istreambuf_iterator<char>(uid)), std::istreambuf_iterator<char>());
        key = key.substr(0, key.find('\0'));
        if (key.empty())
            continue;
        std::ifstream        in(fs::path(folder.path()) / "Profiles" / key / "UPREFS", std::ios::binary);
        std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (block.size() != sizeof(ZorIZProfileBlock))
            return {};
        ZorIZProfile::scramble(block.data(), int32_t(block.size()));
        return block;
    }
    return {};
}

// One of the run folder's built-in games as the service sends a best game, under the player's
// name: the answer to the download; the record's figures go to record.
PloLoopbackServer::Step bestGameAnswer(const std::string& file, const std::string& player, GameRecord& record)
{
    std::ifstream        in(std::string(PloProgramTest::runDir()) + "/rsrc/QVR/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::memset(&record, 0, sizeof record);
    // Written in the host's order (the first byte says so).
    if (bytes.size() != size_t(ZorIZProfile::kBuiltInRecordBytes) || bytes[0] != 0)
        return PloLoopbackServer::answer(500, "");
    ZorIZProfile::scramble(bytes.data() + 1, int32_t(sizeof(GameRecord)));
    std::memcpy(&record, bytes.data() + 1, sizeof record);
    auto wire = std::make_unique<GameRecord>(record);
    KorPloReplay::encodeText(*wire);
    GameStruct game;
    game.qvr      = soapTextFromLatin1(reinterpret_cast<const char*>(wire->replay));
    game.qpf      = soapTextFromLatin1(record.ruleSetName);
    game.mode     = soapTextFromLatin1(record.modeName);
    game.username = soapTextFromLatin1(player);
    game.time     = soapTextFromLatin1("2026-12-01T10:00:00Z");
    game.score    = record.score;
    game.duration = record.duration;
    game.lines    = record.lines;
    game.level    = record.level;
    game.qpm      = record.qpm;
    game.lpm      = record.lpm;
    SoapWriter writer("FindBestGame");
    writer.writeGame("return", game);
    std::string body;
    writer.finish(body);
    const size_t start = body.find("<lpm");
    const size_t end   = body.find("</level>");
    if (start == std::string::npos || end == std::string::npos)
        return PloLoopbackServer::answer(500, "");
    return PloLoopbackServer::answer(200,
                                     PloLoopbackService::envelope("<n1:FindBestGameResponse><return>" +
                                                                  body.substr(start, end + 8 - start) +
                                                                  "</return></n1:FindBestGameResponse>"));
}

class PlomirVektPlay : public PloProgramTest {
protected:
    // Escape pauses the game in play and the pause screen's end button takes it back to the menu.
    bool endFromPause(PloProgramRun& game)
    {
        game.key("Escape");
        if (!waitForScreen(game, "paused", kScreenTolerance, 5s, kPausePanel))
            return false;
        click(game, kEndGame);
        return waitForScreen(game, "menu-game", kScreenTolerance, 10s, kMenuButtons);
    }
    // The watched game goes on by itself: its playfield changes within seconds.
    void expectPlaysOn(PloProgramRun& game, const char* what)
    {
        const PloPicture first = game.picture("watching");
        const PloPicture later = game.waitForPicture(
            "watching on", 5s, [&](const PloPicture& p) { return differingIn(p, first, kPlayfield) > 300; });
        EXPECT_GT(differingIn(later, first, kPlayfield), 300) << what;
    }
    // The window closed, the program ends with 0; answers the profile block it stored (empty
    // when there is none).
    std::vector<uint8_t> closeAndReadStoredBlock(PloProgramRun& game, const PloRunFolder& folder)
    {
        game.closeWindow();
        EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
        return storedBlock(folder);
    }

    // The program started in the folder and taken from its splash screen to the menu with a key.
    std::unique_ptr<PloProgramRun> startToMenu(PloRunFolder& folder, const std::string& what,
                                               const std::vector<std::string>& environment = {})
    {
        PloProgramRun::Options o = options(what, &folder);
        o.environment            = environment;
        auto run                 = std::make_unique<PloProgramRun>(o);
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

    // Clicks, lets the program take the release where it was made (it reads the pointer when
    // it handles the event), then takes the pointer off the buttons (a button under it shows its
    // hover look) and waits for the screen to settle.
    static void click(PloProgramRun& run, Point at)
    {
        run.click(at.x, at.y);
        PloPace::pause(250ms);
        run.movePointer(2, 2);
        PloPace::pause(150ms);
    }

    // The game screen of the mode after its count-down, with a piece falling.
    static bool waitForPlay(PloProgramRun& run, int mode)
    {
        if (!waitForScreen(run, std::string("game-") + kModeNames[mode], kScreenTolerance, 10s, kModeName))
            return false;
        const PloPicture shown =
            run.waitForPicture("piece", 8s, [](const PloPicture& p) { return colouredPixels(p) > 50; });
        EXPECT_GT(colouredPixels(shown), 50) << "no piece falls";
        return colouredPixels(shown) > 50;
    }

    // Changes a setting on every tab with the mouse: sprint, the second track, the music volume
    // down two steps and the effects up one, "a" to move left; each shows at once. Answers every
    // tab's picture before and after; the first ones are the README's pictures of the tabs when
    // they are a guest's.
    void changeEveryTab(PloProgramRun& game, PloPicture first[4], PloPicture set[4], bool guest)
    {
        struct Change {
            std::vector<Point> clicks;
            const char*        key; // typed after the clicks
        };
        const Change changes[4] = {
            {{kModes[2]}, nullptr},
            {{kTrack2}, nullptr},
            {{kMusicDown, kMusicDown, kSoundUp}, nullptr},
            {{kMoveLeft}, "a"},
        };
        for (int tab = 0; tab < 4; ++tab) {
            click(game, kTabs[tab]);
            first[tab] = game.picture(std::string("first ") + kTabNames[tab]);
            if (guest)
                keep(first[tab], std::string("menu-") + kTabNames[tab]);
            for (const Point& at : changes[tab].clicks)
                click(game, at);
            if (changes[tab].key != nullptr) {
                game.key(changes[tab].key);
                PloPace::pause(300ms);
                // The button keeps the look of the pointer over it from before it waited for the
                // key, when the pointer left with the screen's input off; a pass over it clears it.
                game.movePointer(changes[tab].clicks.back().x, changes[tab].clicks.back().y);
                PloPace::pause(100ms);
                game.movePointer(2, 2);
            }
            // A clicked button's glow fades over a few frames.
            PloPace::pause(700ms);
            set[tab] = game.picture(std::string("set ") + kTabNames[tab]);
            EXPECT_GT(differingIn(set[tab], first[tab], kMenuPanel), 200)
                << kTabNames[tab] << " shows the change";
        }
    }

    // Shows each tab and checks it against its picture.
    void expectTabs(PloProgramRun& game, const PloPicture expected[4], const char* when)
    {
        for (int tab = 0; tab < 4; ++tab) {
            click(game, kTabs[tab]);
            const PloPicture shown =
                game.waitForPicture(std::string("again ") + kTabNames[tab], 3s, [&](const PloPicture& p) {
                    return differingIn(p, expected[tab], kMenuPanel) <= 40;
                });
            EXPECT_LE(differingIn(shown, expected[tab], kMenuPanel), 40) << kTabNames[tab] << " " << when;
        }
    }

    // Presses the key count times, one press at a time, and answers how many of them moved the
    // falling piece a cell the key's way ("Left" and the key bound in its place move it left). A
    // press the program takes in the same pass as its release moves nothing, as on a machine so
    // busy that it draws no frame between them; such a press is made again, at most twice.
    static int moves(PloProgramRun& game, const std::string& key, int count)
    {
        const int direction = key == "Right" ? 1 : -1;
        int       moved     = 0;
        for (int press = 0; press < count + 2 && moved < count; ++press) {
            const PloPicture before = game.waitForPicture(
                "before " + key, 3s, [](const PloPicture& p) { return pieceColumn(p) >= 0; });
            game.key(key);
            const PloPicture after = game.waitForPicture("after " + key, 1500ms, [&](const PloPicture& p) {
                return pieceColumn(p) >= 0 && direction * (pieceColumn(p) - pieceColumn(before)) > 15;
            });
            if (pieceColumn(after) >= 0 && direction * (pieceColumn(after) - pieceColumn(before)) > 15)
                ++moved;
        }
        return moved;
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
    // Every press moves the piece a cell (22 pixels): three to the left, then four to the right.
    EXPECT_EQ(moves(*game, "Left", 3), 3);
    EXPECT_EQ(moves(*game, "Right", 4), 4);

    game->key("Escape");
    EXPECT_TRUE(waitForScreen(*game, "paused", kScreenTolerance, 5s, kPausePanel));
    keep(game->picture("paused"), "paused");

    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
    EXPECT_EQ(folder.storedProfiles().size(), 1u);
}

// Every tab's setting changed with the mouse (a mode, a track, two volumes, a key) shows at
// once; the game left with its Exit button ends with 0. A guest's settings are stored as the
// defaults, so the next start shows every tab as it first was and the old keys play.
TEST_F(PlomirVektPlay, SettingsChangedWithTheMouseOnEveryTabShowAndAGuestStartsAgainFromTheDefaults)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    PloPicture first[4], set[4];
    {
        auto game = startToMenu(folder, "settings");
        ASSERT_FALSE(HasFailure());
        changeEveryTab(*game, first, set, true);
        click(*game, kExit);
        EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
    }
    EXPECT_EQ(folder.storedProfiles().size(), 1u);

    auto game = startToMenu(folder, "settings-again");
    ASSERT_FALSE(HasFailure());
    expectTabs(*game, first, "after the restart, as at first");
    // A marathon again, played with the arrows.
    click(*game, kPlay);
    ASSERT_TRUE(waitForPlay(*game, 0));
    EXPECT_EQ(moves(*game, "Left", 3), 3);
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
}

// The same changes by a logged-in player are kept: after Exit and a new start the player is
// still logged in, every tab shows what was set, Play starts a sprint and "a" moves the piece.
TEST_F(PlomirVektPlay, ALoggedInPlayersSettingsAreKeptAfterARestart)
{
    // Each start checks the version once; the login asks the service, the second start does not.
    PloLoopbackService service({PloLoopbackService::currentVersion(kZorIZClientVersion),
                                PloLoopbackService::account(4712, "keeper"),
                                PloLoopbackService::currentVersion(kZorIZClientVersion)});
    ASSERT_TRUE(service.ok());
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(service.writeSettings(folder.path()));
    PloPicture first[4], set[4], in;
    {
        auto game = startToMenu(folder, "keeper");
        ASSERT_FALSE(HasFailure());
        const PloPicture guest = game->picture("guest");
        in                     = logIn(*game, "keeper", "secret", guest);
        ASSERT_GT(differingIn(in, guest, kLoginArea), 2000) << "logged in";
        changeEveryTab(*game, first, set, false);
        click(*game, kExit);
        EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
    }
    auto game = startToMenu(folder, "keeper-again");
    ASSERT_FALSE(HasFailure());
    // The logged-in player's LOG OUT button, where a guest has the password entry.
    const PloArea    logOut = {360, 430, 100, 20};
    const PloPicture again  = game->waitForPicture(
         "still logged in", 3s, [&](const PloPicture& p) { return differingIn(p, set[3], logOut) <= 100; });
    EXPECT_LE(differingIn(again, set[3], logOut), 100) << "still logged in";
    expectTabs(*game, set, "after the restart, as set");
    click(*game, kPlay);
    ASSERT_TRUE(waitForPlay(*game, 2));
    EXPECT_EQ(moves(*game, "a", 3), 3) << "the key bound to move left";
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
    EXPECT_EQ(service.serviceRequests().size(), 3u);
}

// A logged-in player's game that finds no service at its end is in the stored profile at once,
// so a program killed at the game-over screen keeps it; the next start sends it as it leaves its
// splash screen to a service that takes its time to answer, while the menu checks the version:
// one upload, and its "sent" mark is on disk before the program ends, killed again.
TEST_F(PlomirVektPlay, AGameTheServiceMissedGoesAtTheNextStart)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    const auto uploadFlag = [&] {
        const std::vector<uint8_t> block = storedBlock(folder);
        return block.empty() ? -1 : reinterpret_cast<const ZorIZProfileBlock*>(block.data())->uploadFlags[0];
    };
    const auto killed = [](PloProgramRun& run) {
        ::kill(run.pid(), SIGKILL);
        run.waitExit(10s);
    };
    {
        // The service answers the version check and the login, then is gone.
        PloLoopbackService service({PloLoopbackService::currentVersion(kZorIZClientVersion),
                                    PloLoopbackService::account(4713, "later")});
        ASSERT_TRUE(service.ok());
        ASSERT_TRUE(service.writeSettings(folder.path()));
        auto game = startToMenu(folder, "later");
        ASSERT_FALSE(HasFailure());
        const PloPicture guest = game->picture("guest");
        ASSERT_GT(differingIn(logIn(*game, "later", "secret", guest), guest, kLoginArea), 2000)
            << "logged in";
        service.stop();
        click(*game, kPlay);
        ASSERT_TRUE(waitForPlay(*game, 0));
        const PloPicture gameOver = PloPicture::load(reference("game-over"));
        for (int n = 0;
             n < 80 && differingIn(game->picture("dropping"), gameOver, kGameOverLabels) > kScreenTolerance;
             ++n)
            game->key("space");
        ASSERT_TRUE(waitForScreen(*game, "game-over", kScreenTolerance, 10s, kGameOverLabels));
        PloPace::pause(2s); // the upload's probe finds nobody
        killed(*game);
    }
    std::vector<uint8_t> block = storedBlock(folder);
    ASSERT_FALSE(block.empty());
    const int32_t best = reinterpret_cast<const ZorIZProfileBlock*>(block.data())->best[0];
    EXPECT_GT(best, 0) << "a logged-in player's best is kept";
    EXPECT_EQ(uploadFlag(), 1) << "still to send";

    // The next start sends it as it leaves the splash screen; the service answers only after the
    // menu has asked for the version.
    PloLoopbackServer::Step slowSave = PloLoopbackService::gameSaved();
    slowSave.delayMs                 = 2500;
    PloLoopbackService service({slowSave, PloLoopbackService::currentVersion(kZorIZClientVersion)});
    ASSERT_TRUE(service.ok());
    ASSERT_TRUE(service.writeSettings(folder.path()));
    auto game = startToMenu(folder, "later-again");
    ASSERT_FALSE(HasFailure());
    PloProgramRun::waitUntil("the upload and the version check", 15s,
                             [&] { return service.serviceRequests().size() >= 2; });
    ASSERT_EQ(service.serviceRequests().size(), 2u);
    const std::string upload = service.serviceRequests()[0];
    EXPECT_NE(upload.find("SaveGame"), std::string::npos) << upload.substr(0, 400);
    EXPECT_NE(upload.find(">" + std::to_string(best) + "</score>"), std::string::npos) << "the best game";
    EXPECT_NE(service.serviceRequests()[1].find("CheckVersion"), std::string::npos);
    PloProgramRun::waitUntil("the upload marked sent", 10s, [&] { return uploadFlag() == 0; });
    killed(*game);
    EXPECT_EQ(uploadFlag(), 0) << "sent, and known to be sent";
}

// A marathon played with the keys (moves, both rotations, hold, soft and hard drops) until it
// tops out: the game-over screen shows the game's figures, and Enter goes back to the menu. A
// guest's game is not kept: best results belong to a logged-in player.
TEST_F(PlomirVektPlay, AMarathonPlayedWithTheKeysTopsOutToTheGameOverScreen)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "marathon");
    ASSERT_FALSE(HasFailure());
    click(*game, kPlay);
    ASSERT_TRUE(waitForPlay(*game, 0));
    const char* const turns[]  = {"Left Up space", "Right Control_L space", "Shift_L",
                                  "space",         "x Left space",          "z Right space"};
    const PloPicture  gameOver = PloPicture::load(reference("game-over"));
    bool              over     = false;
    for (int turn = 0; turn < 120 && !over; ++turn) {
        game->key(turns[turn % 6]);
        if (turn % 4 == 3) {
            game->keyDown("Down");
            PloPace::pause(250ms);
            game->keyUp("Down");
        }
        const PloPicture playing   = game->picture("playing");
        const long       differing = differingIn(playing, gameOver, kGameOverLabels);
        if (turn == 9)
            keep(playing, "game-marathon");
        over = differing >= 0 && differing <= kScreenTolerance;
    }
    ASSERT_TRUE(waitForScreen(*game, "game-over", kScreenTolerance, 10s, kGameOverLabels));
    const PloPicture shown = game->picture("game over");
    EXPECT_GT(brightPixels(shown, kGameOverScore), 20) << "the score is shown";
    keep(shown, "game-over");
    game->key("Return");
    EXPECT_TRUE(waitForScreen(*game, "menu-game", kScreenTolerance, 10s, kMenuButtons));
    const std::vector<uint8_t> block = closeAndReadStoredBlock(*game, folder);
    ASSERT_FALSE(block.empty());
    const auto& stored = *reinterpret_cast<const ZorIZProfileBlock*>(block.data());
    EXPECT_EQ(stored.best[0], noBest(0));
    EXPECT_EQ(stored.uploadFlags[0], 0);
}

// Sprint, challenge and master: each started, paused, resumed, paused again and ended from the
// pause screen, back on the menu, and nothing of them stored.
TEST_F(PlomirVektPlay, EveryOtherModeStartsPausesResumesAndEndsFromThePause)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "modes");
    ASSERT_FALSE(HasFailure());
    const PloPicture paused   = PloPicture::load(reference("paused"));
    const PloPicture gameOver = PloPicture::load(reference("game-over"));
    const PloPicture menu     = PloPicture::load(reference("menu-game"));
    // Master's pieces fall at once and fill the field within seconds of the game's clock, which
    // keeps to real time: on a slow machine its resumed game may be over (or, with the Escape
    // meant for the pause, already left for the menu) before the test sees it playing or paused.
    const auto over = [&](int mode, const PloPicture& p) {
        return mode == 3 && (differingIn(p, gameOver, kGameOverLabels) <= kScreenTolerance ||
                             differingIn(p, menu, kMenuButtons) <= kScreenTolerance);
    };
    const auto endedByItself = [&](int mode, const PloPicture& p) {
        if (!over(mode, p))
            return false;
        std::fprintf(stderr, "%s's resumed game ended by itself before it was paused again\n",
                     kModeNames[mode]);
        if (differingIn(p, gameOver, kGameOverLabels) <= kScreenTolerance)
            game->key("Return");
        return waitForScreen(*game, "menu-game", kScreenTolerance, 10s, kMenuButtons);
    };
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(kModeNames[mode]);
        click(*game, kModes[mode]);
        click(*game, kPlay);
        ASSERT_TRUE(waitForPlay(*game, mode));
        // Master's pieces fall at once and fill the field within seconds: it is paused at once.
        if (mode != 3) {
            game->key("Left Left space Right space Shift_L Right Right Right space");
            PloPace::pause(200ms);
        }
        keep(game->picture("playing"), std::string("game-") + kModeNames[mode]);
        game->key("Escape");
        ASSERT_TRUE(waitForScreen(*game, "paused", kScreenTolerance, 5s, kPausePanel));
        click(*game, kResume);
        const PloPicture resumed = game->waitForPicture("resumed", 5s, [&](const PloPicture& p) {
            return differingIn(p, paused, kPausePanel) > 5000 || over(mode, p);
        });
        if (over(mode, resumed)) {
            ASSERT_TRUE(endedByItself(mode, resumed));
            continue;
        }
        EXPECT_GT(differingIn(resumed, paused, kPausePanel), 5000) << "resumed";
        game->key("Escape");
        const PloPicture again = game->waitForPicture("paused again", 5s, [&](const PloPicture& p) {
            return differingIn(p, paused, kPausePanel) <= kScreenTolerance || over(mode, p);
        });
        if (over(mode, again)) {
            ASSERT_TRUE(endedByItself(mode, again));
            continue;
        }
        ASSERT_LE(differingIn(again, paused, kPausePanel), kScreenTolerance) << "paused again";
        click(*game, kEndGame);
        ASSERT_TRUE(waitForScreen(*game, "menu-game", kScreenTolerance, 10s, kMenuButtons));
    }
    const std::vector<uint8_t> block = closeAndReadStoredBlock(*game, folder);
    ASSERT_FALSE(block.empty());
    const auto& stored = *reinterpret_cast<const ZorIZProfileBlock*>(block.data());
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(stored.best[mode], noBest(mode)) << mode;
        EXPECT_EQ(stored.uploadFlags[mode], 0) << mode;
    }
}

// The hide key takes the window off the desktop and brings it back, drawing again.
TEST_F(PlomirVektPlay, TheHideKeyHidesTheWindowAndBringsItBack)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "hide");
    ASSERT_FALSE(HasFailure());
    game->key("F2");
    EXPECT_TRUE(PloProgramRun::waitUntil("the window hidden", 3s, [&] { return game->windows().empty(); }));
    PloPace::pause(500ms);
    game->key("F2");
    EXPECT_FALSE(game->waitForWindow(3s).empty());
    EXPECT_TRUE(waitForScreen(*game, "menu-game", kScreenTolerance, 5s, kMenuButtons));
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
}

// Watching each mode's best game of all time without a service: the built-in recorded game
// plays by itself on the game screen (that each plays to its recorded result is shown by the
// game's own tests, which watch them to the end through the same screen).
TEST_F(PlomirVektPlay, WatchingPlaysEachModesBuiltInGame)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "watch");
    ASSERT_FALSE(HasFailure());
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(kModeNames[mode]);
        click(*game, kModes[mode]);
        click(*game, kWatch);
        click(*game, kAllTime);
        ASSERT_TRUE(waitForPlay(*game, mode));
        expectPlaysOn(*game, "the recorded game plays by itself");
        ASSERT_TRUE(endFromPause(*game));
    }
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
}

// The best sprints of today and of all time, downloaded from the service through the watch
// screen: each answer, a whole recorded game, plays on the game screen and is kept as the
// period's game. (The service sends the built-in games the other way round, so a kept game is
// the downloaded one and not the fallback.)
TEST_F(PlomirVektPlay, WatchingDownloadsTodaysAndTheAllTimeBestGameAndPlaysThem)
{
    auto               today   = std::make_unique<GameRecord>();
    auto               allTime = std::make_unique<GameRecord>();
    PloLoopbackService service({PloLoopbackService::currentVersion(kZorIZClientVersion),
                                bestGameAnswer("pv32.qvr", "zorka", *today),
                                bestGameAnswer("pv02.qvr", "brunel", *allTime)});
    ASSERT_TRUE(service.ok());
    ASSERT_GT(today->score, 0);
    ASSERT_GT(allTime->score, 0);
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(service.writeSettings(folder.path()));
    auto game = startToMenu(folder, "watch-online");
    ASSERT_FALSE(HasFailure());
    click(*game, kModes[2]);
    const struct {
        Point       button;
        const char* period;
    } downloads[] = {{kToday, "today"}, {kAllTime, "alltime"}};
    for (size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(downloads[n].period);
        click(*game, kWatch);
        click(*game, downloads[n].button);
        ASSERT_TRUE(waitForPlay(*game, 2));
        ASSERT_EQ(service.serviceRequests().size(), n + 2);
        const std::string request = service.serviceRequests()[n + 1];
        EXPECT_NE(request.find("FindBestGame"), std::string::npos) << request;
        EXPECT_NE(request.find(">sprint<"), std::string::npos) << request;
        EXPECT_NE(request.find(std::string(">") + downloads[n].period + "<"), std::string::npos) << request;
        expectPlaysOn(*game, "the downloaded game plays");
        ASSERT_TRUE(endFromPause(*game));
    }
    const std::vector<uint8_t> block = closeAndReadStoredBlock(*game, folder);
    ASSERT_FALSE(block.empty());
    const auto& stored = *reinterpret_cast<const ZorIZProfileBlock*>(block.data());
    EXPECT_EQ(stored.today[2].score, today->score);
    EXPECT_EQ(stored.today[2].duration, today->duration);
    EXPECT_STREQ(stored.todayNames[2], "zorka");
    EXPECT_EQ(stored.allTime[2].score, allTime->score);
    EXPECT_EQ(stored.allTime[2].duration, allTime->duration);
    EXPECT_STREQ(stored.allTimeNames[2], "brunel");
}

// Sprint's built-in game of all time, watched in the real program to its end (some 54 s of game
// time): the game-over screen shows the recorded result, the figures the game's own tests find
// when they replay the record headless. The longer modes' games are watched to their ends only
// there, headless, where they take no wall time.
TEST_F(PlomirVektPlay, WatchingSprintsBuiltInGameEndsOnItsRecordedResult)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "watch-end");
    ASSERT_FALSE(HasFailure());
    click(*game, kModes[2]);
    click(*game, kWatch);
    click(*game, kAllTime);
    ASSERT_TRUE(waitForPlay(*game, 2));
    // The bound only matters when the game never ends; a reference is made once the game is over.
    ASSERT_TRUE(waitForScreen(*game, "game-over-sprint", kScreenTolerance, 100s, kGameOverFigures, 70000));
    game->key("Return");
    EXPECT_TRUE(waitForScreen(*game, "menu-game", kScreenTolerance, 10s, kMenuButtons));
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
}

// The real program asks its audio player for a watched game's line clears as it does for a game
// played (OpenAL Soft plays them on its null device): after the start sound and the music, each
// clear's sound in the order the recorded game clears (16 to 19 for one to four lines, 20 to 25
// for T-spins and back-to-back fours). Sprint's built-in game makes its third clear some 14 s
// after it starts.
TEST_F(PlomirVektPlay, WatchingARecordedGameRequestsItsLineClearSounds)
{
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    auto game = startToMenu(folder, "watch-sounds", {"ALSOFT_DRIVERS=null", "PLOMIRVEKT_AUDIO_TRACE=1"});
    ASSERT_FALSE(HasFailure());
    const size_t menu = game->errors().size();
    click(*game, kModes[2]);
    click(*game, kWatch);
    click(*game, kAllTime);

    // The audio requests since the menu ("sound 3", "music 0"), whole lines only, as they come.
    const auto requests = [&] {
        std::vector<std::string> found;
        std::istringstream       trace(game->errors().substr(menu));
        for (std::string line; std::getline(trace, line) && !trace.eof();)
            if (line.rfind("audio: ", 0) == 0)
                found.push_back(line.substr(7));
        return found;
    };
    const auto clearSound = [](const std::string& request) {
        int id = 0;
        return std::sscanf(request.c_str(), "sound %d", &id) == 1 && id >= 16 && id <= 25 ? id : 0;
    };
    const auto clearSounds = [&](const std::vector<std::string>& all) {
        std::vector<int> ids;
        for (const std::string& request : all)
            if (clearSound(request) != 0)
                ids.push_back(clearSound(request));
        return ids;
    };
    const std::vector<int>& expected = kSprintRecordClears;
    PloProgramRun::waitUntil(
        "the line clears' sounds", 35s, [&] { return clearSounds(requests()).size() >= expected.size(); },
        20ms);

    const std::vector<std::string> all   = requests();
    const std::string              trace = game->errors().substr(menu);
    const auto                     start = std::find(all.begin(), all.end(), "sound 3");
    const auto                     music =
        std::find_if(all.begin(), all.end(), [](const std::string& r) { return r.rfind("music ", 0) == 0; });
    const auto firstClear = std::find_if(all.begin(), all.end(), clearSound);
    EXPECT_NE(start, all.end()) << "the start sound\n" << trace;
    EXPECT_LT(start, music) << trace;
    EXPECT_LT(music, firstClear) << trace;
    std::vector<int> seen = clearSounds(all);
    seen.resize(std::min(seen.size(), expected.size()));
    EXPECT_EQ(seen, expected) << trace;
    game->closeWindow();
    EXPECT_EQ(game->waitExit(10s), 0) << game->errors();
}

} // namespace
