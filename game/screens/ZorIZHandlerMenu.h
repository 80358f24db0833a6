// ZorIZHandlerMenu: the main menu's panel shared by its four tabs: login, tab buttons and the game's buttons.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

#include <cstdint>
#include <string>

class IxoString;
class IxoStringEntity;
class IxoUITextEntry;
class ZorIZProfile;

// Each tab of the main menu is one of these with its own content, and the tabs swap with each
// other in the same place of the stack. The login entries edit the player's own profile in place.
// The music, sound and keys tabs are also the options of a paused game: opened from the pause
// screen they show a dark box and an OK button instead of the menu's main area, and keep the
// game's background colour.
//
// Typed keys reach the focused entry before the screen, so an entry has the focus only while it
// is shown: never from pause, never while logged in (and the keys tab takes it away while it
// waits for a key).
//
// The version check starts once per run, 0.2 s after the first menu frame, on whichever tab is on
// top then; its answer goes to the tab on top, if a tab is on top.
class ZorIZHandlerMenu : public ZorIZHandlerBase {
public:
    enum Command : int32_t {
        kHover       = 1000,
        kLogin       = 1003,
        kLogout      = 1004,
        kHelp        = 1005,
        kLeaderboard = 1006,
        kExit        = 1007,
        kPlay        = 1009,
        kWatch       = 1010,
        kBack        = 1011,
        kGameTab     = 1012,
        kMusicTab    = 1013,
        kSoundTab    = 1014,
        kKeysTab     = 1015,
    };
    static constexpr int32_t     kFont             = 1042;
    static constexpr int32_t     kHoverSound       = 1;
    static constexpr int32_t     kClickSound       = 2;
    static constexpr float       kVersionCheckTime = 0.2f;
    static constexpr const char* kLeaderboardPath  = "client_leaderboard";
    static constexpr const char* kGameScreen       = zorizScreenName(kZorIZScreenGame);
    static constexpr const char* kLoginScreen      = zorizScreenName(kZorIZScreenLogin);
    static constexpr const char* kWatchScreen      = zorizScreenName(kZorIZScreenWatch);
    static constexpr const char* kNewVersionScreen = zorizScreenName(kZorIZScreenNewVersion);
    // The tab screens, by tab button (1012..1015).
    static constexpr const char* kTabScreens[4] = {
        zorizScreenName(kZorIZScreenMenuGame), zorizScreenName(kZorIZScreenMenuMusic),
        zorizScreenName(kZorIZScreenMenuSound), zorizScreenName(kZorIZScreenMenuControls)};

    // The tab name is the name of this tab's image: "gameTab", "musicTab", "soundTab", "keysTab".
    ZorIZHandlerMenu(const ZorIZScreenContext& context, const char* tabName);

    // The panel, then the tab's own content (buildTab), then the view.
    void buildScene() override;
    bool command(int32_t id) override;
    void keyDown(int32_t key) override;
    void update(float dt) override;
    void onActivate() override;
    void onExit() override;
    void onCovered() override;
    void onRevealed() override;
    // The login area, the tab images and the main area or the pause variant, from the profile.
    virtual void refresh();

    // Set by the pause screen before it opens the options, cleared when it goes.
    void        setOpenedFromPause(bool fromPause) { mOpenedFromPause = fromPause; }
    bool        openedFromPause() const { return mOpenedFromPause; }
    const char* tabName() const { return mTabName; }

    // The leaderboard page under the site root; empty when no site is configured.
    static std::string leaderboardAddress(const char* siteRoot);
    // The process-wide version-check timer; tests that run the menu again start it anew.
    static float versionCheckTimer() { return cVersionCheckTimer; }
    static void  resetVersionCheckTimer() { cVersionCheckTimer = 0.0f; }

protected:
    // Adds the tab's own entities to "content".
    virtual void buildTab(IxoEntity* content) = 0;

    static void playSound(int32_t id);
    // The name entry takes the keyboard while the login area is shown; otherwise nothing has it.
    void focusLogin();
    bool loginShown() const;

    // In the menu's font, white.
    IxoStringEntity* attachText(const char* name, IxoEntity* parent, const char* text, int32_t spacing,
                                const ZorIZPlace& place);
    IxoStringEntity* attachTextBox(const char* name, IxoEntity* parent, const char* text,
                                   const ZorIZTextBox& box, const ZorIZPlace& place);
    IxoEntity* attachImage(const char* name, IxoEntity* parent, int32_t imageId, const ZorIZPlace& place);
    IxoEntity* attachGroup(const char* name, IxoEntity* parent, float x, float y);

private:
    void            buildLogin(IxoEntity* main);
    void            buildTabButtons(IxoEntity* content, IxoEntity* main);
    IxoUITextEntry* attachEntry(const char* name, IxoEntity* parent, IxoString* text, const ZorIZPlace& place,
                                bool masked);
    void            onVersionAnswer();
    void            login();
    void            play();
    void            leave();

    const char*      mTabName;
    bool             mOpenedFromPause = false;
    IxoEntity*       mMain            = nullptr;
    IxoEntity*       mUnauthFrame     = nullptr;
    IxoEntity*       mAuthFrame       = nullptr;
    IxoStringEntity* mName            = nullptr;
    IxoUITextEntry*  mNameEntry       = nullptr;
    IxoUITextEntry*  mPassEntry       = nullptr;

    static float cVersionCheckTimer;
};
