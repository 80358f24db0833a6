// The game screen headless on the fake platform with the run folder's files and rule files: the
// seed, the keys, the count-down, covering and revealing, a game played to its end, a bad record.
#include "game/screens/ZorIZHandlerGame.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoString.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "game/app/ZorIZApp.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerGameOver.h"
#include "game/screens/ZorIZHandlerSplash.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZGameHud.h"
#include "rules/input/KorPloInputSource.h"
#include "tests/game/ModeBotGames.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/game/ZorIZScreenFixtures.h"
#include "tests/support/PloFakeOS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using G     = ZorIZHandlerGame;
using Input = KorPloInputSource;

// The application loaded through its splash screen and on the menu.
class ZorIZHandlerGameTest : public ::testing::Test, public ScreensRig {
protected:
    void SetUp() override { ASSERT_TRUE(loadToMenu()); }
    void TearDown() override { app.shutdown(); }
};

TEST(ZorIZHandlerGameSeed, MixesTheTwoClocks)
{
    EXPECT_EQ(G::makeSeed(0, 0), 1u);
    EXPECT_EQ(G::makeSeed(0, 0x12345678u), 0x12345679u);
    EXPECT_EQ(G::makeSeed(1, 0), ((1u << 12 | 1u) << 7));
    EXPECT_EQ(G::makeSeed(1000, 1700000000u), (((1000u << 12) | 1000u) << 7) ^ 1700000000u);
    // The shifts drop the high bits in 32-bit arithmetic.
    EXPECT_EQ(G::makeSeed(0xFFFFFFFFu, 0), 0xFFFFFF80u);
}

// The start sequence, the count-down frame by frame: no step while it runs nor in the frame it
// ends, the music once, then the game's clock runs.
TEST_F(ZorIZHandlerGameTest, StartsWithTheCountdownAndTheMusicOnce)
{
    os.clearCalls();
    startIn(0);
    ASSERT_NE(game->session(), nullptr);
    EXPECT_EQ(app.currentHandler(), game);
    const std::vector<std::string>& calls = os.calls();
    const auto                      stop  = std::find(calls.begin(), calls.end(), "IxoOSApp_audioStopMusic");
    const auto sound = std::find(calls.begin(), calls.end(), "IxoOSApp_audioPlaySound 3");
    ASSERT_NE(stop, calls.end());
    EXPECT_LT(stop, sound) << "the music stops before the start sound";
    EXPECT_TRUE(game->session()->running());
    EXPECT_EQ(game->session()->match()->level(), 0);
    EXPECT_FALSE(game->paused());
    EXPECT_TRUE(game->countdownEntity()->mVisible);
    EXPECT_EQ(game->countdownEntity()->mTransform.mTranslation[0], 205.0f);
    EXPECT_EQ(game->countdownEntity()->mTransform.mTranslation[1], 220.0f);
    // Until the game starts every statistic shows 0, the level and the goal too.
    const ZorIZGameHud* hud = game->hud();
    for (const IxoNumberEntity* number :
         {hud->parts().score, hud->parts().level, hud->parts().goal, hud->parts().stats[0],
          hud->parts().stats[1], hud->parts().stats[2], hud->parts().stats[3], hud->parts().stats[4]})
        EXPECT_EQ(*number->mValue, 0);

    int framesToEnd = 1; // the push frame ran the first count-down frame
    while (game->countdown() > 0.0f && framesToEnd < 500) {
        EXPECT_EQ(game->session()->match()->gameTimeMs(), 0);
        EXPECT_EQ(count("IxoOSApp_audioPlayMusic"), 0);
        app.update(kDt);
        ++framesToEnd;
    }
    EXPECT_EQ(framesToEnd, 188) << "3.0 s of 16 ms frames";
    EXPECT_EQ(game->session()->match()->gameTimeMs(), 0) << "no step in the frame the count-down ends";
    EXPECT_FALSE(game->countdownEntity()->mVisible);
    EXPECT_EQ(os.playedMusic, std::vector<int32_t>{app.ownProfile()->block().track});
    frames(10);
    EXPECT_EQ(game->session()->match()->gameTimeMs(), 160);
    EXPECT_EQ(os.playedMusic.size(), 1u);
    // The first steps give the match's level and goal.
    EXPECT_EQ(*hud->parts().level->mValue, 1);
    EXPECT_EQ(*hud->parts().goal->mValue, 10);
}

