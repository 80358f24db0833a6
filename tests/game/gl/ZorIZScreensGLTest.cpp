// The game's screens on real OpenGL, from the run folder's art: the game screen in play and the
// pause and game-over screens over it, and the online screens over the menu, as the application
// draws its stack.
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoRandom.h"
#include "engine/render/IxoGLScreen.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoAdditiveLayers.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoSoftFrame.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZGameArea.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerMenu.h"
#include "game/session/KorPloPieceColour.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZWaveEntity.h"
#include "tests/game/ZorIZScreenFixtures.h"
#include "tests/support/PloPNGWriter.h"
#include "tests/support/gl/PloGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

class ZorIZScreensGLTest : public PloGLTest, public ScreensRig {
protected:
    ZorIZScreensGLTest() : PloGLTest(kZorIZAreaWidth, kZorIZAreaHeight) {}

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
    // The bursts draw from the application's generator, and the game's seed comes from the clocks:
    // both are fixed here so the pictures repeat.
    ixoSrand(1);
    startIn(0);
    game->session()->startGame(0x1234, 0x1234, 0, false);
    // Near the end of the count-down's second second: "2", nearly faded in, every figure 0.
    frames(120);
    draw();
    expectPicture("countdown");
    frames(80);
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

    ixoSrand(1);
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

// The background and its three waves summed in one pass give the pixels of the four passes, in
// every level's colour and as the waves scroll: at most 1 in 255 in a channel, on few pixels
// (on Mesa 22.3's llvmpipe not one differs).
TEST_F(ZorIZScreensGLTest, TheMenuDrawnInOnePassOverTheBackgroundMatchesItLayerByLayer)
{
    ixoInstallGLScreenClear();
    ASSERT_TRUE(loadToMenu());
    ZorIZHandlerBG*    bg     = app.backgroundScreen();
    IxoAdditiveLayers* layers = bg->layers();
    ASSERT_NE(layers, nullptr);
    const int64_t before    = layers->drawsMerged();
    long          differing = 0, worst = 0;
    for (int32_t level = 0; level < 16; ++level) {
        const KorPloColour colour = getPieceColour(level);
        bg->setBackgroundColour(colour.r, colour.g, colour.b);
        frames(7 + level * 5); // the waves move on between the pictures
        // Every fourth picture as a context with two texture units draws it: two passes of two.
        IxoAdditiveLayers::setUnitLimit(level % 4 == 3 ? 2 : IxoAdditiveLayers::kMaxLayers);
        IxoAdditiveLayers::setEnabled(false);
        draw();
        const std::vector<unsigned char> passes = mGL.readFrame();
        IxoAdditiveLayers::setEnabled(true);
        draw();
        const std::vector<unsigned char> merged = mGL.readFrame();
        ASSERT_EQ(passes.size(), merged.size());
        long here = 0;
        for (size_t i = 0; i < passes.size(); ++i) {
            const long d = std::abs(long(passes[i]) - long(merged[i]));
            worst        = std::max(worst, d);
            here += d != 0 ? 1 : 0;
        }
        differing += here;
        EXPECT_LE(worst, 1) << "level " << level;
    }
    IxoAdditiveLayers::setUnitLimit(IxoAdditiveLayers::kMaxLayers);
    EXPECT_EQ(layers->drawsMerged(), before + 16);
    // Rounding differs only where a product lands on a half.
    EXPECT_LT(differing, 16L * kZorIZAreaWidth * kZorIZAreaHeight / 100) << differing;
    std::printf("one pass against four: %ld channels differ, by at most %ld\n", differing, worst);

    // A wave moved off the image's rectangle, or something else under the image, and the layers
    // draw one by one again.
    bg->wave()->mTransform.mTranslation[0] = 1.0f;
    draw();
    bg->wave()->mTransform.mTranslation[0] = 0.0f;
    bg->background()->addChild(std::make_unique<IxoEntity>());
    draw();
    EXPECT_EQ(layers->drawsMerged(), before + 16);
}

// On a software renderer the processor assembles the frame: the background and its waves summed,
// the screens over them kept as an image while they stay the same, the rest drawn as before.
// Each frame, drawn that way and drawn by the old passes, layer by layer, through OpenGL alone:
// the scrolling menu, a tab changed (the kept image no longer fits), the game in play and paused.
TEST_F(ZorIZScreensGLTest, TheFrameTheProcessorAssemblesMatchesTheOldPasses)
{
    ixoInstallGLScreenClear();
    IxoSoftFrame::install();
    struct Uninstall {
        ~Uninstall() { IxoSoftFrame::uninstall(); }
    } uninstall;
    if (!IxoSoftFrame::active())
        GTEST_SKIP() << "the renderer is not a software one";
    long differing = 0, worst = 0, frameCount = 0;
    auto compare = [&](const char* what) {
        IxoSoftFrame::setEnabled(false);
        IxoAdditiveLayers::setEnabled(false);
        draw();
        const std::vector<unsigned char> passes = mGL.readFrame();
        IxoSoftFrame::setEnabled(true);
        IxoAdditiveLayers::setEnabled(true);
        draw();
        const std::vector<unsigned char> assembled = mGL.readFrame();
        ASSERT_EQ(passes.size(), assembled.size());
        long here = 0, most = 0;
        for (size_t i = 0; i < passes.size(); ++i) {
            if (i % 4 == 3)
                continue; // the window keeps no alpha
            const long d = std::abs(long(passes[i]) - long(assembled[i]));
            most         = std::max(most, d);
            here += d != 0 ? 1 : 0;
        }
        EXPECT_LE(most, 1) << what << ": " << here << " channels differ";
        if (most > 1) {
            mGL.writePNG(std::string("gl-frames/assembled-") + what + ".png");
            std::vector<unsigned char> rgb, diff;
            for (int row = kZorIZAreaHeight - 1; row >= 0; --row)
                for (int x = 0; x < kZorIZAreaWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t i = (size_t(row) * kZorIZAreaWidth + size_t(x)) * 4 + size_t(c);
                        rgb.push_back(passes[i]);
                        diff.push_back(passes[i] != assembled[i] ? 255 : 0);
                    }
            ploWritePNG(std::string("gl-frames/passes-") + what + ".png", kZorIZAreaWidth, kZorIZAreaHeight,
                        rgb);
            ploWritePNG(std::string("gl-frames/difference-") + what + ".png", kZorIZAreaWidth,
                        kZorIZAreaHeight, diff);
        }
        differing += here;
        worst = std::max(worst, most);
        ++frameCount;
    };
    // The splash screen while it loads, with no waves under it yet: the frame image starts as the
    // clear.
    ASSERT_TRUE(loadToMenu([&](int n) {
        if (n % 12 == 0)
            compare("splash");
    }));
    // The same screens for a few frames while the waves scroll: from the third on the kept image
    // stands for them.
    const int64_t skippedBefore = IxoSoftFrame::skippedDraws();
    int32_t       longest       = 0;
    for (int n = 0; n < 6; ++n) {
        frames(11);
        compare("menu");
        longest = std::max(longest, IxoSoftFrame::cachedPrefix());
    }
    EXPECT_GT(longest, 50);
    EXPECT_GT(IxoSoftFrame::skippedDraws(), skippedBefore);
    // Another tab in the frame that would lay the kept image: the skipped draws are drawn after all.
    const int64_t missesBefore = IxoSoftFrame::cacheMisses();
    app.postScreenMessage(kIxoMsgSwapHandler, "ZorIZHandlerMenuMusic");
    frames(1);
    compare("menu-tab");
    EXPECT_GT(IxoSoftFrame::cacheMisses(), missesBefore);
    for (int n = 0; n < 4; ++n) {
        frames(5);
        compare("menu-music");
    }
    // A game in play: the falling piece changes every frame, the frame around it stays.
    ixoSrand(1);
    startIn(0);
    game->session()->startGame(0x1234, 0x1234, 0, false);
    frames(200);
    for (int n = 0; n < 8; ++n) {
        frames(7);
        compare("game");
    }
    // The same frame again and again is kept once, not made anew each frame.
    const int64_t madeBefore = IxoSoftFrame::cachesMade();
    for (int n = 0; n < 20; ++n)
        draw();
    EXPECT_LE(IxoSoftFrame::cachesMade() - madeBefore, 2);
    app.keyDown(app.ownProfile()->block().keys[kZorIZKeyPause]);
    for (int n = 0; n < 5; ++n) {
        frames(9);
        compare("paused");
    }
    std::printf("assembled against the old passes: %ld frames, %ld channels differ, by at most %ld\n",
                frameCount, differing, worst);
}

// The textures held at their pictures' sizes, against every texture held at its padded sides:
// the splash screen, the scrolling menu, another tab, a game in play and paused come out the
// same to the bit, drawn as the program draws them (assembled by the processor where it can).
class ZorIZTextureHoldingGLTest : public PloGLTest {
protected:
    ZorIZTextureHoldingGLTest() : PloGLTest(kZorIZAreaWidth, kZorIZAreaHeight) {}
};

TEST_F(ZorIZTextureHoldingGLTest, TheScreensDrawTheSamePixelsWhicheverWayTheTexturesAreHeld)
{
    ixoInstallGLScreenClear();
    IxoSoftFrame::install();
    struct Restore {
        ~Restore()
        {
            IxoSoftFrame::uninstall();
            IxoTexture::setCompactHolding(true);
        }
    } restore;
    auto run = [&](bool compact) {
        IxoTexture::setCompactHolding(compact);
        std::vector<std::vector<unsigned char>> shots;
        ScreensRig                              rig;
        auto                                    shoot = [&] {
            mGL.beginPixelFrame(0.0f, 0.0f, 0.0f);
            rig.app.draw();
            shots.push_back(mGL.readFrame());
        };
        EXPECT_TRUE(rig.loadToMenu([&](int n) {
            if (n % 12 == 0)
                shoot();
        }));
        for (int n = 0; n < 4; ++n) {
            rig.frames(11);
            shoot();
        }
        rig.app.postScreenMessage(kIxoMsgSwapHandler, "ZorIZHandlerMenuMusic");
        rig.frames(1);
        shoot();
        ixoSrand(1);
        rig.startIn(0);
        rig.game->session()->startGame(0x1234, 0x1234, 0, false);
        rig.frames(200);
        for (int n = 0; n < 4; ++n) {
            rig.frames(7);
            shoot();
        }
        rig.app.keyDown(rig.app.ownProfile()->block().keys[kZorIZKeyPause]);
        rig.frames(9);
        shoot();
        rig.app.shutdown();
        if (!shots.empty() && std::getenv("PLO_GL_DUMP") != nullptr)
            mGL.writePNG(std::string("gl-frames/holding-") + (compact ? "compact" : "padded") + ".png");
        return shots;
    };
    const std::vector<std::vector<unsigned char>> padded  = run(false);
    const std::vector<std::vector<unsigned char>> compact = run(true);
    ASSERT_EQ(padded.size(), compact.size());
    EXPECT_GT(padded.size(), 10u);
    for (size_t k = 0; k < padded.size(); ++k) {
        ASSERT_EQ(padded[k].size(), compact[k].size());
        size_t differing = 0;
        for (size_t i = 0; i < padded[k].size(); ++i)
            if (i % 4 != 3) // the window keeps no alpha
                differing += padded[k][i] != compact[k][i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "picture " << k;
    }
    std::printf("%zu pictures, %s\n", padded.size(),
                IxoSoftFrame::active() ? "assembled" : "drawn by OpenGL");
}

// The login, new-version and watch screens over the menu in each of their states, their answers
// completed by hand.
class ZorIZOnlineScreensGLTest : public ZorIZScreensGLTest {
protected:
    void open(const char* name)
    {
        app.postScreenMessage(kIxoMsgPushHandler, name);
        frames(3);
    }
    void close()
    {
        app.postScreenMessage(kIxoMsgPopHandler);
        frames(1);
    }
    // Ends the last service call with a status; the application hands it over the next frame.
    void answer(int32_t status)
    {
        PloFakeOS::ServiceCall& call = os.serviceCalls().back();
        if (call.auth != nullptr)
            call.auth->status = status;
        if (call.version != nullptr)
            call.version->status = status;
        if (call.game != nullptr)
            call.game->status = status;
        frames(3);
    }
    void typeLogin()
    {
        app.ownProfile()->userName().setText("zorka");
        app.ownProfile()->password().setText("secret");
    }
};

TEST_F(ZorIZOnlineScreensGLTest, LoginNewVersionAndWatch)
{
    ixoInstallGLScreenClear();
    os.file(ZorIZFactory::dataFileName(1009)).bytes.clear();
    ASSERT_TRUE(loadToMenu());
    ZorIZProfile* own = app.ownProfile();
    // The menu's version check, answered with nothing new.
    for (int n = 0; n < 100 && !own->versionCheckStarted(); ++n)
        frames(1);
    ASSERT_TRUE(own->versionCheckStarted());
    answer(kIxoOSAnswerSuccess);

    typeLogin();
    app.currentHandler()->command(ZorIZHandlerMenu::kLogin);
    frames(1);
    draw();
    expectPicture("login-connecting");
    frames(2);
    std::strcpy(os.serviceCalls().back().auth->message, "InvalidCredentials");
    answer(kIxoOSAnswerSuccess);
    draw();
    expectPicture("login-failed");
    close();

    typeLogin();
    app.currentHandler()->command(ZorIZHandlerMenu::kLogin);
    frames(3);
    os.serviceCalls().back().auth->accountId = 4711;
    answer(kIxoOSAnswerSuccess);
    ASSERT_TRUE(own->isLoggedIn());
    draw();
    expectPicture("login-success");
    close();

    // Logged in: the personal best asked for and never played.
    open("ZorIZHandlerMenuViewGames");
    draw();
    expectPicture("watch");
    app.currentHandler()->command(1);
    frames(2);
    draw();
    expectPicture("watch-connecting");
    answer(kIxoOSAnswerFailure);
    draw();
    expectPicture("watch-noplayed");
    close();

    // Not logged in, the personal best grey; the best of all time out of reach, with nothing to
    // fall back on.
    app.currentHandler()->command(ZorIZHandlerMenu::kLogout);
    frames(1);
    app.setSelectedMode(1);
    open("ZorIZHandlerMenuViewGames");
    draw();
    expectPicture("watch-guest");
    app.currentHandler()->command(5);
    frames(2);
    answer(kIxoOSAnswerFailure);
    draw();
    expectPicture("watch-error");
    close();

    own->checkVersion(nullptr);
    std::strcpy(os.serviceCalls().back().version->message, "ForceUpgrade");
    answer(kIxoOSAnswerSuccess);
    open("ZorIZHandlerNewVersion");
    draw();
    expectPicture("update");
    close();
}

} // namespace
