// qeFieldPhases: the data and chunks of the seven phases that work on the field (4 to 10).
#pragma once

#include "rules/qeExpression.h"
#include "rules/qePhase.h"
#include "rules/qeScript.h"

#include <cstdint>

// Each class reads and writes its chunk after the common part; what the phases do with the
// fields when entered, ticked and left belongs with the field's own operations.

// Phase 4: applies the rule set's patterns while enabled.
class qePatternPhase : public qePhase {
public:
    const char* chunkName() const override { return "ppat"; }
    bool mEnabled = true;   // until a script changes it
};

// Phase 5: up to two per-cell scripts over the minos that match their masks, repeated while a
// script asks for another pass.
class qeIteratePhase : public qePhase {
public:
    static constexpr int cIterators = 2;
    bool load(qeRuleSet& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "ptr8"; }

    bool         mAllMinos[cIterators] = {};
    bool         mAgain = false;
    bool         mHasRunExpression[cIterators] = {};
    qeExpression mRunExpression[cIterators];
    uint32_t     mMinoMask[cIterators] = {};
    qeScript     mMinoIterate[cIterators];
};

// Phase 6: plays the clear animation of killed cells and the animations scripts attached.
class qeAnimatePhase : public qePhase {
public:
    bool load(qeRuleSet& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "panm"; }

    uint32_t mAnimationId = 0;
};

// Phase 7: removes killed cells and emptied rows, and lets the rows above slide down.
class qeEliminatePhase : public qePhase {
public:
    bool load(qeRuleSet& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "pelm"; }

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
    static constexpr uint16_t cPerCellVersion = 2;
    bool load(qeRuleSet& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "psol"; }

    bool     mAllMinos = false;
    uint32_t mMinoMask = 0;
    qeScript mMinoIterate;
};

// Phase 9: cascade gravity while enabled; back to phase 4 while the field keeps changing.
class qeGravityPhase : public qePhase {
public:
    bool load(qeRuleSet& rules, KorPloInputStream& in) override;
    void emit(QpfWriter& out) const override;
    const char* chunkName() const override { return "pgvt"; }

    bool         mEnabled = false;
    qeExpression mFallSpeed;
    qeScript     mLandScript;
};

// Phase 10: ends the piece cycle.
class qeCompletePhase : public qePhase {
public:
    const char* chunkName() const override { return "pcmp"; }
};
