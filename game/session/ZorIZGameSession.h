// ZorIZGameSession: the game session of the four modes: sounds, voices, display and screen events.
#pragma once

#include "engine/core/IxoString.h"
#include "game/session/KorPloGame.h"
#include "game/session/KorPloPieceColour.h"

#include <cstdint>

class IxoFactory;
class IxoHandler;
class IxoResource;
class ZorIZGameHudHooks;
class ZorIZProfile;

// Answers the rules engine's hooks by playing sound effects and voices through the platform,
// calling the heads-up display and sending application events to the game screen. A clear's
// sound waits until the end of its step, so a count-down voice of that step comes first (and
// the last seconds' and last lines' voices replace it).
//
// The count-down and goal values the voices compare against belong to the session and start
// afresh with every game (new, replayed or loaded), so two sessions never share them.
class ZorIZGameSession : public KorPloGame {
public:
    // Application events to the game screen.
    static constexpr int32_t kEventLevelColour = 1000;
    static constexpr int32_t kEventGameOver    = 1001;
    static constexpr float   kChallengeSeconds = 600.0f;
    static constexpr int32_t kLevelSecondsWrap = 120;
    static constexpr int32_t kNoSound          = -1;

    // Sound ids of the factory's sound list.
    enum Sound : int32_t {
        kSoundGameOver        = 4,
        kSoundLevelUp         = 5,
        kSoundMoved           = 6,
        kSoundMoveFailed      = 7,
        kSoundRotated         = 8,
        kSoundRotateFailed    = 9,
        kSoundHold            = 10,
        kSoundHardDrop        = 12,
        kSoundLockdown        = 14,
        kSoundSingle          = 16, // 16..19: one to four lines
        kSoundTSpin           = 20, // 20..23: a T-spin with none to three lines
        kSoundBackToBack      = 24,
        kSoundBackToBackTSpin = 25,
        kSoundTick            = 26, // 26 + n: "n" for n = 1..10
        kSoundTwentySeconds   = 37,
        kSoundThirtySeconds   = 38,
        kSoundCountdown       = 39,
    };

    // The rules of a mode: the rule file's resource and name, and the playfield d-entries of the
    // lines and the rate the display shows.
    struct Rules {
        IxoResource* resource   = nullptr;
        const char*  fileName   = nullptr;
        int          linesIndex = 0;
        int          rateIndex  = 0;
    };

    // The screen and the factory are kept with a reference; the profile is the caller's.
    ZorIZGameSession(int mode, const Rules& rules, IxoFactory* factory, IxoHandler* gameScreen,
                     ZorIZProfile* profile);
    ~ZorIZGameSession() override;

    // "marathon", "challenge", "sprint", "master"; "" for another mode.
    const char* modeName() const;
    // The rule file's name as the factory passed it ("QPF_m.gvr" in marathon).
    const char* ruleSetName() const { return mRuleSetName.getText(); }
    // The colour of the level shown: the statistic is updated after each step, so inside a
    // level-up it still holds the level before, which is the new level's colour index.
    KorPloColour levelColour() const;
    // The seconds the display shows: the time left in challenge, else the game time.
    float*       timeValue();
    const float* timeValue() const;
    // Not owned; null detaches the display.
    void               setHud(ZorIZGameHudHooks* hud) { mHud = hud; }
    ZorIZGameHudHooks* hud() const { return mHud; }
    ZorIZProfile*      profile() const { return mProfile; }
    IxoFactory*        factory() const { return mFactory; }
    IxoHandler*        gameScreen() const { return mGameScreen; }
    float              challengeTimeLeft() const { return mChallengeTimeLeft; }
    int32_t            pendingSound() const { return mPendingSound; }

    // ---- the hooks ----
    void onStep(float seconds) override;
    void onNextPiece() override;
    void onPieceEnterPlay() override;
    void onPieceStep() override {}
    void onHardDropStart() override;
    void onHardDropStep() override;
    void onSoftDropStep() override {}
    void onMoveFeedback(int direction, bool moved) override;
    void onRotateFeedback(int direction, bool rotated) override;
    void onLockStart() override;
    void onLockEnd(bool hardDropped) override;
    void onHoldKey(bool holdWasEmpty) override;
    void onHold() override;
    void onLinesCleared(int lines, bool tSpin, bool backToBack, bool combo) override;
    void onTSpinNoLines() override;
    void onLevelUp() override;
    void onScoreChanged(int delta) override;
    void onMatchStart() override;
    void onGameOver() override;

private:
    static void play(int32_t sound);
    // The clear's sound, or kNoSound.
    static int32_t clearSound(int lines, bool tSpin, bool backToBack);
    void           announceChallengeTime();
    void           announceSprintGoal();
    void           sendToScreen(int32_t eventId);

    IxoString          mRuleSetName;
    ZorIZProfile*      mProfile;
    IxoFactory*        mFactory           = nullptr; // reference slot
    IxoHandler*        mGameScreen        = nullptr; // reference slot
    ZorIZGameHudHooks* mHud               = nullptr;
    float              mChallengeTimeLeft = 0.0f;
    int32_t            mPendingSound      = kNoSound;
    // What the voices last compared against: whole seconds left, lines left.
    int32_t mLastSecondsLeft = 0;
    int32_t mLastGoal        = 0;
};
