// The game's application headless on the fake platform with the run folder's files: its
// screens, the splash screen's loading frame by frame, the profiles and the pending request.
#include "game/app/ZorIZApp.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoTypeId.h"
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerSplash.h"
#include "game/screens/ZorIZScreenNames.h"
#include "game/views/ZorIZWaveEntity.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeOS.h"

#include <gtest/gtest.h>
#include <memory>

#include <functional>
#include <iterator>

namespace {

constexpr float   kDt     = 0.016f;
constexpr int32_t kAnyKey = 30;

// Stands for the main menu: records its builds and activations.
class MenuStandIn : public IxoHandler {
public:
    MenuStandIn() : IxoHandler(false, false, 1) {}
    void onAppEvent(int32_t) override {}
    void update(float) override {}
    void buildScene() override { ++builds; }
    void hook15() override {}
    void onActivate() override { ++activations; }
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
    int  builds      = 0;
    int  activations = 0;
};

// The application's first three screens with the stand-in for the menu, or without any menu.
class AppWithMenu : public ZorIZApp {
public:
    explicit AppWithMenu(bool withMenu = true) : mWithMenu(withMenu) {}
    void registerHandlers() override
    {
        ZorIZScreenContext context = screenContext();
        context.background = registerHandler(std::make_unique<ZorIZHandlerBG>(context), kZorIZScreenNames[0]);
        registerHandler(std::make_unique<ZorIZHandlerSplash>(context), kZorIZScreenNames[1]);
        registerHandler(std::make_unique<ZorIZHandlerGame>(context), kZorIZScreenNames[2]);
        if (mWithMenu)
            menu = registerHandler(std::make_unique<MenuStandIn>(), ZorIZHandlerSplash::kMenuScreen);
    }
    MenuStandIn* menu = nullptr;

private:
    bool mWithMenu;
};

// The fake platform with every file of the run folder the factory reads.
class ZorIZAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZorIZHandlerSplash::resetTimers();
        for (const std::string& name : factoryFileNames())
            os.addFile(name, runFolderBytes(name.c_str()));
    }

    // Frames until the condition holds (checked before each); the number run, or -1 past the limit.
    static int framesUntil(IxoApp& app, const std::function<bool()>& done, int limit = 2000)
    {
        for (int n = 0; n < limit; ++n) {
            if (done())
                return n;
            app.update(kDt);
        }
        return -1;
    }

    static ZorIZHandlerSplash* splash(IxoApp& app)
    {
        return static_cast<ZorIZHandlerSplash*>(app.findHandler("ZorIZHandlerSplash"));
    }

    PloFakeOS os;
};

TEST_F(ZorIZAppTest, StartsOnTheBackgroundWithTheSplashAboveAndTheBackgroundHidden)
{
    ZorIZApp app;
    EXPECT_EQ(IxoApp::cInstance, &app);
    app.startInitialize();
    ASSERT_NE(ZorIZFactory::cInstance, nullptr);
    EXPECT_TRUE(app.factoryExists());
    EXPECT_EQ(app.gameFactory(), ZorIZFactory::cInstance);
    ASSERT_GE(framesUntil(app, [&] { return app.stack().count() == 2; }), 0);
    EXPECT_EQ(app.currentHandler(), app.findHandler("ZorIZHandlerSplash"));
    // Registered under their names.
    EXPECT_STREQ(kZorIZScreenNames[0], "ZorIZHandlerBG");
    EXPECT_STREQ(kZorIZScreenNames[11], "ZorIZHandlerMenuViewGames");
    for (const char* name : {"ZorIZHandlerBG", "ZorIZHandlerSplash", "ZorIZHandlerGame",
                             "ZorIZHandlerMenuGame", "ZorIZHandlerPaused", "ZorIZHandlerGameOver"})
        EXPECT_NE(app.findHandler(name), nullptr) << name;

    ZorIZHandlerBG* bg = app.backgroundScreen();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->mClearScreen);
    EXPECT_FALSE(splash(app)->mClearScreen);
    EXPECT_FALSE(bg->root()->mVisible);
    EXPECT_FALSE(bg->wave()->animating());
    EXPECT_EQ(bg->findEntity("bgAnim"), bg->wave());
    EXPECT_FALSE(splash(app)->mKeyInputEnabled);
    EXPECT_FALSE(splash(app)->mPointerInputEnabled);
    app.shutdown();
}