// The sounds a game asks the platform for, frame by frame: the start sound alone in the frame the
// game screen comes, the music when the count-down ends, and a line clear's sound (16 to 19 for
// one to four lines) in the step that clears. The placement bot's game supplies the keys, pressed
// through the profile's bindings as a player would.
TEST_F(ZorIZHandlerGameTest, RequestsTheStartAndLineClearSounds)
{
    const qePlacementBot::Result bot = botGame(cModes[0], 0x1234);
    ASSERT_GT(bot.lines, 0);
    os.playedSounds.clear();
    startIn(0);
    EXPECT_EQ(os.playedSounds, std::vector<int32_t>{G::kStartSound});
    game->session()->startGame(0x1234, 0x1234, 0, false);
    os.playedSounds.clear();
    while (game->countdown() > 0.0f)
        frames(1);
    EXPECT_TRUE(os.playedSounds.empty()) << "nothing more during the count-down";
    EXPECT_EQ(os.playedMusic.size(), 1u);

    const int32_t* bound      = app.ownProfile()->block().keys;
    const int32_t  keyOf[7]   = {bound[kZorIZKeyMoveLeft],    bound[kZorIZKeyMoveRight],
                                 bound[kZorIZKeyRotateRight], bound[kZorIZKeyRotateLeft],
                                 bound[kZorIZKeySoftDrop],    bound[kZorIZKeyHardDrop],
                                 bound[kZorIZKeyHold]};
    const auto&    entries    = bot.keys.entries();
    size_t         next       = 0;
    uint8_t        held       = 0;
    int            clearFrame = -1;
    for (int frame = 0; frame < 20000 && !game->session()->over() && clearFrame < 0; ++frame) {
        uint8_t want = held;
        while (next < entries.size() &&
               entries[next].timeMs <= uint32_t(game->session()->match()->gameTimeMs()))
            want = entries[next++].input;
        for (int bit = 0; bit < 7; ++bit) {
            if ((held & ~want & (1 << bit)) != 0)
                app.keyUp(keyOf[bit]);
            if ((want & ~held & (1 << bit)) != 0)
                app.keyDown(keyOf[bit]);
        }
        held = want;
        os.playedSounds.clear();
        const int32_t linesBefore = game->session()->stats().lines;
        frames(1);
        const int32_t cleared = game->session()->stats().lines - linesBefore;
        if (cleared > 0) {
            clearFrame               = frame;
            const int32_t clearSound = ZorIZGameSession::kSoundSingle + cleared - 1;
            EXPECT_EQ(std::count(os.playedSounds.begin(), os.playedSounds.end(), clearSound), 1)
                << cleared << " lines in frame " << frame;
        } else {
            for (int32_t id = ZorIZGameSession::kSoundSingle; id <= ZorIZGameSession::kSoundSingle + 3; ++id)
                EXPECT_EQ(std::count(os.playedSounds.begin(), os.playedSounds.end(), id), 0) << frame;
        }
    }
    EXPECT_GE(clearFrame, 0) << "the bot's keys clear lines in the game screen too";
}

