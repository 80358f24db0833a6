// qePieceEvents: the "pcev" chunk and the running of its scripts.
#include "rules/data/qePieceEvents.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

// Loads, writes and runs one script per piece event, using the event number as index into both the
// scripts and these names. The names must stay in Event order, or a failed load would report the
// wrong event.
const char* const kNames[qePieceEvents::kEventCount] = {
    "generated", "move-ok",   "move-bad",  "rotate-ok", "rotate-bad", "step",
    "soft-drop", "soft-step", "hard-drop", "hard-step", "touchdown",  "lock",
};

} // namespace

const char* qePieceEvents::name(int event)
{
    return (event >= 0 && event < kEventCount) ? kNames[event] : "";
}

bool qePieceEvents::load(qeLoadReport& rules, KorPloInputStream& in)
{
    mUnused = in.readU16();
    for (int k = 0; k < kEventCount; ++k)
        if (!mScripts[k].load(in))
            return rules.scriptFailed("pieceevents", kNames[k]);
    return true;
}

void qePieceEvents::emit(QpfWriter& out) const
{
    out.u16(mUnused);
    for (const qeScript& script : mScripts)
        script.emit(out);
}

void qePieceEvents::run(int event, qeScriptContext* context) const
{
    // The upper bound is exclusive: kEventCount is 12, and the last script sits at 11.
    if (context && event >= 0 && event < kEventCount)
        mScripts[event].run(*context);
}
