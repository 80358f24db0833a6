// qePhase: base of the ten phases of the match loop.
#pragma once

struct qeScriptContext;

// The match enters, ticks and exits the current phase. A tick is handed a slice of 16 ms and
// answers the milliseconds it used, 0..16; a phase switches by calling qePlayfield::setPhase from
// inside its tick. The base uses its whole slice and runs nothing on enter and exit.
class qePhase {
public:
    virtual ~qePhase() = default;
    virtual void enter(qeScriptContext* context) { (void)context; }
    virtual int  tick(qeScriptContext* context, int ms) { (void)context; return ms; }
    virtual void exit(qeScriptContext* context) { (void)context; }
    // At every match start: state that scripts may change goes back to its loaded values.
    virtual void restoreLoaded() {}
};
