// qeLockPhase: phase 3, the lock delay of a piece that has landed.
#pragma once

#include "rules/lang/qeExpression.h"
#include "rules/match/qePhase.h"

#include <cstdint>

// The piece locks when the delay is over, at once on a hard drop, or, in reset mode 1, once it
// has made "extended-count" moves since it last reached a new lowest row. Moves and rotations
// (without tolerance) that leave the piece free below send it back to the falling phase;
// otherwise they restart the delay in reset modes 1 and 2. Hold returns to the falling phase.
class qeLockPhase : public qePhase {
public:
    enum ResetMode { kNoReset = 0, kLimitedReset = 1, kAlwaysReset = 2 };
    // The record version from which the reset mode is a byte of its own.
    static constexpr uint16_t kResetModeVersion = 2;

    bool        load(qeLoadReport& rules, KorPloInputStream& in) override;
    void        emit(QpfWriter& out) const override;
    int         tick(qeScriptContext* context, int ms) override;
    const char* chunkName() const override { return "plok"; }

    qeExpression mDelay;
    uint8_t      mResetMode = kAlwaysReset;
    qeExpression mExtendedCount;
};
