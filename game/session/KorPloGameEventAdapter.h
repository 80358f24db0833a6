// KorPloGameEventAdapter: the engine listener that turns engine calls and script events into hooks.
#pragma once

#include "rules/harness/qeClearTally.h"
#include "rules/match/KorPloEngineListener.h"

class KorPloGameEvents;

// Direct listener calls (moves, rotations, drop steps, hold, match and level start, game end)
// and the scripts' "evt" texts reach the session's hooks. A hold reaches the session's onHold
// twice, once from each of its two listener calls.
//
// Script events: "evt" followed by four-character tags, compared at the current position in the
// order of the adapter's table; the first match decides and the text may go on after it. A text
// that matches nothing is ignored.
class KorPloGameEventAdapter : public KorPloEngineListener {
public:
    explicit KorPloGameEventAdapter(KorPloGameEvents* owner);

    void onScriptEvent(const char* text, const qeScriptContext* context) override;
    void onHoldDone() override;
    void onHold(int heldDirection, float seconds) override;
    void onMatchStart() override;
    void onGameEnd(int won, float seconds) override;
    void onLevelStart(int level) override;
    void onMoveLeft() override;
    void onMoveRight() override;
    void onRotateRight() override;
    void onRotateLeft() override;
    void onPieceStep() override;
    void onSoftDropStep() override;
    void onHardDropStep() override;

    int  locksSinceEntry() const { return mLocksSinceEntry; }
    bool hardDropped() const { return mHardDropped; }

private:
    void onSpecialClear(const qeClearTally::Event& clear);

    KorPloGameEvents* mOwner;
    // Lock-end events since the current piece entered play; 1 after the match start, so a lock
    // end before the first piece enters play is not reported.
    int mLocksSinceEntry = 0;
    // A hard drop began and its lock end has not come yet. Cleared at every match start, so a
    // game that ends mid-drop leaves nothing for the next one.
    bool mHardDropped = false;
};