// The key table: the profile's keys first, then the fixed ones; a key bound to an action that
// waits for the count-down goes on to the later tests.
TEST_F(ZorIZHandlerGameTest, KeysToInputBits)
{
    struct Case {
        int32_t mode;
        bool    ready;
        int32_t key;
        uint8_t bits;
    };
    const Case cases[] = {
        {0, false, kIxoKeyLeft, Input::kMoveLeft},
        {0, false, kIxoKeyDown, Input::kSoftDrop},
        {0, false, kIxoKeyUp, 0},
        {0, false, kIxoKeySpace, 0},
        {0, false, kIxoKeyShift, 0},
        {0, false, 50, 0},
        {0, true, kIxoKeyUp, Input::kRotateRight},
        {0, true, kIxoKeyCtrl, Input::kRotateLeft},
        {0, true, kIxoKeySpace, Input::kHardDrop},
        {0, true, kIxoKeyShift, Input::kHold},
        {0, true, 3, Input::kHold},
        {0, true, 29, Input::kHold},
        {0, true, 24, Input::kRotateRight},
        {0, true, 52, Input::kRotateLeft},
        {0, true, kIxoKeyPad0 + 5, Input::kRotateRight},
        {0, true, kIxoKeyPad0 + 8, Input::kHardDrop},
        {0, true, kIxoKeyPad0 + 2, Input::kSoftDrop},
        {0, true, kIxoKeyPad0 + 4, Input::kMoveLeft},
        {0, true, kIxoKeyPad0 + 6, Input::kMoveRight},
        {0, true, 40, 0},
        {3, true, kIxoKeyDown, 0},
        {3, true, kIxoKeyPad0 + 2, 0},
        {3, true, kIxoKeySpace, Input::kHardDrop},
        {3, true, kIxoKeyPad0 + 8, 0},
        {3, false, kIxoKeyLeft, Input::kMoveLeft},
    };
    for (int32_t mode : {0, 3}) {
        startIn(mode);
        for (bool ready : {false, true}) {
            if (ready)
                frames(200);
            ASSERT_EQ(game->countdown() <= 0.0f, ready)
                << "mode " << mode << " on top " << (app.currentHandler() == game);
            for (const Case& c : cases) {
                if (c.mode == mode && c.ready == ready) {
                    EXPECT_EQ(game->keyToInput(c.key), c.bits)
                        << "mode " << mode << " ready " << ready << " key " << c.key;
                }
            }
        }
        backToMenu();
    }
    // Master without the profile's Hard key on SPACE: SPACE drops nothing.
    app.ownProfile()->block().keys[kZorIZKeyHardDrop] = kIxoKeyPad0 + 8;
    startIn(3);
    frames(200);
    EXPECT_EQ(game->keyToInput(kIxoKeySpace), 0);
    EXPECT_EQ(game->keyToInput(kIxoKeyPad0 + 8), Input::kHardDrop);
    backToMenu();
    // Rotate left bound to the left arrow waits for the count-down; the fixed arrow moves at once.
    app.ownProfile()->defaultKeys();
    app.ownProfile()->block().keys[kZorIZKeyRotateLeft] = kIxoKeyLeft;
    app.ownProfile()->block().keys[kZorIZKeyMoveLeft]   = 40;
    startIn(0);
    EXPECT_EQ(game->keyToInput(kIxoKeyLeft), Input::kMoveLeft);
    frames(200);
    EXPECT_EQ(game->keyToInput(kIxoKeyLeft), Input::kRotateLeft);
}

// A paused challenge keeps its clock, both timer labels and the level bar under the veil.
TEST_F(ZorIZHandlerGameTest, ThePausedChallengeKeepsItsTimersUnderTheVeil)
{
    startIn(1);
    frames(200);
    app.keyDown(app.ownProfile()->block().keys[kZorIZKeyPause]);
    frames(1);
    ASSERT_EQ(app.currentHandler(), app.findHandler("ZorIZHandlerPaused"));
    const ZorIZGameHud* hud = game->hud();
    EXPECT_FALSE(hud->parts().infoPanel->mVisible);
    for (const IxoEntity* stays : {static_cast<const IxoEntity*>(hud->parts().clock),
                                   static_cast<const IxoEntity*>(hud->parts().gameTimerLabel),
                                   static_cast<const IxoEntity*>(hud->parts().levelTimerLabel),
                                   static_cast<const IxoEntity*>(hud->parts().levelBar)})
        EXPECT_TRUE(stays->mVisible);
}

