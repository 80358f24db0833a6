// qeGenerationPhase: phase 1, which brings the next piece into play after a delay.
#pragma once

#include "rules/lang/qeExpression.h"
#include "rules/match/qePhase.h"

#include <cstdint>

class qePiece;
class qePlayfield;

// Before the delay is over the phase may turn the direction the next piece comes in with:
// rotation mode 1 sets it from the rotate keys held in each tick, mode 2 turns it once per
// rotate press (with auto-repeat). Then the piece is spawned at the start position, the
// "generated" piece event runs, the piece is pushed back inside the walls, and a piece that
// still overlaps loses the match; the falling phase follows in every case.
class qeGenerationPhase : public qePhase {
public:
    enum RotationMode { kNoRotation = 0, kInitialRotation = 1, kTurning = 2 };

    bool load(qeLoadReport& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    int  tick(qeScriptContext* context, int ms) override;
    // Runs "end", then the player may hold again.
    void        exit(qeScriptContext* context) override;
    const char* chunkName() const override { return "pgen"; }

    // The start position in the context: the column, and the row in millionths not cut to a
    // whole row (a hold places its piece there as it stands).
    int     startColumn(qeScriptContext* context) const;
    int32_t startRowMillionths(const qePlayfield& match, qeScriptContext* context) const;
    // Pushes a new piece back inside the walls (a bounded number of times), restarts its move
    // count, and loses the match when it then does not fit.
    static void place(qePlayfield& match, qePiece& piece);

    qeExpression mDelay;
    qeExpression mStartX;
    qeExpression mStartY;
    int32_t      mRotationMode = kNoRotation;

private:
    // Half the field height (hidden rows included) plus "start-y", less the garbage rows pushed
    // when the match counts them.
    double startRow(const qePlayfield& match, qeScriptContext* context) const;
};
