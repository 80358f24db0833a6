// The main menu and its four tabs headless on the fake platform with the run folder's files: every
// command as a table of what it posts, plays and changes; the keys; the version check and its
// answer; the pause form of the tabs; settings kept across runs.
#include "game/screens/ZorIZHandlerMenu.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoSceneNode.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoUITextEntry.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerMenuControls.h"
#include "game/screens/ZorIZHandlerMenuGame.h"
#include "game/screens/ZorIZHandlerMenuMusic.h"
#include "game/screens/ZorIZHandlerMenuSound.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/session/KorPloPieceColour.h"
#include "tests/game/ZorIZScreenFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using Menu     = ZorIZHandlerMenu;
using Posted   = ScreensRig::Posted;
using Controls = ZorIZHandlerMenuControls;

constexpr const char* kGameTab  = "ZorIZHandlerMenuGame";
constexpr const char* kMusicTab = "ZorIZHandlerMenuMusic";
constexpr const char* kSoundTab = "ZorIZHandlerMenuSound";
constexpr const char* kKeysTab  = "ZorIZHandlerMenuControls";

class ZorIZHandlerMenuTest : public ::testing::Test, public ScreensRig {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadToMenu());
        app.setServiceSettings("key", "https://plomirvekt.test/");
    }
    void TearDown() override { app.shutdown(); }

    template <class T = Menu> T* tab(const char* name) { return static_cast<T*>(app.findHandler(name)); }
    // Swaps to the tab and runs the frame that makes the change.
    template <class T = Menu> T* open(const char* name)
    {
        app.postScreenMessage(kIxoMsgSwapHandler, name);
        app.update(kDt);
        return tab<T>(name);
    }
    static IxoEntity* entity(IxoHandler* screen, const char* name)
    {
        return static_cast<IxoEntity*>(screen->findEntity(name));
    }
    static bool shown(IxoHandler* screen, const char* name) { return entity(screen, name)->mVisible; }
    static bool inputOn(IxoHandler* screen)
    {
        return screen->mKeyInputEnabled && screen->mPointerInputEnabled;
    }
    // Drops the waiting messages, so the next command is seen alone.
    void dropPosted()
    {
        while (app.ring()->popGetOutPtr() != nullptr) {
        }
    }
    // A game in play, paused, and its options opened: the sound tab over the pause screen.
    Menu* openOptions()
    {
        startIn(0);
        frames(200);
        app.keyDown(app.ownProfile()->block().keys[kZorIZKeyPause]);
        frames(1);
        app.currentHandler()->command(ZorIZHandlerPaused::kOptions);
        frames(1);
        return tab(kSoundTab);
    }
    ZorIZProfile& own() { return *app.ownProfile(); }
    // The middle of an entity in game-area units, as the pointer finds it.
    static void centreOf(IxoHandler* screen, const char* name, int32_t* x, int32_t* y)
    {
        float rect[4];
        entity(screen, name)->anchorOffset(rect, true);
        for (IxoSceneNode* node = entity(screen, name)->mNode.mParent; node != nullptr;
             node               = node->mParent) {
            float outer[4];
            node->mOwner->anchorOffset(outer, true);
            rect[0] += outer[0];
            rect[1] += outer[1];
        }
        *x = int32_t(rect[0] + rect[2] / 2);
        *y = int32_t(rect[1] + rect[3] / 2);
    }
    // The pointer over the entity and a click on it.
    void clickOn(IxoHandler* screen, const char* name)
    {
        int32_t x = 0, y = 0;
        centreOf(screen, name, &x, &y);
        app.mouseMove(x, y);
        app.mouseDown(0, x, y);
        app.mouseUp(0, x, y);
    }
};

// The pointer: buttons sound when it comes over them (tab buttons do not), and clicks send their
// commands; the hidden main area of the pause form takes no clicks.
TEST_F(ZorIZHandlerMenuTest, PointerHoversAndClicks)
{
    auto* modes = tab<ZorIZHandlerMenuGame>(kGameTab);
    os.playedSounds.clear();
    clickOn(modes, "uiSprint");
    EXPECT_EQ(os.playedSounds, (std::vector<int32_t>{Menu::kHoverSound, Menu::kClickSound}));
    EXPECT_EQ(app.selectedMode(), 2);
    os.playedSounds.clear();
    clickOn(modes, "musicBtn");
    EXPECT_TRUE(os.playedSounds.empty()) << "tab buttons make no sound";
    EXPECT_EQ(posted(), (std::vector<Posted>{{kIxoMsgSwapHandler, kMusicTab}}));
    dropPosted();
    modes->enableInput();
    clickOn(modes, "uiPlay");
    EXPECT_EQ(os.playedSounds, std::vector<int32_t>{Menu::kHoverSound});
    EXPECT_EQ(posted(), (std::vector<Posted>{{kIxoMsgSwapHandler, "ZorIZHandlerGame"}}));
    dropPosted();

    // The options of a paused game: the play button's place takes no click.
    Menu*   sound = openOptions();
    int32_t x = 0, y = 0;
    centreOf(sound, "uiPlay", &x, &y);
    app.mouseDown(0, x, y);
    app.mouseUp(0, x, y);
    EXPECT_TRUE(posted().empty());
    clickOn(sound, "uiOK");
    EXPECT_EQ(posted(), (std::vector<Posted>{{kIxoMsgPopHandler, ""}}));
}