// The pause key pauses and pushes the pause screen, any key there resumes; focus lost pushes it
// once; revealing resumes the music, or starts another track when the player chose one; restart
// and end game follow their message sequences frame by frame.
TEST_F(ZorIZHandlerGameTest, PausesWhenCoveredAndResumesWhenRevealed)
{
    IxoHandler* pauseScreen = app.findHandler("ZorIZHandlerPaused");
    ASSERT_NE(pauseScreen, nullptr);
    startIn(0);
    frames(200);
    const int32_t pauseKey = app.ownProfile()->block().keys[kZorIZKeyPause];
    app.keyDown(pauseKey);
    EXPECT_TRUE(game->paused());
    EXPECT_TRUE(game->session()->paused());
    frames(1);
    EXPECT_EQ(app.currentHandler(), pauseScreen);
    EXPECT_EQ(count("IxoOSApp_audioPauseMusic"), 1);
    // Under the panel's veil the pieces, the banners and the name hide; the mark, the labels,
    // numbers and the next preview stay.
    const ZorIZGameHud* hud = game->hud();
    EXPECT_FALSE(hud->parts().infoPanel->mVisible);
    for (const IxoEntity* stays :
         {static_cast<IxoEntity*>(game->findEntity("logo")), hud->parts().nextPreview,
          static_cast<IxoEntity*>(hud->parts().modeTitle), static_cast<IxoEntity*>(hud->parts().score),
          static_cast<IxoEntity*>(hud->parts().level), static_cast<IxoEntity*>(hud->parts().goal),
          static_cast<IxoEntity*>(hud->parts().stats[4])})
        EXPECT_TRUE(stays->mVisible);
    const int time = game->session()->match()->gameTimeMs();
    frames(20);
    EXPECT_EQ(game->session()->match()->gameTimeMs(), time) << "the clock stops while covered";

    os.clearCalls();
    app.keyDown(pauseKey); // any key resumes, the pause key too
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    EXPECT_FALSE(game->paused());
    EXPECT_EQ(count("IxoOSApp_audioResumeMusic"), 1);
    EXPECT_EQ(count("IxoOSApp_audioPlayMusic"), 0);
    EXPECT_TRUE(hud->parts().infoPanel->mVisible);
    EXPECT_FALSE(hud->parts().gameTimerLabel->mVisible) << "a marathon shows no game timer";
    frames(5);
    EXPECT_GT(game->session()->match()->gameTimeMs(), time);

    // Focus lost twice: one pause screen. Another track chosen meanwhile starts on the reveal.
    game->onFocusLost();
    game->onFocusLost();
    frames(3);
    EXPECT_EQ(app.stack().count(), 3);
    app.ownProfile()->block().track = (app.ownProfile()->block().track + 1) % 3;
    os.clearCalls();
    app.keyDown(30);
    frames(1);
    EXPECT_EQ(count("IxoOSApp_audioPlayMusic " + std::to_string(app.ownProfile()->block().track)), 1);
    EXPECT_EQ(count("IxoOSApp_audioResumeMusic"), 0);

    // Restart: a new game with its count-down, then the pause screen pops.
    app.keyDown(pauseKey);
    frames(1);
    pauseScreen->command(8000);
    EXPECT_FLOAT_EQ(game->countdown(), 3.0f);
    EXPECT_EQ(game->session()->match()->gameTimeMs(), 0);
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    frames(200);

    // End game: drawing off, pop, swap to the menu, drawing on, one per frame. The game screen
    // revealed on the way stays paused and silent, and its game does not go on.
    app.keyDown(pauseKey);
    frames(1);
    os.clearCalls();
    const int before = game->session()->match()->gameTimeMs();
    pauseScreen->command(8001);
    frames(1);
    EXPECT_FALSE(app.mDrawingOn);
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    EXPECT_TRUE(game->paused());
    EXPECT_EQ(count("IxoOSApp_audioResumeMusic") + count("IxoOSApp_audioPlayMusic"), 0);
    frames(1);
    EXPECT_EQ(app.currentHandler(), app.menu);
    EXPECT_FALSE(app.mDrawingOn);
    frames(1);
    EXPECT_TRUE(app.mDrawingOn);
    EXPECT_EQ(game->session()->match()->gameTimeMs(), before);
    EXPECT_EQ(count("IxoOSApp_audioStopMusic"), 1) << "leaving stops the music";
}

