// The end of a game through the whole application on the fake platform: what is stored and when,
// the delayed voice, and a game ended from the pause screen.
#include "game/screens/ZorIZHandlerGameOver.h"
#include "engine/core/IxoKeys.h"
#include "engine/scene/IxoNumberEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/profile/ZorIZProfileBlock.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZGameHud.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/game/ZorIZScreenFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

class ZorIZHandlerGameOverTest : public ::testing::Test, public ScreensRig {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadToMenu());
        over   = static_cast<ZorIZHandlerGameOver*>(app.findHandler("ZorIZHandlerGameOver"));
        paused = app.findHandler("ZorIZHandlerPaused");
        ASSERT_NE(over, nullptr);
        ASSERT_NE(paused, nullptr);
    }
    void TearDown() override { app.shutdown(); }

    bool onStack(IxoHandler* handler) const
    {
        for (int32_t k = 0; k < app.stack().count(); ++k)
            if (app.stack().at(k) == handler)
                return true;
        return false;
    }
    int32_t voicesPlayed(int32_t voice) const
    {
        return int32_t(std::count(os.playedSounds.begin(), os.playedSounds.end(), voice));
    }
    // Watch on the game-over screen: the game plays again from its recording, and the game-over
    // screen comes again at its end.
    bool watchToTheEnd()
    {
        over->command(ZorIZHandlerGameOver::kWatch);
        frames(1);
        if (app.currentHandler() != game)
            return false;
        for (int n = 0; n < 20000 && app.currentHandler() != over; ++n)
            frames(1);
        return app.currentHandler() == over;
    }
    // A marathon of a fixed seed, driven one frame at a time from the end of its count-down: a
    // hard drop every fourth frame. Answers the frames run; stops before frame `stopBefore`.
    int playScripted(int stopBefore)
    {
        startIn(0);
        game->session()->startGame(0x2468, 0x2468, 0, false);
        frames(200);
        const int32_t hard = app.ownProfile()->block().keys[kZorIZKeyHardDrop];
        int           n    = 0;
        for (; n < stopBefore && n < 20000 && !game->session()->over(); ++n) {
            if (n % 4 == 0)
                app.keyDown(hard);
            if (n % 4 == 1)
                app.keyUp(hard);
            frames(1);
        }
        return n;
    }

    ZorIZHandlerGameOver* over   = nullptr;
    IxoHandler*           paused = nullptr;
};

// A game played to its end is stored once, at the push of the game-over screen: not again while
// the screen stays, nor when its recording is watched to the end, nor on the way to the menu.
TEST_F(ZorIZHandlerGameOverTest, StoresAPlayedGameOnce)
{
    logIn();
    ASSERT_TRUE(app.ownProfile()->isLoggedIn());
    ZorIZProfileBlock& block = app.ownProfile()->block();
    ASSERT_EQ(block.best[0], -1) << "no best yet";
    startIn(0);
    frames(200);
    ASSERT_TRUE(dropToTheEnd());
    frames(1);
    ASSERT_EQ(app.currentHandler(), over);
    const int32_t score = game->session()->stats().score;
    ASSERT_GT(score, 0);
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(block.best[0], score);
    EXPECT_EQ(block.uploadFlags[0], 1);
    frames(300);
    EXPECT_EQ(uploads(), 1);

    ASSERT_TRUE(watchToTheEnd());
    EXPECT_TRUE(game->replaying());
    EXPECT_EQ(uploads(), 1) << "a watched game is not stored";

    app.keyDown(kIxoKeyEsc);
    frames(4);
    EXPECT_EQ(app.currentHandler(), app.menu);
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(block.best[0], score);
}

// Ending a game from the pause screen stores nothing: in the middle of a game, and when the game
// would end in the very frame in which the pause screen's pop shows the game screen again. There
// the game screen stays paused, so no game-over screen lands over the menu.
TEST_F(ZorIZHandlerGameOverTest, AGameEndedFromThePauseScreenIsNotStored)
{
    // The scripted game's last frame, played once without a login so nothing of it is stored.
    const int last = playScripted(1 << 30);
    ASSERT_TRUE(game->session()->over());
    frames(1);
    ASSERT_EQ(app.currentHandler(), over);
    app.keyDown(kIxoKeyEnter);
    frames(4);
    ASSERT_EQ(app.currentHandler(), app.menu);
    logIn();
    ASSERT_TRUE(app.ownProfile()->isLoggedIn());
    const ZorIZProfileBlock& block = app.ownProfile()->block();

    const int32_t pauseKey = app.ownProfile()->block().keys[kZorIZKeyPause];
    for (const int stopBefore : {last / 2, last - 1}) {
        SCOPED_TRACE(stopBefore);
        ASSERT_EQ(playScripted(stopBefore), stopBefore);
        ASSERT_FALSE(game->session()->over());
        app.keyDown(pauseKey);
        frames(1);
        ASSERT_EQ(app.currentHandler(), paused);
        paused->command(ZorIZHandlerPaused::kEndGame);
        frames(10);
        EXPECT_EQ(app.currentHandler(), app.menu);
        EXPECT_FALSE(onStack(over)) << "no game-over screen over the menu";
        EXPECT_EQ(app.stack().count(), 2);
        EXPECT_FALSE(game->session()->over());
        EXPECT_EQ(uploads(), 0);
        EXPECT_EQ(block.uploadFlags[0], 0);
        EXPECT_EQ(block.best[0], -1);
    }
    // The game left at the last was indeed one step from its end.
    game->session()->setPaused(false);
    game->session()->step(kDt);
    EXPECT_TRUE(game->session()->over());
}