// Each command of the menu, on the game-mode tab of a guest with empty login fields: what it
// posts, whether the input is still on, what it asks of the platform.
TEST_F(ZorIZHandlerMenuTest, MenuCommandsPostPlayAndOpen)
{
    struct Case {
        int32_t             id;
        std::vector<Posted> posts;
        bool                inputAfter;
        const char*         call; // a platform call made once, or null
    };
    const Case cases[] = {
        {1000, {}, true, "IxoOSApp_audioPlaySound 1"},
        {1003, {}, true, nullptr}, // no name or password: no login
        {1005, {}, true, "IxoOSApp_openHelp"},
        {1006, {}, true, "IxoOSApp_shellOpen https://plomirvekt.test/client_leaderboard"},
        {1007, {{kIxoMsgQuit, ""}}, false, nullptr},
        {1009, {{kIxoMsgSwapHandler, "ZorIZHandlerGame"}}, false, nullptr},
        {1010, {{kIxoMsgPushHandler, "ZorIZHandlerMenuViewGames"}}, true, nullptr},
        {1011, {{kIxoMsgPopHandler, ""}}, false, nullptr},
        {1012, {{kIxoMsgSwapHandler, kGameTab}}, false, nullptr},
        {1013, {{kIxoMsgSwapHandler, kMusicTab}}, false, nullptr},
        {1014, {{kIxoMsgSwapHandler, kSoundTab}}, false, nullptr},
        {1015, {{kIxoMsgSwapHandler, kKeysTab}}, false, nullptr},
        {5001, {}, true, nullptr},
        {1008, {}, true, nullptr},
    };
    Menu* menu = tab(kGameTab);
    game->setProfile(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        menu->enableInput();
        os.clearCalls();
        EXPECT_TRUE(menu->command(c.id));
        EXPECT_EQ(posted(), c.posts);
        EXPECT_EQ(inputOn(menu), c.inputAfter);
        if (c.call != nullptr)
            EXPECT_EQ(count(c.call), 1);
        else
            EXPECT_EQ(os.calls().size(), 0u) << os.calls().front();
        dropPosted();
    }
    EXPECT_EQ(game->profile(), app.ownProfile()) << "play hands the game the player's own profile";
}

TEST_F(ZorIZHandlerMenuTest, LeaderboardIsTheConfiguredSiteAndNothingWithoutOne)
{
    EXPECT_EQ(Menu::leaderboardAddress("https://a.test"), "https://a.test/client_leaderboard");
    EXPECT_EQ(Menu::leaderboardAddress("https://a.test/"), "https://a.test/client_leaderboard");
    EXPECT_EQ(Menu::leaderboardAddress("http://a.test/vekt/"), "http://a.test/vekt/client_leaderboard");
    EXPECT_EQ(Menu::leaderboardAddress(""), "");
    app.setServiceSettings("key", "");
    os.clearCalls();
    tab(kGameTab)->command(Menu::kLeaderboard);
    EXPECT_EQ(count("IxoOSApp_shellOpen"), 0);
}

// ENTER, SPACE and TAB by login state, fields and the pause form.
TEST_F(ZorIZHandlerMenuTest, EnterSpaceAndTabByLoginAndPause)
{
    const Posted play{kIxoMsgSwapHandler, "ZorIZHandlerGame"};
    const Posted login{kIxoMsgPushHandler, "ZorIZHandlerLogin2"};
    const Posted back{kIxoMsgPopHandler, ""};
    struct Case {
        const char*         name;
        const char*         password;
        bool                fromPause;
        int32_t             key;
        std::vector<Posted> posts;
    };
    const Case cases[] = {
        {"", "", false, kIxoKeyEnter, {play}},
        {"Mira", "", false, kIxoKeyEnter, {play}}, // an empty password starts a game
        {"", "pw", false, kIxoKeyEnter, {play}},
        {"Mira", "pw", false, kIxoKeyEnter, {login}},
        {"Mira", "pw", true, kIxoKeyEnter, {back}},
        {"", "", true, kIxoKeyEnter, {back}},
        {"Mira", "pw", false, kIxoKeySpace, {play}},
        {"", "", true, kIxoKeySpace, {}},
        {"", "", false, kIxoKeyEsc, {}},
    };
    Menu* menu = open(kSoundTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password + (c.fromPause ? " pause " : " ") +
                     std::to_string(c.key));
        own().userName().setText(c.name);
        own().password().setText(c.password);
        menu->setOpenedFromPause(c.fromPause);
        menu->refresh();
        menu->enableInput();
        app.keyDown(c.key);
        EXPECT_EQ(posted(), c.posts);
        dropPosted();
    }
    menu->setOpenedFromPause(false);
    menu->refresh();

    // TAB moves the focus between the two entries, and typing goes into the focused one.
    own().userName().setText("");
    own().password().setText("");
    menu->refresh();
    auto* name = static_cast<IxoUITextEntry*>(menu->findUIEntity("nameEntry"));
    auto* pass = static_cast<IxoUITextEntry*>(menu->findUIEntity("passEntry"));
    EXPECT_EQ(menu->focused(), name);
    app.keyDown(ixoKeyUpper('M'));
    app.keyDown(kIxoKeyTab);
    EXPECT_EQ(menu->focused(), pass);
    app.keyDown(ixoKeyDigit(7));
    app.keyDown(kIxoKeyTab);
    EXPECT_EQ(menu->focused(), name);
    app.keyDown(ixoKeyLower('i'));
    EXPECT_STREQ(own().userName().getText(), "Mi") << "typing changes the profile at once";
    EXPECT_STREQ(own().password().getText(), "7");

    // Logged in, neither entry is shown nor takes keys; ENTER plays.
    logIn();
    menu->refresh();
    EXPECT_EQ(menu->focused(), nullptr);
    const std::string nameBefore = own().userName().getText();
    app.keyDown(kIxoKeyTab);
    app.keyDown(ixoKeyLower('q'));
    EXPECT_EQ(menu->focused(), nullptr);
    EXPECT_EQ(own().userName().getText(), nameBefore);
    app.keyDown(kIxoKeyEnter);
    EXPECT_EQ(posted(), std::vector<Posted>{play});
}