// Hard drops from the keyboard through the profile's keys fill the field: the game ends and the
// game-over screen is pushed once.
TEST_F(ZorIZHandlerGameTest, PlaysFromTheKeysToGameOver)
{
    startIn(0);
    frames(200);
    ASSERT_TRUE(dropToTheEnd());
    frames(2);
    EXPECT_EQ(app.currentHandler(), app.findHandler("ZorIZHandlerGameOver"));
    EXPECT_EQ(app.stack().count(), 3) << "one game-over screen";
    EXPECT_GT(game->session()->match()->gameTimeMs(), 0);
}

// Watching: the holder's record plays, game keys change nothing; a record of no known mode
// returns to the menu.
TEST_F(ZorIZHandlerGameTest, WatchesARecordAndRefusesOneOfNoKnownMode)
{
    startIn(0);
    frames(200);
    for (int n = 0; n < 3000 && !game->session()->over(); ++n) {
        app.keyDown(kIxoKeySpace);
        frames(3);
        app.keyUp(kIxoKeySpace);
        frames(3);
    }
    ASSERT_TRUE(game->session()->over());
    std::vector<uint8_t> record(game->session()->replayData(),
                                game->session()->replayData() + KorPloReplay::kDataBytes);
    const int32_t        score    = game->session()->stats().score;
    const int            playedMs = game->session()->match()->gameTimeMs();
    ASSERT_GT(score, 0);
    frames(1);
    ASSERT_EQ(app.currentHandler(), app.findHandler("ZorIZHandlerGameOver"));
    app.postScreenMessage(kIxoMsgPopHandler);
    frames(1);
    backToMenu();

    // The watcher's own drops are not taken: the record plays to its own end.
    ZorIZProfile* holder = app.replayHolder();
    holder->setWatchedRecord(record.data());
    startIn(0, holder);
    ASSERT_NE(game->session(), nullptr);
    EXPECT_TRUE(game->replaying());
    frames(200);
    for (int n = 0; n < 5000 && !game->session()->over(); ++n) {
        app.keyDown(kIxoKeySpace);
        frames(1);
        app.keyUp(kIxoKeySpace);
        frames(1);
    }
    EXPECT_TRUE(game->session()->over());
    EXPECT_EQ(game->session()->match()->gameTimeMs(), playedMs);
    EXPECT_EQ(game->session()->stats().score, score);
    frames(1);
    app.postScreenMessage(kIxoMsgPopHandler);
    frames(1);
    backToMenu();

    // A record whose mode is not one of the four goes back to the menu at once.
    KorPloReplay::setWord(record.data(), KorPloReplay::kWordMode, 7);
    startIn(0, holder);
    frames(1);
    EXPECT_EQ(app.currentHandler(), app.menu);
    EXPECT_EQ(app.stack().count(), 2);
}