// The profile and the splash sound in the frame the 1 s delay ends, one loading step per frame
// after it, then "PRESS ANY KEY"; a key while loading does nothing; without the menu the splash
// stays where it is.
TEST_F(ZorIZAppTest, SplashLoadsFrameByFrameAndWaitsForAKey)
{
    AppWithMenu app(false);
    app.startInitialize();
    ASSERT_GE(framesUntil(app, [&] { return app.stack().count() == 2; }), 0);
    ZorIZHandlerSplash* screen = splash(app);
    os.clearCalls();

    int frames = 0;
    while (ZorIZHandlerSplash::startDelay() > 0.0f && frames < 100) {
        EXPECT_EQ(os.count("IxoOSApp_audioPlaySound"), 0);
        EXPECT_EQ(os.count("IxoOSApp_prefsLoadWithUid"), 0);
        app.update(kDt);
        ++frames;
    }
    EXPECT_EQ(frames + 1, 63) << "1.0 s of 16 ms frames, the first the one that pushed the splash";
    EXPECT_GT(os.count("IxoOSApp_prefsLoadWithUid"), 0) << "the profile is loaded in that frame";
    EXPECT_TRUE(app.ownProfile()->wasLoadedThisRun());
    EXPECT_EQ(os.sounds.at(0), "SFX_Splash.wav");
    EXPECT_EQ(os.playedSounds, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(os.soundVolume, float(app.ownProfile()->block().effectsVolume) / 9.0f);

    auto* loading  = static_cast<IxoStringEntity*>(screen->findEntity("loading"));
    auto* pressKey = static_cast<IxoStringEntity*>(screen->findEntity("presskey"));
    int   steps    = 0;
    while (!screen->loaded() && steps < 1000) {
        EXPECT_TRUE(loading->mVisible);
        EXPECT_FALSE(pressKey->mVisible);
        app.keyDown(kAnyKey);
        app.mouseDown(0, 100, 100);
        app.update(kDt);
        ++steps;
    }
    EXPECT_EQ(steps, 162) << "the factory's loading steps, one per frame";
    EXPECT_FALSE(loading->mVisible);
    EXPECT_TRUE(pressKey->mVisible);
    EXPECT_EQ(app.currentHandler(), screen);

    // Without the main menu a key, and the 5 s, leave the splash waiting.
    app.update(kDt);
    EXPECT_TRUE(screen->mKeyInputEnabled);
    app.keyDown(kAnyKey);
    EXPECT_GE(framesUntil(app, [] { return ZorIZHandlerSplash::keyWait() <= 0.0f; }), 0);
    for (int n = 0; n < 10; ++n)
        app.update(kDt);
    EXPECT_EQ(app.currentHandler(), screen);
    EXPECT_FALSE(screen->leaving());
    EXPECT_FALSE(app.backgroundScreen()->root()->mVisible);
    app.shutdown();
}

// A key once loaded shows the background and changes to the menu once, however many presses
// and frames follow before the change is made.
TEST_F(ZorIZAppTest, SplashChangesToTheMenuOnceAtAKey)
{
    AppWithMenu app;
    app.startInitialize();
    ASSERT_GE(framesUntil(app, [&] { return splash(app) != nullptr && splash(app)->loaded(); }), 0);
    EXPECT_EQ(app.menu->builds, 1) << "the menu's scene is built ahead";
    app.update(kDt); // input on
    ZorIZHandlerBG* bg = app.backgroundScreen();
    EXPECT_FALSE(bg->root()->mVisible);
    app.keyDown(kAnyKey);
    EXPECT_TRUE(splash(app)->leaving());
    EXPECT_FALSE(splash(app)->mKeyInputEnabled);
    EXPECT_TRUE(bg->root()->mVisible);
    EXPECT_TRUE(bg->wave()->animating());
    splash(app)->command(0);
    for (int n = 0; n < 10; ++n)
        app.update(kDt);
    EXPECT_EQ(app.currentHandler(), app.menu);
    EXPECT_EQ(app.menu->activations, 1);
    EXPECT_EQ(app.stack().count(), 2);
    app.shutdown();
}

TEST_F(ZorIZAppTest, SplashChangesToTheMenuFiveSecondsAfterLoadingWithoutAKey)
{
    AppWithMenu app;
    app.startInitialize();
    ASSERT_GE(framesUntil(app, [&] { return splash(app) != nullptr && splash(app)->loaded(); }), 0);
    const int waited = framesUntil(app, [&] { return app.currentHandler() == app.menu; });
    // 5.0 s of 16 ms frames to the post, one more frame to handle it.
    EXPECT_EQ(waited, 313 + 1);
    EXPECT_EQ(app.menu->activations, 1);
    app.shutdown();
}

// The stored profile is written back only when this run loaded it.
TEST_F(ZorIZAppTest, ShutdownSavesTheOwnProfileOnlyOnceLoaded)
{
    {
        ZorIZApp app;
        app.startInitialize();
        for (int n = 0; n < 30; ++n)
            app.update(kDt);
        app.shutdown();
        EXPECT_EQ(os.count("IxoOSApp_prefsSave"), 0);
        EXPECT_EQ(os.count("IxoOSApp_shutdown"), 1);
    }
    ZorIZHandlerSplash::resetTimers();
    os.clearCalls();
    ZorIZApp app;
    app.startInitialize();
    ASSERT_GE(framesUntil(app, [&] { return app.ownProfile()->wasLoadedThisRun(); }), 0);
    app.shutdown();
    EXPECT_GE(os.count("IxoOSApp_prefsSave"), 1);
    // Saved before the platform shuts down (which ends the calls that write into the profiles).
    const auto& calls    = os.calls();
    size_t      lastSave = 0, shutdown = 0;
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].rfind("IxoOSApp_prefsSave", 0) == 0)
            lastSave = k;
        if (calls[k] == "IxoOSApp_shutdown")
            shutdown = k;
    }
    EXPECT_LT(lastSave, shutdown);
}