TEST_F(ZorIZHandlerMenuTest, LoginNeedsBothFieldsAndLogoutShowsTheEntriesAgain)
{
    Menu* menu = tab(kGameTab);
    own().userName().setText("Mira");
    own().password().setText("");
    menu->command(Menu::kLogin);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(inputOn(menu));
    own().password().setText("pw");
    menu->command(Menu::kLogin);
    EXPECT_EQ(posted(), (std::vector<Posted>{{kIxoMsgPushHandler, "ZorIZHandlerLogin2"}}));
    EXPECT_FALSE(inputOn(menu));
    dropPosted();

    logIn();
    menu->refresh();
    EXPECT_FALSE(shown(menu, "unauthFrame"));
    EXPECT_TRUE(shown(menu, "authFrame"));
    auto* name = static_cast<IxoStringEntity*>(menu->findEntity("name"));
    EXPECT_STREQ(name->text()->getText(), "Mira");
    EXPECT_GT(name->mWidth, 0.0f) << "laid out for the new name";
    menu->command(Menu::kLogout);
    EXPECT_FALSE(own().isLoggedIn());
    EXPECT_TRUE(shown(menu, "unauthFrame"));
    EXPECT_FALSE(shown(menu, "authFrame"));
    EXPECT_EQ(menu->focused(), menu->findUIEntity("nameEntry"));
}

// What each form of a tab shows, and who has the keyboard.
TEST_F(ZorIZHandlerMenuTest, RefreshShowsTheMainAreaOrThePauseForm)
{
    struct Case {
        bool fromPause;
        bool loggedIn;
        bool main, black, paused, unauth, nameFocus;
    };
    const Case cases[] = {
        {false, false, true, false, false, true, true},
        {true, false, false, true, true, true, false},
        {false, true, true, false, false, false, false},
        {true, true, false, true, true, false, false},
    };
    Menu* menu = open(kKeysTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromPause) + std::to_string(c.loggedIn));
        if (c.loggedIn && !own().isLoggedIn())
            logIn();
        menu->setOpenedFromPause(c.fromPause);
        app.backgroundScreen()->setBackgroundColour(1.0f, 0.0f, 0.0f);
        menu->refresh();
        EXPECT_EQ(shown(menu, "main"), c.main);
        EXPECT_EQ(shown(menu, "black"), c.black);
        EXPECT_EQ(shown(menu, "paused"), c.paused);
        EXPECT_EQ(shown(menu, "unauthFrame"), c.unauth);
        EXPECT_EQ(shown(menu, "authFrame"), !c.unauth);
        EXPECT_EQ(menu->focused() == menu->findUIEntity("nameEntry"), c.nameFocus);
        EXPECT_EQ(menu->focused() == nullptr, !c.nameFocus);
        for (const char* image : {"gameTab", "musicTab", "soundTab", "keysTab"})
            EXPECT_EQ(shown(menu, image), std::strcmp(image, "keysTab") == 0) << image;
        // The menu takes back the colour of level 0; the options keep the game's.
        const auto* colour =
            static_cast<IxoTextureState*>(app.backgroundScreen()->background()->renderState());
        EXPECT_FLOAT_EQ(colour->mR, c.fromPause ? 1.0f : getPieceColour(0).r);
    }
}

// A panel over the menu: the menu stays as it is under the panel's veil (its mark, tab strip and
// tab content too) and the name entry shows no caret; the reveal gives the focus back by the
// menu's rule (not to a logged-in player's hidden entry).
TEST_F(ZorIZHandlerMenuTest, APanelOverTheMenuLeavesItShownAndTakesTheCaret)
{
    const char* const staying[] = {"logo",    "gameTab",       "gameLabel", "gameBtn", "musicIcon",
                                   "keysBtn", "marathonLabel", "uiMaster",  "uiWatch", "uiPlay"};
    Menu*             menu      = open(kGameTab);
    auto*             nameEntry = dynamic_cast<IxoUITextEntry*>(menu->findUIEntity("nameEntry"));
    ASSERT_NE(nameEntry, nullptr);
    for (bool logInWhileCovered : {false, true}) {
        SCOPED_TRACE(logInWhileCovered);
        ASSERT_EQ(menu->focused(), nameEntry);
        app.postScreenMessage(kIxoMsgPushHandler, "ZorIZHandlerNewVersion");
        frames(30);
        EXPECT_EQ(menu->focused(), nullptr);
        EXPECT_FALSE(nameEntry->caret()->mVisible);
        for (const char* name : staying)
            EXPECT_TRUE(shown(menu, name)) << name;
        EXPECT_TRUE(shown(menu, "unauthFrame"));
        if (logInWhileCovered)
            logIn();
        app.postScreenMessage(kIxoMsgPopHandler);
        frames(1);
        ASSERT_EQ(app.currentHandler(), menu);
        for (const char* name : staying)
            EXPECT_TRUE(shown(menu, name)) << name;
        EXPECT_EQ(menu->focused(), logInWhileCovered ? nullptr : nameEntry);
        EXPECT_EQ(shown(menu, "authFrame"), logInWhileCovered);
    }
}

