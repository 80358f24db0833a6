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

    // Every element of the display; the tree owns them, these only point at them.
    struct Parts {
        IxoQuadEntity*      backdrop                  = nullptr;
        IxoQuadEntity*      matrix                    = nullptr;
        ZorIZSpinnerEntity* nextSpinner               = nullptr;
        IxoEntity*          nextPreview               = nullptr;
        KorPloNextEntity*   nextViews[2 * kNextViews] = {}; // positions 2, 1, 0: outline then solid
        ZorIZSpinnerEntity* holdSpinner               = nullptr;
        KorPloHoldEntity*   holdOutline               = nullptr;
        IxoStringEntity*    modeTitle                 = nullptr;
        IxoNumberEntity*    score                     = nullptr;
        IxoStringEntity*    gameTimerLabel            = nullptr;
        IxoClockEntity*     clock                     = nullptr;
        IxoStringEntity*    levelTimerLabel           = nullptr;
        IxoTimeBarEntity*   levelBar                  = nullptr;
        IxoStringEntity*    levelLabel                = nullptr;
        IxoNumberEntity*    level                     = nullptr;
        IxoStringEntity*    goalLabel                 = nullptr;
        IxoNumberEntity*    goal                      = nullptr;
        IxoNumberEntity*    stats[5]                  = {};
        IxoEntity*          infoPanel                 = nullptr;
        IxoStringEntity*    recordedOnLabel           = nullptr;
        IxoStringEntity*    recordDate                = nullptr;

        IxoStringEntity*       playerName   = nullptr;
        KorPloPlayfieldEntity* playfield    = nullptr;
        KorPloFXHoldTrail*     holdTrail    = nullptr;
        KorPloHoldEntity*      holdSolid    = nullptr;
        KorPloFXHoldEcho*      holdEcho     = nullptr;
        KorPloFXNextEcho*      nextEcho     = nullptr;
        IxoFramesEntity*       rewardBurst  = nullptr;
        IxoFramesEntity*       clearBurst   = nullptr;
        IxoStringEntity*       banner       = nullptr;
        IxoFramesEntity*       levelUpBurst = nullptr;
        IxoStringEntity*       levelUpText  = nullptr;

        KorPloFXHardDropTrail*    dropTrail               = nullptr;
        KorPloGhostEntity*        ghost                   = nullptr;
        KorPloFallingPieceEntity* falling                 = nullptr;
        KorPloLockingPieceEntity* locking                 = nullptr;
        KorPloFXPieceLockEcho*    lockEcho                = nullptr;
        KorPloFXLineClear*        lineClears[kLineClears] = {}; // slots 3, 2, 1, 0
        IxoStringEntity*          gain                    = nullptr;
        IxoTween*                 gainRise                = nullptr; // in the gain's animation list
    };
    const Parts& parts() const { return mParts; }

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

    Parts             mParts;
    int32_t           mMode = kZorIZModeMarathon;
    ZorIZFactory*     mFactory;
    ZorIZGameSession* mSession    = nullptr;
    IxoString*        mBannerText = nullptr; // shared with the banner
    IxoString*        mGainText   = nullptr; // shared with the gain
    // What the numbers, clock and bar read before a session is bound.
    int32_t mNoValue   = 0;
    float   mNoSeconds = 0.0f;
};