// The voice of a won sprint (watched from the built-in record) comes in the frame in which 2.0 s
// have passed since the game-over screen came, once; a screen left sooner says nothing, and the
// next game-over screen chooses and waits again.
TEST_F(ZorIZHandlerGameOverTest, SpeaksTwoSecondsAfterItComesOrNotAtAll)
{
    ZorIZProfile* holder = app.replayHolder();
    holder->downloadBest(2, 3, nullptr);
    ASSERT_FALSE(os.serviceCalls().empty());
    os.serviceCalls().back().game->status = kIxoOSAnswerFailure;
    frames(1);
    ASSERT_NE(holder->watchedRecord(), nullptr) << "the built-in sprint";
    startIn(2, holder);
    ASSERT_TRUE(game->replaying());
    for (int n = 0; n < 20000 && !game->session()->over(); ++n)
        frames(1);
    ASSERT_TRUE(game->session()->over());
    ASSERT_TRUE(game->session()->won());
    EXPECT_EQ(uploads(), 0) << "a watched game is not stored";

    // Frame lengths that add up exactly: the push frame already counts.
    const int32_t voice =
        ZorIZHandlerGameOver::verdict(2, true, int32_t(*game->session()->timeValue())).voice;
    ASSERT_NE(voice, ZorIZHandlerGameOver::kNoVoice);
    const std::function<void(std::initializer_list<float>)> run = [&](std::initializer_list<float> dts) {
        for (float dt : dts)
            app.update(dt);
    };
    run({0.25f});
    ASSERT_EQ(app.currentHandler(), over);
    EXPECT_EQ(over->voice(), voice);
    run({1.0f, 0.5f});
    EXPECT_EQ(voicesPlayed(voice), 0);
    run({0.25f});
    EXPECT_EQ(voicesPlayed(voice), 1) << "at 2.0 s";
    run({0.25f, 1.0f, 2.0f, 4.0f});
    EXPECT_EQ(voicesPlayed(voice), 1) << "once";

    // Watched again and left before its time: no voice, then or later.
    ASSERT_TRUE(watchToTheEnd());
    EXPECT_FLOAT_EQ(over->voiceDelay(), ZorIZHandlerGameOver::kVoiceDelay - kDt) << "chosen again";
    run({1.0f});
    app.keyDown(kIxoKeyEsc);
    run({0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 2.0f});
    EXPECT_EQ(app.currentHandler(), app.menu);
    EXPECT_EQ(voicesPlayed(voice), 1);
}

} // namespace

// Sprint's built-in game watched to its end. The game-over screen shows the lines per minute of
// the finished game. The display's number prints its value as each frame begins, before that
// frame's steps, and a covered game screen stops its frames: it keeps the figure of the frame
// before the last, taken before the game's last clear.
TEST_F(ZorIZHandlerGameOverTest, EachScreenShowsTheLinesPerMinuteItReads)
{
    std::vector<uint8_t> file = runFolderBytes("pv32.qvr");
    ASSERT_EQ(file.size(), size_t(ZorIZProfile::kBuiltInRecordBytes));
    ZorIZProfile::scramble(file.data() + 1, int32_t(sizeof(GameRecord)));
    const auto*   replay = file.data() + 1 + offsetof(GameRecord, replay);
    ZorIZProfile* holder = app.replayHolder();
    holder->setWatchedRecord(replay);
    startIn(2, holder);
    ASSERT_TRUE(game->replaying());
    const ZorIZGameSession* session   = game->session();
    int32_t                 lastShown = -1; // the figure as the last frame of the game began
    for (int n = 0; n < 20000 && !session->over(); ++n) {
        lastShown = session->stats().linesPerMinute;
        frames(1);
    }
    ASSERT_TRUE(session->over());
    frames(2);
    ASSERT_EQ(app.currentHandler(), over);
    const int32_t final = int32_t(float(session->stats().rateLines) / (session->stats().timeSeconds / 60.0f));
    EXPECT_EQ(session->stats().linesPerMinute, final);
    auto* shownOver = static_cast<IxoNumberEntity*>(over->findEntity("lpm"));
    ASSERT_NE(shownOver, nullptr);
    EXPECT_EQ(std::string(shownOver->text()->getText()), std::to_string(final));
    EXPECT_EQ(std::string(game->hud()->parts().stats[4]->text()->getText()), std::to_string(lastShown));
    EXPECT_LE(lastShown, final) << "the last clear comes after the display printed its figure";
}