// The check starts in the frame the shared timer passes 0.2 s, once for the run whatever the
// tabs do; its answer opens the new-version screen from the tab on top, or switches input on.
TEST_F(ZorIZHandlerMenuTest, VersionCheckOnceAndItsAnswerToTheTabOnTop)
{
    EXPECT_EQ(count("IxoOSApp_vektServerCheckVersion"), 0);
    int frames = 0;
    while (count("IxoOSApp_vektServerCheckVersion") == 0 && frames < 100) {
        app.update(kDt);
        ++frames;
    }
    EXPECT_EQ(frames + 2, 13) << "13 frames of 16 ms after the menu's first (the two of loadToMenu)";
    EXPECT_TRUE(own().versionCheckStarted());
    for (const char* name : {kMusicTab, kKeysTab, kGameTab, kSoundTab})
        open(name);
    this->frames(30);
    EXPECT_EQ(count("IxoOSApp_vektServerCheckVersion"), 1);

    // The game tab started it; the keys tab is on top when the answer comes.
    Controls* keys = open<Controls>(kKeysTab);
    dropPosted();
    IxoOSVersionAnswer* answer = os.serviceCalls().back().version;
    ASSERT_NE(answer, nullptr);
    std::strcpy(answer->message, "SuggestUpgrade");
    std::strcpy(answer->downloadUrl, "https://plomirvekt.test/get");
    answer->status = kIxoOSAnswerSuccess;
    keys->disableInput();
    app.update(kDt);
    EXPECT_TRUE(own().hasNewVersion());
    EXPECT_EQ(posted(), (std::vector<Posted>{{kIxoMsgPushHandler, "ZorIZHandlerNewVersion"}}));
    EXPECT_EQ(keys->state(), Controls::kStateList) << "the answer is not a click on a row";
    EXPECT_FALSE(inputOn(keys));
    dropPosted();

    // Without a new version the answer only switches the input back on.
    auto answerAgain = [&](const char* message) {
        std::strcpy(own().versionAnswer().message, message);
        own().versionAnswer().status = kIxoOSAnswerSuccess;
        app.update(kDt); // the profile takes it; nobody waits any more
        dropPosted();
    };
    answerAgain("Ok");
    EXPECT_FALSE(own().hasNewVersion());
    keys->disableInput();
    keys->command(kZorIZCommandVersionAnswer);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(inputOn(keys));
    EXPECT_EQ(keys->state(), Controls::kStateList);

    // With another screen on top the tabs leave it.
    answerAgain("SuggestUpgrade");
    EXPECT_TRUE(own().hasNewVersion());
    Menu* gameTab = tab(kGameTab);
    app.postScreenMessage(kIxoMsgPushHandler, "ZorIZHandlerLogin2");
    app.update(kDt);
    ASSERT_NE(app.currentHandler(), keys);
    dropPosted();
    gameTab->command(kZorIZCommandVersionAnswer);
    keys->command(kZorIZCommandVersionAnswer);
    EXPECT_TRUE(posted().empty());
}

TEST_F(ZorIZHandlerMenuTest, NoVersionCheckWhenOneWasStarted)
{
    // Started by an earlier screen of this run (the flag is the profile's).
    own().checkVersion(nullptr);
    os.clearCalls();
    ZorIZHandlerMenu::resetVersionCheckTimer();
    frames(40);
    EXPECT_EQ(count("IxoOSApp_vektServerCheckVersion"), 0);
}

// The game-mode tab: each button selects its mode for the application, and only its row is drawn
// in full.
TEST_F(ZorIZHandlerMenuTest, GameTabSelectsTheMode)
{
    auto* modes = tab<ZorIZHandlerMenuGame>(kGameTab);
    for (int32_t mode : {2, 0, 3, 1}) {
        SCOPED_TRACE(mode);
        os.playedSounds.clear();
        EXPECT_TRUE(modes->command(2000 + mode));
        EXPECT_EQ(app.selectedMode(), mode);
        EXPECT_EQ(os.playedSounds, std::vector<int32_t>{Menu::kClickSound});
        for (int32_t m = 0; m < 4; ++m) {
            const float alpha = m == mode ? 1.0f : ZorIZHandlerMenuGame::kDimmed;
            EXPECT_EQ(modes->modeButton(m)->mSelected, m == mode);
            EXPECT_FLOAT_EQ(modes->modeLabel(m)->font()->mA, alpha);
            EXPECT_FLOAT_EQ(modes->modeDescription(m)->font()->mA, alpha);
        }
    }
    EXPECT_TRUE(posted().empty());
    // The selected mode is the one the next game plays.
    modes->command(Menu::kPlay);
    frames(1);
    ASSERT_EQ(app.currentHandler(), game);
    EXPECT_EQ(game->session()->mode(), 1);
}