TEST_F(ZorIZAppTest, HostForTheProfiles)
{
    ZorIZApp app;
    EXPECT_FALSE(app.factoryExists());
    EXPECT_EQ(app.gameFactory(), nullptr);
    EXPECT_EQ(app.selectedMode(), 0);
    app.setSelectedMode(2);
    EXPECT_EQ(app.selectedMode(), 2);
    app.setHideKey(91);
    EXPECT_EQ(app.mHideKey, 91);
    EXPECT_STREQ(app.serviceAccessKey(), "");
    app.setServiceSettings("ABCDEFGHIJ0123456789", "https://service.test/");
    EXPECT_STREQ(app.serviceAccessKey(), "ABCDEFGHIJ0123456789");
    EXPECT_STREQ(app.serviceSiteRoot(), "https://service.test/");
    EXPECT_NE(app.ownProfile(), app.replayHolder());
    EXPECT_TRUE(app.ownProfile()->isOwn());
    EXPECT_FALSE(app.replayHolder()->isOwn());

    // Nothing pending: a frame hands nothing over. Requests of other kinds wait side by side; one
    // of the same kind (the two downloads share the holder's answer) replaces the pending one and
    // stops it first (the stop only logs).
    app.onFrame(kDt);
    app.setPendingRequest(app.ownProfile(), kZorIZRequestLogin);
    app.setPendingRequest(app.ownProfile(), kZorIZRequestUpload);
    app.setPendingRequest(app.replayHolder(), kZorIZRequestPersonalBest);
    EXPECT_EQ(os.count("IxoOSApp_vektServerStopCall"), 0);
    app.setPendingRequest(app.replayHolder(), kZorIZRequestBestGame);
    EXPECT_EQ(os.count("IxoOSApp_vektServerStopCall"), 1);
    EXPECT_EQ(app.pendingProfile(), app.replayHolder());
    EXPECT_EQ(app.pendingType(), kZorIZRequestBestGame);
    EXPECT_EQ(app.pendingProfile(kZorIZRequestLogin), app.ownProfile());
    EXPECT_EQ(app.pendingProfile(kZorIZRequestUpload), app.ownProfile());
    EXPECT_EQ(app.pendingProfile(kZorIZRequestPersonalBest), nullptr);
    EXPECT_EQ(app.pendingProfile(kZorIZRequestVersion), nullptr);
    // The requests stay: every frame hands them over again, and the profile acts only on a
    // finished call.
    app.onFrame(kDt);
    app.onFrame(kDt);
    EXPECT_EQ(app.pendingType(), kZorIZRequestBestGame);
    EXPECT_EQ(app.pendingProfile(kZorIZRequestUpload), app.ownProfile());
}

