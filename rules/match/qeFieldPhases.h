// qeFieldPhases: the data and chunks of the seven phases that work on the field (4 to 10).
#pragma once

#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"
#include "rules/match/qePhase.h"

#include <cstdint>

// Each class reads and writes its chunk after the common part (qeFieldPhases.cpp); what the
// phases do when entered, ticked and left is in qeFieldPhaseSteps.cpp.

// Phase 4: applies the rule set's patterns while enabled.
class qePatternPhase : public qePhase {
public:
    const char* chunkName() const override { return "ppat"; }
    // The scripts run, and the patterns are applied, only while enabled.
    void enter(qeScriptContext* context) override;
    int  tick(qeScriptContext* context, int ms) override;
    void exit(qeScriptContext* context) override;
    void restoreLoaded() override { mEnabled = true; }

    bool mEnabled = true; // until a script changes it
};

// Phase 5: up to two per-cell scripts over the minos that match their masks, repeated while a
// script asks for another pass.
class qeIteratePhase : public qePhase {
public:
    static constexpr int kIterators = 2;
    // Passes from which every pass is reported to the listener.
    static constexpr int kReportedPass = 100;
    // Passes of one iterator in one tick; a script that always asks again stops here.
    static constexpr int kMaxPasses = 1000;
    bool                 load(qeLoadReport& rules, KorPloInputStream& in) override;
    void                 emit(QpfWriter& out) const override;
    const char*          chunkName() const override { return "ptr8"; }
    int                  tick(qeScriptContext* context, int ms) override;
    void                 restoreLoaded() override { mAgain = false; }

    bool         mAllMinos[kIterators]         = {};
    bool         mAgain                        = false;
    bool         mHasRunExpression[kIterators] = {};
    qeExpression mRunExpression[kIterators];
    uint32_t     mMinoMask[kIterators] = {};
    qeScript     mMinoIterate[kIterators];
};

// Phase 6: plays the clear animation of killed cells and the animations scripts attached.
class qeAnimatePhase : public qePhase {
public:
    bool        load(qeLoadReport& rules, KorPloInputStream& in) override;
    void        emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "panm"; }
    // Attaches the clear animation to killed cells and cuts their links to the cells that stay.
    void enter(qeScriptContext* context) override;
    // Waits for the longest animation, then runs and removes every cell's animation.
    int tick(qeScriptContext* context, int ms) override;

    uint32_t mAnimationId     = 0;
    bool     mMissingReported = false; // a missing clear animation is logged once
};

// Phase 7: removes killed cells and emptied rows, and lets the rows above slide down.
class qeEliminatePhase : public qePhase {
public:
    bool        load(qeLoadReport& rules, KorPloInputStream& in) override;
    void        emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "pelm"; }
    // Clears the killed cells and removes the rows they emptied.
    void enter(qeScriptContext* context) override;
    // Lets the raised rows slide down until they have settled.
    int tick(qeScriptContext* context, int ms) override;

    qeScript     mCollapseScript;
    qeScript     mFallScript;
    qeScript     mLandScript;
    qeExpression mFallSpeed;
    bool         mNoCollapse = false;
};

// Phase 8: recomputes the links between minos and runs a per-cell script.
class qeSolidifyPhase : public qePhase {
public:
    // The record version from which the per-cell script is in the chunk.
    static constexpr uint16_t kPerCellVersion = 2;
    bool                      load(qeLoadReport& rules, KorPloInputStream& in) override;
    void                      emit(QpfWriter& out) const override;
    const char*               chunkName() const override { return "psol"; }
    int                       tick(qeScriptContext* context, int ms) override;

    bool     mAllMinos = false;
    uint32_t mMinoMask = 0;
    qeScript mMinoIterate;
};

// Phase 9: cascade gravity while enabled; back to phase 4 while the field keeps changing.
class qeGravityPhase : public qePhase {
public:
    bool        load(qeLoadReport& rules, KorPloInputStream& in) override;
    void        emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "pgvt"; }
    // While enabled: "begin", then unsupported minos are lifted out of the field.
    void enter(qeScriptContext* context) override;
    // Lets the lifted minos fall and land; then a changed field starts another pass.
    int  tick(qeScriptContext* context, int ms) override;
    void exit(qeScriptContext* context) override;
    void restoreLoaded() override { mActive = mEnabled; }

    bool         mEnabled = false; // as the chunk gives it
    bool         mActive  = false; // in the running match: mEnabled until a script changes it
    qeExpression mFallSpeed;
    qeScript     mLandScript;
};

// Phase 10: ends the piece cycle.
class qeCompletePhase : public qePhase {
public:
    const char* chunkName() const override { return "pcmp"; }
    int         tick(qeScriptContext* context, int ms) override;
};