// The tabs' texts where the layout puts them, with its letter spacings.
TEST_F(ZorIZHandlerMenuTest, TabTextsStandAtTheirPlacesWithTheirSpacings)
{
    const struct {
        const char* tab;
        const char* name;
        float       x, y;
        int32_t     hAnchor, vAnchor;
        float       spacing;
    } texts[] = {
        {kGameTab, "marathonLabel", 103, 279, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -1},
        {kGameTab, "challengeLabel", 103, 227, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -1},
        {kGameTab, "sprintLabel", 103, 175, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -1},
        {kGameTab, "masterLabel", 103, 123, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -1},
        {kSoundTab, "musicVolLabel", 100, 2, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -2},
        {kSoundTab, "effectsLabel", 100, 2, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -2},
        {kKeysTab, "setKey", 238, 250, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle, -2},
        {kKeysTab, "setKeyInvalid", 238, 210, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle, -2},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        auto* text = dynamic_cast<IxoStringEntity*>(open(t.tab)->findEntity(t.name));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mTransform.mTranslation[0], t.x);
        EXPECT_EQ(text->mTransform.mTranslation[1], t.y);
        EXPECT_EQ(text->mHAnchor, t.hAnchor);
        EXPECT_EQ(text->mVAnchor, t.vAnchor);
        EXPECT_EQ(text->mLetterSpacing, t.spacing);
    }
}

TEST_F(ZorIZHandlerMenuTest, MusicTabStopsTheMusicAndKeepsTheTrack)
{
    auto* music = open<ZorIZHandlerMenuMusic>(kMusicTab);
    for (int32_t track : {2, 0, 1}) {
        SCOPED_TRACE(track);
        os.clearCalls();
        os.playedSounds.clear();
        music->command(3000 + track);
        EXPECT_EQ(own().block().track, track);
        EXPECT_EQ(count("IxoOSApp_audioStopMusic"), 1);
        EXPECT_EQ(count("IxoOSApp_audioPlayMusic"), 0) << "the track starts with the next game";
        EXPECT_EQ(os.playedSounds, std::vector<int32_t>{Menu::kClickSound});
        for (int32_t t = 0; t < 3; ++t)
            EXPECT_EQ(music->trackButton(t)->mSelected, t == track);
    }
}

// Steps 0..9 with the dots 12 apart; effects clicks sound at the new volume, music clicks play
// the preview on the music channel; the defaults are silent.
TEST_F(ZorIZHandlerMenuTest, SoundTabStepsTheVolumesWithinZeroToNine)
{
    auto* sound = open<ZorIZHandlerMenuSound>(kSoundTab);
    using S     = ZorIZHandlerMenuSound;
    struct Case {
        int32_t id;
        int32_t music, effects;
    };
    const Case cases[] = {
        {S::kEffectsUp, 5, 6},   {S::kEffectsUp, 5, 7},   {S::kEffectsUp, 5, 8},   {S::kEffectsUp, 5, 9},
        {S::kEffectsUp, 5, 9},   {S::kMusicDown, 4, 9},   {S::kMusicDown, 3, 9},   {S::kMusicDown, 2, 9},
        {S::kMusicDown, 1, 9},   {S::kMusicDown, 0, 9},   {S::kMusicDown, 0, 9},   {S::kMusicUp, 1, 9},
        {S::kEffectsDown, 1, 8}, {S::kDefaults, 5, 5},    {S::kEffectsDown, 5, 4}, {S::kEffectsDown, 5, 3},
        {S::kEffectsDown, 5, 2}, {S::kEffectsDown, 5, 1}, {S::kEffectsDown, 5, 0}, {S::kEffectsDown, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " to " + std::to_string(c.music) + "/" +
                     std::to_string(c.effects));
        os.playedSounds.clear();
        os.playedMusic.clear();
        sound->command(c.id);
        EXPECT_EQ(own().block().musicVolume, c.music);
        EXPECT_EQ(own().block().effectsVolume, c.effects);
        EXPECT_FLOAT_EQ(os.musicVolume, float(c.music) / 9.0f);
        EXPECT_FLOAT_EQ(os.soundVolume, float(c.effects) / 9.0f);
        EXPECT_FLOAT_EQ(sound->musicDot()->mTransform.mTranslation[0], 139.0f + 12.0f * float(c.music));
        EXPECT_FLOAT_EQ(sound->effectsDot()->mTransform.mTranslation[0], 139.0f + 12.0f * float(c.effects));
        const bool effects = c.id == S::kEffectsUp || c.id == S::kEffectsDown;
        const bool music   = c.id == S::kMusicUp || c.id == S::kMusicDown;
        EXPECT_EQ(os.playedSounds,
                  effects ? std::vector<int32_t>{Menu::kClickSound} : std::vector<int32_t>{});
        EXPECT_EQ(os.playedMusic, music ? std::vector<int32_t>{S::kPreviewMusic} : std::vector<int32_t>{});
    }
    EXPECT_FLOAT_EQ(sound->effectsDot()->mTransform.mTranslation[1], 2.0f);
    // A profile changed elsewhere shows at the next activation.
    own().block().musicVolume = 9;
    open(kGameTab);
    open(kSoundTab);
    EXPECT_FLOAT_EQ(sound->musicDot()->mTransform.mTranslation[0], 247.0f);
}

