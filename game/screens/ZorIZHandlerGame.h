// ZorIZHandlerGame: the screen on which a game is played or a recorded game is watched.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

#include <array>
#include <cstdint>
#include <memory>

class IxoAnimation;
class IxoFramesEntity;
class ZorIZGameHud;
class ZorIZGameSession;
class ZorIZHandlerGameOver;
class ZorIZProfile;

// Owns the session of the current game (a new one at every activation) and shows it through the
// display. A game starts with a 3 s count-down, during which only moves and soft drop are taken
// (held for the first step); the music starts when it ends. The screen pauses itself when it is
// covered or the window loses the focus. The player's own profile plays and records a game; the
// replay holder only watches its record.
class ZorIZHandlerGame : public ZorIZHandlerBase {
public:
    static constexpr int32_t     kLogoImage      = 1030;
    static constexpr int32_t     kCountdownImage = 1014;
    static constexpr int32_t     kStartSound     = 3;
    static constexpr float       kCountdown      = 3.0f;
    static constexpr float       kCountdownStrip = 4.0f;
    static constexpr const char* kPausedScreen   = zorizScreenName(kZorIZScreenPaused);
    static constexpr const char* kGameOverScreen = zorizScreenName(kZorIZScreenGameOver);
    static constexpr const char* kMenuScreen     = zorizScreenName(kZorIZScreenMenuGame);

    explicit ZorIZHandlerGame(const ZorIZScreenContext& context);
    ~ZorIZHandlerGame() override;

    void setProfile(ZorIZProfile* profile) { mProfile = profile; }
    // The screen pushed when a game ends, which is handed the finished game to show.
    void setGameOverScreen(ZorIZHandlerGameOver* screen) { mGameOverScreen = screen; }
    void startGame(bool replay);
    void restart();

    // The input bits of a key for the player's own key table, now (during the count-down only
    // moves and soft drop); 0 for none.
    uint8_t keyToInput(int32_t key) const;
    // The game's seed from the two clocks: milliseconds since the program started, and seconds
    // since the epoch.
    static uint32_t makeSeed(uint32_t milliseconds, uint32_t seconds);

    void buildScene() override;
    void onActivate() override;
    void update(float dt) override;
    void keyDown(int32_t key) override;
    void keyUp(int32_t key) override;
    void onCovered() override;
    void onRevealed() override;
    void onExit() override;
    void onFocusLost() override;
    void onAppEvent(int32_t eventId) override;

    // Set by a screen that ends the game before it posts the change to the menu: the game screen
    // revealed on the way stays paused and silent.
    void setLeaving(bool leaving) { mLeaving = leaving; }
    // Told by the options of the paused game when they stopped the music or played something else
    // on its channel: the reveal then starts the player's track again instead of resuming.
    void musicReleased() { mMusicReleased = true; }

    ZorIZGameSession* session() const { return mSession.get(); }
    ZorIZProfile*     profile() const { return mProfile; }
    ZorIZGameHud*     hud() const { return mHud; }
    IxoFramesEntity*  countdownEntity() const { return mCountdownEntity; }
    bool              paused() const { return mPaused; }
    bool              leaving() const { return mLeaving; }
    float             countdown() const { return mCountdown; }
    bool              replaying() const;

private:
    // The engine's key codes are small; the bits each held key set when it went down.
    static constexpr int32_t kKeySlots = 256;
    void                     forgetHeldKeys();
    void                     setPaused(bool paused);
    void                     setCovered(bool covered);
    bool                     ownProfileInPlay() const;
    // The finished game goes to the player's own profile, to be stored and sent (unless it was
    // watched or replayed), and to the game-over screen.
    void handOverResult();

    ZorIZProfile*                     mProfile = nullptr;
    std::unique_ptr<ZorIZGameSession> mSession;
    bool                              mPaused          = false;
    float                             mCountdown       = 0.0f;
    int32_t                           mRememberedTrack = 0;
    float                             mReplaySpeed     = 1.0f;
    bool                              mLeaving         = false;
    bool                              mMusicReleased   = false;
    std::array<uint8_t, kKeySlots>    mHeldBits        = {};
    // The game ended and the game-over screen is on its way: it is handed over as it covers this.
    bool                  mResultPending  = false;
    ZorIZHandlerGameOver* mGameOverScreen = nullptr;

    // Parts of the scene, which the view owns.
    ZorIZGameHud*    mHud             = nullptr;
    IxoFramesEntity* mCountdownEntity = nullptr;
    IxoAnimation*    mCountdownFade   = nullptr;
};