TEST_F(ZorIZAppTest, ASecondApplicationIsReportedAndBecomesTheSingleton)
{
    ZorIZApp        first;
    PloDebugCapture debug;
    {
        ZorIZApp second;
        EXPECT_TRUE(debug.asserted("IxoApp( ): cInstance == 0"));
        EXPECT_EQ(IxoApp::cInstance, &second);
    }
    EXPECT_EQ(IxoApp::cInstance, nullptr);
}

// The menu shows the own profile's texts: every screen is gone before the profiles are.
bool gProfileSeenByAScreenGoing = false;

TEST_F(ZorIZAppTest, TheScreensGoBeforeTheProfiles)
{
    struct Screen : MenuStandIn {
        ~Screen() override
        {
            gProfileSeenByAScreenGoing = IxoApp::cInstance != nullptr &&
                                         static_cast<ZorIZApp*>(IxoApp::cInstance)->ownProfile() != nullptr;
        }
    };
    struct App : ZorIZApp {
        void registerHandlers() override { registerHandler(std::make_unique<Screen>(), "screen"); }
    };
    gProfileSeenByAScreenGoing = false;
    {
        App app;
        app.registerHandlers();
    }
    EXPECT_TRUE(gProfileSeenByAScreenGoing);
}

} // namespace

// The game's entity and screen modules register their type names before main, in this order,
// each once however many modules use it.
TEST(ZorIZTypeNames, TheGamesModulesRegisterTheirTypeNamesBeforeMain)
{
    const char* const expected[] = {
        "kIxoQuadStripEntity",    "KorPloFXHardDropTrail",    "kKorPloFXPlomirinoEcho",
        "kKorPloFXHoldEcho",      "KorPloFXHoldTrail",        "kKorPloFXNextEcho",
        "kKorPloFXPieceLockEcho", "kKorPloFXPlayerPieceEcho", "kIxoFramesEntity",
        "kKorPloHoldEntity",      "kKorPloNext1Entity",       "kKorPloNext2Entity",
        "kKorPloPlayfieldEntity", "kIxoQuadEntity",           "kIxoUIEntity",
        "kIxoStringEntity",       "kIxoClockEntity",          "kIxoNumberEntity",
        "kIxoTimeBarEntity",      "kIxoButtonEntity",         "kIxoUITextEntry",
        "kZorIZSpinnerEntity",    "kZorIZHandlerBase",        "kZorIZHandlerBG",
        "kZorIZHandlerSplash",    "kZorIZHandlerGame",        "kZorIZHandlerLogin2",
        "kZorIZHandlerPaused",    "kZorIZHandlerGameOver",    "kZorIZHandlerNewVersion",
    };
    const int32_t count = int32_t(std::size(expected));
    for (int32_t id = 0; id < count; ++id) {
        ASSERT_NE(typeIdName(id), nullptr) << id;
        EXPECT_STREQ(typeIdName(id), expected[id]) << id;
        EXPECT_EQ(registerTypeId(expected[id]), id); // a repeat answers the same
    }
    EXPECT_EQ(typeIdName(count), nullptr) << typeIdName(count);
}
