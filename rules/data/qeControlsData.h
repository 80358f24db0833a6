// qeControlsData: auto-repeat timings of the player's keys and whether hold and hard drop work.
#pragma once

#include <cstdint>

#include "rules/lang/qeExpression.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeControlsData {
public:
    static constexpr int      kStepsPerSecond     = 60;
    static constexpr uint16_t kExpressionsVersion = 3; // record version that adds the expressions

    bool holdEnabled(const qeScriptContext& context) const;
    bool hardDropEnabled(const qeScriptContext& context) const;

    // Seconds as whole steps, toward zero.
    static int32_t stepsOf(float seconds);

    bool load(qeLoadReport& rules, KorPloInputStream& in);
    // Writes the timings back as seconds that give the same steps.
    void emit(QpfWriter& out) const;

    int32_t      mMoveDelay    = 0; // steps
    int32_t      mMoveRepeat   = 0;
    int32_t      mRotateDelay  = 0;
    int32_t      mRotateRepeat = 0;
    qeExpression mEnableHold;
    qeExpression mEnableHardDrop;
    uint16_t     mVersion = kExpressionsVersion;
};
