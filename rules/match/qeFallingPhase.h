// qeFallingPhase: phase 2, in which the active piece moves, rotates, is held and falls.
#pragma once

#include "rules/lang/qeExpression.h"
#include "rules/match/qePhase.h"

// On entry the player's fall speed is fixed for the piece. Each tick handles hold, moves (with
// the tolerance), rotations, soft drop and the start of a hard drop, then lets the piece fall
// for the slice. A landing goes to the lock phase, or, after a hard drop, locks the piece and
// goes to the pattern phase. With a fall speed of 0 the piece lands at once and no input but
// soft drop is looked at; once a hard drop has begun no input is looked at.
class qeFallingPhase : public qePhase {
public:
    bool        load(qeLoadReport& rules, KorPloInputStream& in) override;
    void        emit(QpfWriter& out) const override;
    void        enter(qeScriptContext* context) override;
    int         tick(qeScriptContext* context, int ms) override;
    const char* chunkName() const override { return "pfal"; }

    qeExpression mFallSpeed;
    qeExpression mSoftSpeed;
    qeExpression mHardSpeed;
    qeExpression mTolerance;
};
