// qePhase: base of the ten phases of the match loop.
#pragma once

#include "rules/lang/qeScript.h"

#include <cstdint>

class qeLoadReport;
class KorPloInputStream;
struct qeScriptContext;
class QpfWriter;

// The match enters, ticks and exits the current phase. A tick is handed a slice of 16 ms and
// answers the milliseconds it used, 0..16; a phase switches by calling qePlayfield::setPhase from
// inside its tick. The base runs its "begin" script on enter and its "end" script on exit and
// uses its whole slice.
//
// Every phase chunk starts with a common part: a byte nothing uses, the "begin" and "end"
// scripts and a version; each class reads and writes its own fields after it.
class qePhase {
public:
    // The phases' numbers in the match loop; qePlayfield takes the names over as its own.
    enum Id {
        kPhaseGeneration = 1,
        kPhaseFalling    = 2,
        kPhaseLock       = 3,
        kPhasePattern    = 4,
        kPhaseIterate    = 5,
        kPhaseAnimate    = 6,
        kPhaseEliminate  = 7,
        kPhaseSolidify   = 8,
        kPhaseGravity    = 9,
        kPhaseComplete   = 10
    };

    virtual ~qePhase() = default;
    virtual bool load(qeLoadReport& rules, KorPloInputStream& in);
    virtual void emit(QpfWriter& out) const;
    virtual void enter(qeScriptContext* context);
    virtual int  tick(qeScriptContext* context, int ms)
    {
        (void)context;
        return ms;
    }
    virtual void exit(qeScriptContext* context);
    // At every match start: state that scripts may change goes back to its loaded values.
    virtual void restoreLoaded() {}

    // The chunk's name in load reports.
    virtual const char* chunkName() const { return "phase"; }

    uint8_t  mFirstByte = 0; // read and written back, never looked at
    qeScript mBegin;
    qeScript mEnd;
    uint16_t mVersion = 0;
};
