// qeTraceHash: an engine listener that folds every call and its arguments into one 64-bit hash.
#pragma once

#include "rules/match/KorPloEngineListener.h"

#include <cstddef>
#include <cstdint>

// Two runs that report the same calls with the same arguments in the same order give the same
// hash; floats enter by their bits, so any difference of arithmetic between builds shows. The
// runner and the replay tests compare runs through it; it also counts locked pieces. The state
// of the match after each step is qeStateHash's.
class qeTraceHash : public KorPloEngineListener {
public:
    uint64_t value() const { return mHash; }
    uint64_t calls() const { return mCalls; }
    int      piecesLocked() const { return mPiecesLocked; }
    void     reset() { *this = qeTraceHash(); }

    void onScriptEvent(const char* text, const qeScriptContext*) override;
    void onScriptSend(uint32_t nameHash, int count, const float* values) override;
    void onWon() override { op(1); }
    void onLost() override { op(2); }
    void onPieceLocked(int column, int row, int direction, float seconds) override;
    void onHoldDone() override { op(4); }
    void onHold(int heldDirection, float seconds) override;
    void onFieldReset() override { op(6); }
    void onLevelAdvance() override { op(7); }
    void onCellClearStart(int x, int y, float seconds) override;
    void onCellAnimationStart(int x, int y, qeAnimation* animation, float seconds) override;
    void onIterateLimit() override { op(10); }
    void onMatchStart() override { op(11); }
    void onGameEnd(int won, float seconds) override;
    void onLevelStart(int level) override;
    void onLevelEnd(int level, float seconds) override;
    void onPieceSpawned() override { op(15); }
    void onMoveLeft() override { op(16); }
    void onMoveRight() override { op(17); }
    void onRotateRight() override { op(18); }
    void onRotateLeft() override { op(19); }
    void onPieceStep() override { op(20); }
    void onSoftDropStep() override { op(21); }
    void onHardDropStep() override { op(22); }

private:
    void op(uint32_t id);
    void word(uint32_t value);
    void real(float value);
    void bytes(const void* data, size_t size);

    uint64_t mHash         = 0xcbf29ce484222325ull; // FNV-1a 64 offset basis
    uint64_t mCalls        = 0;
    int      mPiecesLocked = 0;
};
