// The game's screens on real OpenGL, from the run folder's art: the game screen in play and the
// pause and game-over screens over it, as the application draws its stack.
#include "engine/core/IxoKeys.h"
#include "engine/render/IxoGLScreen.h"
#include "game/ZorIZGameSession.h"
#include "game/ZorIZProfile.h"
#include "tests/game/ZorIZScreenFixtures.h"
#include "tests/support/gl/PloGLTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ZorIZScreensGLTest : public PloGLTest, public ScreensRig {
protected:
    ZorIZScreensGLTest() : PloGLTest(ZorIZApp::kWidth, ZorIZApp::kHeight) {}

    void TearDown() override
    {
        app.shutdown();
        PloGLTest::TearDown();
    }

    void draw() const
    {
        mGL.beginPixelFrame(0.0f, 0.0f, 0.0f);
        const_cast<AppWithStandIns&>(app).draw();
    }
    // Mesa draws the same scene the same way: only a few pixels may differ.
    void expectPicture(const std::string& name) const
    {
        expectMatchesReference(std::string(PLO_SOURCE_DIR) + "/tests/game/gl/reference/screen-" + name +
                                   ".png",
                               "-" + name, 600);
    }
};

TEST_F(ZorIZScreensGLTest, GameInPlayPausedAndOver)
{
    ixoInstallGLScreenClear();
    ASSERT_TRUE(loadToMenu());
    // The bursts draw from the process-wide generator, and the game's seed comes from the clocks:
    // both are fixed here so the pictures repeat.
    std::srand(1);
    startIn(0);
    game->session()->startGame(0x1234, 0x1234, 0, false);
    frames(200);
    const int32_t hard = app.ownProfile()->block().keys[kZorIZKeyHardDrop];
    const int32_t left = app.ownProfile()->block().keys[kZorIZKeyMoveLeft];
    for (int n = 0; n < 6; ++n) {
        for (int k = 0; k < n % 4; ++k) {
            app.keyDown(left);
            frames(1);
            app.keyUp(left);
            frames(1);
        }
        app.keyDown(hard);
        frames(1);
        app.keyUp(hard);
        frames(30);
    }
    ASSERT_FALSE(game->session()->over());
    draw();
    expectPicture("game");

    app.keyDown(app.ownProfile()->block().keys[kZorIZKeyPause]);
    frames(30);
    draw();
    expectPicture("paused");

    // Resumed, and hard drops to the end: the game-over screen with the game's figures.
    app.keyDown(hard);
    frames(2);
    for (int n = 0; n < 3000 && !game->session()->over(); ++n) {
        app.keyDown(hard);
        frames(1);
        app.keyUp(hard);
        frames(3);
    }
    ASSERT_TRUE(game->session()->over());
    frames(60);
    draw();
    expectPicture("gameover");
}

// The main menu's four tabs, the keys tab waiting for a key after an invalid one, the login area of a player
// who is logged in, and the sound tab as the options of a paused game.
TEST_F(ZorIZScreensGLTest, MenuTabsAndTheOptionsOfAPausedGame)
{
    ixoInstallGLScreenClear();
    ASSERT_TRUE(loadToMenu());
    frames(30);
    draw();
    expectPicture("menu-game");
    const char* const tabs[][2] = {{"music", "ZorIZHandlerMenuMusic"},
                                   {"sound", "ZorIZHandlerMenuSound"},
                                   {"keys", "ZorIZHandlerMenuControls"}};
    for (const auto& tab : tabs) {
        app.postScreenMessage(kIxoMsgSwapHandler, tab[1]);
        frames(30);
        draw();
        expectPicture(std::string("menu-") + tab[0]);
    }
    // Waiting for a key, just after one that cannot be bound.
    app.currentHandler()->command(5100 + kZorIZKeyHold);
    frames(30);
    app.keyDown(0);
    frames(15);
    draw();
    expectPicture("menu-keys-waiting");
    app.keyDown(kIxoKeyTab); // bound to Hold, which ends the wait

    logIn();
    app.postScreenMessage(kIxoMsgSwapHandler, "ZorIZHandlerMenuGame");
    frames(30);
    draw();
    expectPicture("menu-logged-in");

    std::srand(1);
    startIn(2);
    game->session()->startGame(0x1234, 0x1234, 0, false);
    frames(200);
    app.keyDown(app.ownProfile()->block().keys[kZorIZKeyPause]);
    frames(1);
    app.currentHandler()->command(8003);
    frames(30);
    draw();
    expectPicture("options-sound");
}

} // namespace