// Title and voice by mode, result and the whole seconds of the time value.
TEST(ZorIZHandlerGameOverVerdict, ByModeResultAndTime)
{
    struct Case {
        int32_t     mode;
        bool        won;
        int32_t     seconds;
        const char* title;
        int32_t     voice;
    };
    const Case cases[] = {
        {0, true, 500, "GREAT JOB", 40},    {0, false, 500, "GAME OVER", -1},
        {3, true, 10, "GREAT JOB", 40},     {3, false, 10, "GAME OVER", -1},
        {1, true, 0, "TIME UP", 49},        {1, false, -3, "TIME UP", 49},
        {1, true, 12, "GREAT JOB", 40},     {1, false, 12, "GAME OVER", -1},
        {2, false, 30, "GAME OVER", -1},    {2, true, 0, "RECORD TIME", 41},
        {2, true, 59, "RECORD TIME", 41},   {2, true, 60, "WOW", 46},
        {2, true, 119, "WOW", 46},          {2, true, 120, "AMAZING", 42},
        {2, true, 149, "AMAZING", 42},      {2, true, 150, "BRILLIANT", 43},
        {2, true, 180, "FANTASTIC", 44},    {2, true, 210, "WONDERFUL", 47},
        {2, true, 240, "EXCELLENT", 40},    {2, true, 270, "THAT'S GREAT", 48},
        {2, true, 299, "THAT'S GREAT", 48}, {2, true, 300, "VERY GOOD", 45},
        {2, true, 5000, "VERY GOOD", 45},
    };
    for (const Case& c : cases) {
        const ZorIZHandlerGameOver::Verdict v = ZorIZHandlerGameOver::verdict(c.mode, c.won, c.seconds);
        EXPECT_STREQ(v.title, c.title) << c.mode << " " << c.won << " " << c.seconds;
        EXPECT_EQ(v.voice, c.voice) << c.mode << " " << c.won << " " << c.seconds;
    }
}

// The game-over screen of a marathon lost: its rows and title, no voice; watch plays the game
// again from its recording; the menu command posts its four messages, one per frame.
TEST_F(ZorIZHandlerGameTest, GameOverShowsTheGameAndLeadsToTheMenuOrWatching)
{
    startIn(0);
    frames(200);
    for (int n = 0; n < 3000 && !game->session()->over(); ++n) {
        app.keyDown(kIxoKeySpace);
        frames(2);
        app.keyUp(kIxoKeySpace);
        frames(2);
    }
    frames(1);
    auto* over = static_cast<ZorIZHandlerGameOver*>(app.findHandler("ZorIZHandlerGameOver"));
    ASSERT_EQ(app.currentHandler(), over);
    EXPECT_STREQ(over->title()->text()->getText(), "GAME OVER");
    EXPECT_EQ(over->voice(), ZorIZHandlerGameOver::kNoVoice);
    EXPECT_FALSE(over->label(ZorIZHandlerGameOver::kTime)->mVisible);
    EXPECT_FLOAT_EQ(over->value(ZorIZHandlerGameOver::kScore)->mTransform.mTranslation[1], 170.0f);
    EXPECT_FLOAT_EQ(over->value(ZorIZHandlerGameOver::kLevel)->mTransform.mTranslation[1], 152.0f);
    EXPECT_FLOAT_EQ(over->value(ZorIZHandlerGameOver::kQpm)->mTransform.mTranslation[1], 44.0f);
    frames(1);
    EXPECT_EQ(std::string(over->value(ZorIZHandlerGameOver::kScore)->text()->getText()),
              std::to_string(game->session()->stats().score));

    // Watch: the same game from its recording, under the count-down.
    const int32_t score = game->session()->stats().score;
    over->command(ZorIZHandlerGameOver::kWatch);
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    EXPECT_TRUE(game->replaying());
    for (int n = 0; n < 20000 && !game->session()->over(); ++n)
        frames(1);
    EXPECT_EQ(game->session()->stats().score, score);
    frames(1);
    ASSERT_EQ(app.currentHandler(), over);

    app.keyDown(kIxoKeyEnter);
    frames(1);
    EXPECT_FALSE(app.mDrawingOn);
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    frames(1);
    EXPECT_EQ(app.currentHandler(), app.menu);
    frames(1);
    EXPECT_TRUE(app.mDrawingOn);
    EXPECT_EQ(app.stack().count(), 2);
}

} // namespace