TEST(ZorIZHandlerMenuControlsKeys, FilterKeepsBindableKeysAndFoldsShiftedLetters)
{
    const int32_t table[][2] = {{0, 0},   {1, 27},    {26, 52}, {27, 27}, {52, 52}, {53, 53},
                                {87, 87}, {104, 104}, {105, 0}, {-1, 0},  {255, 0}};
    for (const auto& row : table)
        EXPECT_EQ(Controls::filterKey(row[0]), row[1]) << row[0];
}

// Binding: a row waits for a key; the key is taken from the first other binding that holds it
// (the hide key of the application follows the Hide row), then set; invalid keys keep waiting.
TEST_F(ZorIZHandlerMenuTest, KeysTabBindsAndTakesTheKeyFromItsFormerAction)
{
    Controls* keys = open<Controls>(kKeysTab);
    own().defaultKeys();
    keys->showKeyNames();
    const int32_t* bound = own().block().keys;
    EXPECT_EQ(keys->state(), Controls::kStateList);
    EXPECT_STREQ(keys->keyText(kZorIZKeyHardDrop)->text()->getText(), "SPACE");

    // SPACE to RotateL: Hard loses it.
    os.playedSounds.clear();
    keys->command(Controls::kFirstRow + kZorIZKeyRotateLeft);
    EXPECT_EQ(keys->state(), Controls::kStateWait);
    EXPECT_FALSE(keys->mPointerInputEnabled) << "only a key ends the wait";
    EXPECT_TRUE(shown(keys, "kZorIZStateSetKey"));
    app.keyDown(kIxoKeySpace);
    EXPECT_EQ(keys->state(), Controls::kStateList);
    EXPECT_TRUE(keys->mPointerInputEnabled);
    EXPECT_FALSE(shown(keys, "kZorIZStateSetKey"));
    EXPECT_EQ(bound[kZorIZKeyRotateLeft], kIxoKeySpace);
    EXPECT_EQ(bound[kZorIZKeyHardDrop], 0);
    EXPECT_STREQ(keys->keyText(kZorIZKeyHardDrop)->text()->getText(), "- - -");
    EXPECT_STREQ(keys->keyText(kZorIZKeyRotateLeft)->text()->getText(), "SPACE");
    EXPECT_EQ(os.playedSounds, (std::vector<int32_t>{2, 2}));
    EXPECT_TRUE(posted().empty());

    // F5 to Hide: the application's hide key follows; F5 elsewhere then clears both.
    keys->command(Controls::kFirstRow + kZorIZKeyHide);
    app.keyDown(ixoKeyF(5));
    EXPECT_EQ(bound[kZorIZKeyHide], ixoKeyF(5));
    EXPECT_EQ(app.mHideKey, ixoKeyF(5));
    // (The application keeps the hide key for itself, so this reaches the tab only when the
    // window was hidden by it.)
    keys->command(Controls::kFirstRow + kZorIZKeyHold);
    keys->keyDown(ixoKeyF(5));
    EXPECT_EQ(bound[kZorIZKeyHold], ixoKeyF(5));
    EXPECT_EQ(bound[kZorIZKeyHide], 0);
    EXPECT_EQ(app.mHideKey, 0);

    // A row given the key it holds keeps it, and no other binding changes.
    int32_t before[ZorIZProfileBlock::kKeyCount];
    std::memcpy(before, bound, sizeof before);
    keys->command(Controls::kFirstRow + kZorIZKeyMoveLeft);
    app.keyDown(before[kZorIZKeyMoveLeft]);
    EXPECT_EQ(std::memcmp(before, bound, sizeof before), 0);

    // Only the first holder in Hard, Hide, Hold, MoveL, ... order loses a shared key (a loaded
    // profile may hold one key twice).
    own().block().keys[kZorIZKeyMoveRight] = ixoKeyLower('k');
    own().block().keys[kZorIZKeyPause]     = ixoKeyLower('k');
    keys->command(Controls::kFirstRow + kZorIZKeySoftDrop);
    app.keyDown(ixoKeyUpper('K'));
    EXPECT_EQ(bound[kZorIZKeySoftDrop], ixoKeyLower('k')) << "Shift+K binds k";
    EXPECT_EQ(bound[kZorIZKeyMoveRight], 0);
    EXPECT_EQ(bound[kZorIZKeyPause], ixoKeyLower('k'));

    // Invalid keys: the message shows and fades anew, the wait goes on.
    keys->command(Controls::kFirstRow + kZorIZKeyPause);
    EXPECT_FLOAT_EQ(keys->invalidText()->font()->mA, 0.0f);
    app.keyDown(105);
    EXPECT_EQ(keys->state(), Controls::kStateWait);
    EXPECT_FLOAT_EQ(keys->invalidText()->font()->mA, 1.0f);
    frames(94); // 1.5 s
    EXPECT_NEAR(keys->invalidText()->font()->mA, 0.5f, 0.02f);
    app.keyDown(0);
    EXPECT_FLOAT_EQ(keys->invalidText()->font()->mA, 1.0f);
    EXPECT_EQ(keys->state(), Controls::kStateWait);
    app.keyDown(kIxoKeyEsc);
    EXPECT_EQ(bound[kZorIZKeyPause], kIxoKeyEsc);
    EXPECT_EQ(keys->state(), Controls::kStateList);
    EXPECT_FLOAT_EQ(keys->invalidText()->font()->mA, 0.0f);

    // The defaults, with the hide key, silently.
    os.playedSounds.clear();
    keys->command(Controls::kDefaults);
    const int32_t defaults[] = {73, 74, 79, 75, 77, 76, 78, 87, 91};
    EXPECT_EQ(std::memcmp(defaults, bound, sizeof defaults), 0);
    EXPECT_EQ(app.mHideKey, 91);
    EXPECT_STREQ(keys->keyText(kZorIZKeyHide)->text()->getText(), "F2");
    EXPECT_TRUE(os.playedSounds.empty());
}

