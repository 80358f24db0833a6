// qePieceEvents: the twelve piece-event scripts of a rule set ("pcev").
#pragma once

#include "rules/lang/qeScript.h"

#include <cstdint>

class KorPloInputStream;
class qeLoadReport;
struct qeScriptContext;
class QpfWriter;

// One script per piece event, run with the context of the current step; an empty script does
// nothing. The chunk is a 16-bit value that nothing uses, then the twelve scripts in event order.
class qePieceEvents {
public:
    enum Event {
        kGenerated = 0,
        kMoveOk,
        kMoveBad,
        kRotateOk,
        kRotateBad,
        kStep,
        kSoftDrop,
        kSoftStep,
        kHardDrop,
        kHardStep,
        kTouchdown,
        kLock,
        kEventCount
    };
    // The event's name as reports give it.
    static const char* name(int event);

    bool load(qeLoadReport& rules, KorPloInputStream& in);
    void emit(QpfWriter& out) const;
    // Runs the event's script; nothing for an unknown event or without a context.
    void run(int event, qeScriptContext* context) const;

    uint16_t mUnused = 0; // read and written back, never looked at
    qeScript mScripts[kEventCount];
};
