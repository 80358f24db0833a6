// ZorIZGameHudHooks: what the game session tells the heads-up display about the match.
#pragma once

// The heads-up display implements these; the per-mode session calls them from its hooks while
// a display is attached (ZorIZGameSession::setHud). Each starts or restarts an effect.
class ZorIZGameHudHooks {
public:
    virtual ~ZorIZGameHudHooks() = default;

    virtual void onNextPiece()      = 0;
    virtual void onPieceEnterPlay() = 0;
    virtual void onLock()           = 0;
    virtual void onHardDrop()       = 0;
    virtual void onHardDropStep()   = 0;
    virtual void onHold()           = 0;
    virtual void onLevelUp()        = 0;
    // The banner of a special clear (and of a T-spin without lines: 0 lines, T-spin).
    virtual void showLineClear(int lines, bool tSpin, bool backToBack, bool combo, int comboCount) = 0;
    virtual void showScoreGain(int delta)                                                          = 0;
};
