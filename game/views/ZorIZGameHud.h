// ZorIZGameHud: the in-game heads-up display: playfield, pieces, effects, texts, numbers and clock.
#pragma once

#include "engine/scene/IxoEntity.h"
#include "game/session/ZorIZGameHudHooks.h"
#include "game/session/ZorIZGameMode.h"

#include <cstdint>

class IxoClockEntity;
class IxoFramesEntity;
class IxoNumberEntity;
class IxoQuadEntity;
class IxoString;
class IxoStringEntity;
class IxoTimeBarEntity;
class IxoTween;
class KorPloFXHardDropTrail;
class KorPloFXHoldEcho;
class KorPloFXHoldTrail;
class KorPloFXLineClear;
class KorPloFXNextEcho;
class KorPloFXPieceLockEcho;
class KorPloFallingPieceEntity;
class KorPloGhostEntity;
class KorPloHoldEntity;
class KorPloLockingPieceEntity;
class KorPloNextEntity;
class KorPloPlayfieldEntity;
class ZorIZFactory;
class ZorIZGameSession;
class ZorIZSpinnerEntity;

// Built once with the game screen and bound to a session at every start; the session calls its
// hooks. Numbers, clock and bar read the session's statistics by address at every update;
// everything else changes only in the hooks. Every element is a child in the display's tree (the
// tree owns them); the fields below only point at them. The session is observed, not owned: the
// game screen binds the display to each new session, and to none before it destroys the bound
// one; the session's pointer back (setHud) is the session's to clear.
//
// At every start the game screen starts and stops all animations, so every effect rests at its
// tween's end value: invisible banners and bursts, the matrix at alpha 0.4.
class ZorIZGameHud : public IxoEntity, public ZorIZGameHudHooks {
public:
    static constexpr int32_t kCell         = 22;
    static constexpr int32_t kNextViews    = 3;
    static constexpr float   kNextStep     = -77.0f;
    static constexpr int32_t kTextCapacity = 128;
    static constexpr int32_t kLineClears   = 4;

    // The factory is kept; a session given here is bound at once in its own mode.
    explicit ZorIZGameHud(ZorIZFactory* factory, ZorIZGameSession* session = nullptr);
    ~ZorIZGameHud() override;

    // Null detaches every view, effect and number (before the bound session goes away).
    void bindSession(ZorIZGameSession* session, int32_t mode);
    // Hides the info panel: the playfield, pieces, hold piece, banners and the player name.
    void setHidden(bool hidden);

    // ---- the hooks ----
    void onPieceEnterPlay() override;
    void onNextPiece() override;
    void onLock() override;
    void onHardDrop() override;
    void onHardDropStep() override;
    void onHold() override;
    void onLevelUp() override;
    void showLineClear(int lines, bool tSpin, bool backToBack, bool combo, int comboCount) override;
    void showScoreGain(int delta) override;

    // The banner text of a clear, or null when the clear keeps the text it had.
    static const char* lineClearName(int lines, bool tSpin);

    // ---- the elements, for the game screen and the tests ----
    int32_t           mode() const { return mMode; }
    ZorIZGameSession* session() const { return mSession; }
    const char*       bannerText() const;
    const char*       gainText() const;

    IxoQuadEntity*      mBackdrop                  = nullptr;
    IxoQuadEntity*      mMatrix                    = nullptr;
    ZorIZSpinnerEntity* mNextSpinner               = nullptr;
    IxoEntity*          mNextPreview               = nullptr;
    KorPloNextEntity*   mNextViews[2 * kNextViews] = {}; // positions 2, 1, 0: outline then solid
    ZorIZSpinnerEntity* mHoldSpinner               = nullptr;
    KorPloHoldEntity*   mHoldOutline               = nullptr;
    IxoStringEntity*    mModeTitle                 = nullptr;
    IxoNumberEntity*    mScore                     = nullptr;
    IxoStringEntity*    mGameTimerLabel            = nullptr;
    IxoClockEntity*     mClock                     = nullptr;
    IxoStringEntity*    mLevelTimerLabel           = nullptr;
    IxoTimeBarEntity*   mLevelBar                  = nullptr;
    IxoStringEntity*    mLevelLabel                = nullptr;
    IxoNumberEntity*    mLevel                     = nullptr;
    IxoStringEntity*    mGoalLabel                 = nullptr;
    IxoNumberEntity*    mGoal                      = nullptr;
    IxoNumberEntity*    mStats[5]                  = {};
    IxoEntity*          mInfoPanel                 = nullptr;
    IxoStringEntity*    mRecordedOnLabel           = nullptr;
    IxoStringEntity*    mRecordDate                = nullptr;

    IxoStringEntity*       mPlayerName   = nullptr;
    KorPloPlayfieldEntity* mPlayfield    = nullptr;
    KorPloFXHoldTrail*     mHoldTrail    = nullptr;
    KorPloHoldEntity*      mHoldSolid    = nullptr;
    KorPloFXHoldEcho*      mHoldEcho     = nullptr;
    KorPloFXNextEcho*      mNextEcho     = nullptr;
    IxoFramesEntity*       mRewardBurst  = nullptr;
    IxoFramesEntity*       mClearBurst   = nullptr;
    IxoStringEntity*       mBanner       = nullptr;
    IxoFramesEntity*       mLevelUpBurst = nullptr;
    IxoStringEntity*       mLevelUpText  = nullptr;

    KorPloFXHardDropTrail*    mDropTrail               = nullptr;
    KorPloGhostEntity*        mGhost                   = nullptr;
    KorPloFallingPieceEntity* mFalling                 = nullptr;
    KorPloLockingPieceEntity* mLocking                 = nullptr;
    KorPloFXPieceLockEcho*    mLockEcho                = nullptr;
    KorPloFXLineClear*        mLineClears[kLineClears] = {}; // slots 3, 2, 1, 0
    IxoStringEntity*          mGain                    = nullptr;
    IxoTween*                 mGainRise                = nullptr; // in the gain's animation list

private:
    void build();
    void buildTopLevel();
    void buildNextPreview();
    void buildTexts();
    void buildInfoPanel();
    void buildPlayfield();
    void bindPlayer();
    void bindViews(ZorIZGameSession* session);
    void detachValues();
    void applyModeTable(int32_t mode);

    int32_t           mMode = kZorIZModeMarathon;
    ZorIZFactory*     mFactory;
    ZorIZGameSession* mSession    = nullptr;
    IxoString*        mBannerText = nullptr; // shared with the banner
    IxoString*        mGainText   = nullptr; // shared with the gain
    // What the numbers, clock and bar read before a session is bound.
    int32_t mNoValue   = 0;
    float   mNoSeconds = 0.0f;
};
