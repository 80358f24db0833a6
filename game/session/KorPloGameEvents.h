// KorPloGameEvents: what the rules engine's adapter reports to the game session.
#pragma once

// The session implements these; the adapter knows the session only through them, so the two
// files stand one on the other and not in a circle.
class KorPloGameEvents {
public:
    virtual ~KorPloGameEvents() = default;

    // The hooks the per-mode session answers. direction: 0 left, 1 right.
    virtual void onNextPiece()                                 = 0;
    virtual void onPieceEnterPlay()                            = 0;
    virtual void onPieceStep()                                 = 0;
    virtual void onHardDropStart()                             = 0;
    virtual void onHardDropStep()                              = 0;
    virtual void onSoftDropStep()                              = 0;
    virtual void onMoveFeedback(int direction, bool moved)     = 0;
    virtual void onRotateFeedback(int direction, bool rotated) = 0;
    virtual void onLockStart()                                 = 0;
    virtual void onLockEnd(bool hardDropped)                   = 0;
    virtual void onHold()                                      = 0;
    virtual void onTSpinNoLines()                              = 0;
    virtual void onLevelUp()                                   = 0;
    virtual void onMatchStart()                                = 0;

    // The session's own bookkeeping of what the scripts and the match report.
    virtual void gameOver(int won, float seconds)                                   = 0;
    virtual void setWon()                                                           = 0;
    virtual void onSpecialClear(int lines, bool tSpin, bool backToBack, bool combo) = 0;
    virtual void checkScoreChanged()                                                = 0;
    virtual void markTopClearedRow()                                                = 0;
};
