// KorPloEngineListener: the rules engine's outward interface, one virtual call per engine event.
#pragma once

#include <cstdint>

class qeAnimation;
class qePlayfield;
struct qeScriptContext;

// The match calls these synchronously from inside qePlayfield::startMatch and qePlayfield::step;
// it never waits for an answer and reads nothing back. Every body is empty, so an implementation
// overrides only what it needs. Times are game seconds: milliseconds x 0.001 as a 32-bit float.
//
// Re-entry: from inside a call a listener may only call qePlayfield::stop. The match counts its
// listener calls and reports any other call back into it (startMatch, step) through the debug
// assertion, then refuses it.
//
// The operations stand in their fixed slot order.
class KorPloEngineListener {
public:
    virtual ~KorPloEngineListener() = default;

    // A script line beginning with "!" ran; text is the rest of the line, already lower-cased.
    virtual void onScriptEvent(const char* text, const qeScriptContext* context)
    {
        (void)text;
        (void)context;
    }
    // The script operation send ran: the name's hash and the first count (0..2) of two floats.
    virtual void onScriptSend(uint32_t nameHash, int count, const float* values)
    {
        (void)nameHash;
        (void)count;
        (void)values;
    }
    // End of every step call made while the match is won, or lost.
    virtual void onWon() {}
    virtual void onLost() {}
    // A piece was stamped into the field and its "lock" script ran.
    virtual void onPieceLocked(int column, int row, int direction, float seconds)
    {
        (void)column;
        (void)row;
        (void)direction;
        (void)seconds;
    }
    // A hold: onHold (held direction, always 0), then onHoldDone.
    virtual void onHoldDone() {}
    virtual void onHold(int heldDirection, float seconds)
    {
        (void)heldDirection;
        (void)seconds;
    }
    // Level-list mode: the field was cleared for a new level; a level ended and another follows.
    virtual void onFieldReset() {}
    virtual void onLevelAdvance() {}
    // The animate phase started the clear animation of a cell, or a script's cell animation;
    // seconds is the animation's length.
    virtual void onCellClearStart(int x, int y, float seconds)
    {
        (void)x;
        (void)y;
        (void)seconds;
    }
    virtual void onCellAnimationStart(int x, int y, qeAnimation* animation, float seconds)
    {
        (void)x;
        (void)y;
        (void)animation;
        (void)seconds;
    }
    // Every pass once more than 99 iterate or cascade passes were counted.
    virtual void onIterateLimit() {}
    // After the start script of a match, before its first level begins.
    virtual void onMatchStart() {}
    // The match was won (1) or lost (0), after onLevelEnd.
    virtual void onGameEnd(int won, float seconds)
    {
        (void)won;
        (void)seconds;
    }
    // A level began (0 = first) or ended.
    virtual void onLevelStart(int level) { (void)level; }
    virtual void onLevelEnd(int level, float seconds)
    {
        (void)level;
        (void)seconds;
    }
    // A new active piece was taken from the queue.
    virtual void onPieceSpawned() {}
    // Successful moves and rotations, after their "-ok" scripts.
    virtual void onMoveLeft() {}
    virtual void onMoveRight() {}
    virtual void onRotateRight() {}
    virtual void onRotateLeft() {}
    // The piece entered a new row by gravity, soft drop or hard drop.
    virtual void onPieceStep() {}
    virtual void onSoftDropStep() {}
    virtual void onHardDropStep() {}

    qePlayfield* mMatch = nullptr; // the match reporting to this listener (not owned)
};