// The keys tab answers keys only while it waits: the menu's SPACE, ENTER and TAB do nothing here;
// and while it waits, a letter binds without reaching the name entry.
TEST_F(ZorIZHandlerMenuTest, KeysTabKeepsItsKeysFromTheMenuAndTheNameEntry)
{
    Controls* keys = open<Controls>(kKeysTab);
    own().userName().setText("Mira");
    own().password().setText("pw");
    keys->refresh();
    for (int32_t key : {kIxoKeySpace, kIxoKeyEnter})
        app.keyDown(key);
    EXPECT_TRUE(posted().empty());

    keys->command(Controls::kFirstRow + kZorIZKeyHold);
    EXPECT_EQ(keys->focused(), nullptr);
    app.keyDown(ixoKeyLower('z'));
    EXPECT_STREQ(own().userName().getText(), "Mira");
    EXPECT_EQ(own().block().keys[kZorIZKeyHold], ixoKeyLower('z'));
    keys->command(Controls::kFirstRow + kZorIZKeyHold);
    app.keyDown(kIxoKeyDelete);
    EXPECT_STREQ(own().userName().getText(), "Mira");
    EXPECT_EQ(own().block().keys[kZorIZKeyHold], kIxoKeyDelete);
    EXPECT_EQ(keys->focused(), keys->findUIEntity("nameEntry")) << "the list gives the entry back its focus";

    // A version answer while the list shows is no row click.
    keys->command(kZorIZCommandVersionAnswer);
    EXPECT_EQ(keys->state(), Controls::kStateList);

    // While a key is awaited, neither a version answer nor a screen closing above gives the
    // pointer or the name entry back.
    keys->command(Controls::kFirstRow + kZorIZKeyHold);
    keys->command(kZorIZCommandVersionAnswer);
    EXPECT_FALSE(keys->mPointerInputEnabled);
    app.postScreenMessage(kIxoMsgPushHandler, "ZorIZHandlerNewVersion");
    frames(1);
    app.postScreenMessage(kIxoMsgPopHandler);
    frames(1);
    ASSERT_EQ(app.currentHandler(), keys);
    EXPECT_EQ(keys->state(), Controls::kStateWait);
    EXPECT_FALSE(keys->mPointerInputEnabled);
    EXPECT_EQ(keys->focused(), nullptr);
    app.keyDown(ixoKeyLower('x'));
    EXPECT_STREQ(own().userName().getText(), "Mira");
    EXPECT_EQ(own().block().keys[kZorIZKeyHold], ixoKeyLower('x'));
}

// The options of a paused game: the sound tab above the pause screen in its pause form; the
// music and keys tabs swap in its place; OK and ENTER go back; leaving the pause screen ends the
// pause form. A letter typed there never reaches the hidden name entry.
TEST_F(ZorIZHandlerMenuTest, OptionsOfAPausedGame)
{
    own().userName().setText("Mira");
    app.backgroundScreen()->setBackgroundColour(1.0f, 0.5f, 0.0f);
    Menu*       sound  = openOptions();
    IxoHandler* paused = app.findHandler("ZorIZHandlerPaused");
    ASSERT_EQ(app.currentHandler(), sound);
    EXPECT_EQ(app.stack().count(), 4);
    for (const char* name : {kMusicTab, kSoundTab, kKeysTab})
        EXPECT_TRUE(tab(name)->openedFromPause()) << name;
    EXPECT_FALSE(tab(kGameTab)->openedFromPause());
    EXPECT_FALSE(shown(sound, "main"));
    EXPECT_TRUE(shown(sound, "paused"));
    EXPECT_EQ(sound->focused(), nullptr);
    EXPECT_FALSE(entity(sound, "uiPlay")->isVisibleInTree(true));
    // The game tab's place in the strip is empty: its label and icon go with the main area.
    EXPECT_FALSE(entity(sound, "gameLabel")->isVisibleInTree(true));
    EXPECT_FALSE(entity(sound, "gameIcon")->isVisibleInTree(true));
    EXPECT_EQ(static_cast<IxoEntity*>(entity(sound, "paused"))->childCount(), 1) << "the OK button alone";
    for (int32_t key : {ixoKeyLower('x'), kIxoKeyDelete, kIxoKeySpace, kIxoKeyTab})
        app.keyDown(key);
    EXPECT_STREQ(own().userName().getText(), "Mira");
    EXPECT_TRUE(posted().empty());

    // To the keys tab and back to the pause screen with OK.
    sound->command(Menu::kKeysTab);
    frames(1);
    Controls* keys = tab<Controls>(kKeysTab);
    ASSERT_EQ(app.currentHandler(), keys);
    EXPECT_EQ(app.stack().count(), 4);
    app.keyDown(kIxoKeyEnter);
    EXPECT_TRUE(posted().empty()) << "the keys tab takes no ENTER";
    keys->command(Controls::kFirstRow + kZorIZKeyHold);
    app.keyDown(ixoKeyLower('h'));
    EXPECT_STREQ(own().userName().getText(), "Mira");
    keys->command(Menu::kBack);
    frames(1);
    EXPECT_EQ(app.currentHandler(), paused);

    // Again, and back with ENTER from the music tab; then resume ends the pause form.
    paused->command(ZorIZHandlerPaused::kOptions);
    frames(1);
    tab(kSoundTab)->command(Menu::kMusicTab);
    frames(1);
    ASSERT_EQ(app.currentHandler(), tab(kMusicTab));
    app.keyDown(kIxoKeyEnter);
    frames(1);
    EXPECT_EQ(app.currentHandler(), paused);
    paused->command(ZorIZHandlerPaused::kResume);
    frames(1);
    EXPECT_EQ(app.currentHandler(), game);
    for (const char* name : {kMusicTab, kSoundTab, kKeysTab})
        EXPECT_FALSE(tab(name)->openedFromPause()) << name;
}

// The options opened from pause stop the game's music (music tab) or play the preview in its place
// (sound tab): the resumed game starts its track again; without either, it resumes.
TEST_F(ZorIZHandlerMenuTest, ResumedGameRestartsItsTrackAfterTheOptionsTookTheMusic)
{
    struct Case {
        int32_t command; // on the options' tab, or 0
        bool    musicTab;
        bool    played;
    };
    const Case cases[] = {
        {0, false, false},
        {ZorIZHandlerMenuSound::kMusicUp, false, true},
        {ZorIZHandlerMenuSound::kEffectsUp, false, false},
        {3000, true, true}, // the track the game plays already
    };
    own().setMusic(0);
    startIn(0);
    frames(200);
    IxoHandler* paused = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        app.keyDown(own().block().keys[kZorIZKeyPause]);
        frames(1);
        paused = app.currentHandler();
        paused->command(ZorIZHandlerPaused::kOptions);
        frames(1);
        if (c.musicTab) {
            app.currentHandler()->command(Menu::kMusicTab);
            frames(1);
        }
        if (c.command != 0)
            app.currentHandler()->command(c.command);
        app.currentHandler()->command(Menu::kBack);
        frames(1);
        ASSERT_EQ(app.currentHandler(), paused);
        os.clearCalls();
        os.playedMusic.clear();
        paused->command(ZorIZHandlerPaused::kResume);
        frames(1);
        ASSERT_EQ(app.currentHandler(), game);
        EXPECT_EQ(os.playedMusic, c.played ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        EXPECT_EQ(count("IxoOSApp_audioResumeMusic"), c.played ? 0 : 1);
    }
}

// Settings chosen in the tabs are the profile's: saved at the end of a run, there at the next (for
// a player who is logged in: a guest's are saved as the defaults).
TEST(ZorIZHandlerMenuRuns, SettingsPersistAcrossRuns)
{
    PloFakeOS os;
    addRunFolderFiles(os);
    {
        ScreensRigOn run(os);
        ASSERT_TRUE(run.loadToMenu());
        run.logIn();
        run.app.findHandler(kGameTab)->command(2002);
        auto* sound = static_cast<ZorIZHandlerMenuSound*>(run.app.findHandler(kSoundTab));
        sound->command(ZorIZHandlerMenuSound::kEffectsDown);
        sound->command(ZorIZHandlerMenuSound::kMusicUp);
        sound->command(ZorIZHandlerMenuSound::kMusicUp);
        run.app.findHandler(kMusicTab)->command(3002);
        auto* keys = static_cast<Controls*>(run.app.findHandler(kKeysTab));
        run.app.postScreenMessage(kIxoMsgSwapHandler, kKeysTab);
        run.frames(1);
        keys->command(Controls::kFirstRow + kZorIZKeyHide);
        run.app.keyDown(ixoKeyF(7));
        run.app.shutdown();
    }
    ScreensRigOn next(os);
    ASSERT_TRUE(next.loadToMenu());
    EXPECT_TRUE(next.app.ownProfile()->isLoggedIn());
    const ZorIZProfileBlock& block = next.app.ownProfile()->block();
    EXPECT_EQ(next.app.selectedMode(), 2);
    EXPECT_EQ(block.effectsVolume, 4);
    EXPECT_EQ(block.musicVolume, 7);
    EXPECT_EQ(block.track, 2);
    EXPECT_EQ(block.keys[kZorIZKeyHide], ixoKeyF(7));
    EXPECT_EQ(next.app.mHideKey, ixoKeyF(7));
    auto* modes = static_cast<ZorIZHandlerMenuGame*>(next.app.findHandler(kGameTab));
    EXPECT_TRUE(modes->modeButton(2)->mSelected);
    next.app.shutdown();
}

} // namespace
