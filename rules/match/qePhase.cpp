// qePhase: the common part of every phase chunk and the begin and end scripts.
#include "rules/match/qePhase.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

bool qePhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    // Fields are read in the order emit writes them; a script that fails ends the load, leaving
    // the fields after it at their earlier values.
    mFirstByte = in.readU8();
    if (!mBegin.load(in))
        return rules.scriptFailed(chunkName(), "begin");
    if (!mEnd.load(in))
        return rules.scriptFailed(chunkName(), "end");
    mVersion = in.readU16();
    return true;
}

void qePhase::emit(QpfWriter& out) const
{
    out.u8(mFirstByte);
    mBegin.emit(out);
    mEnd.emit(out);
    out.u16(mVersion);
}

void qePhase::enter(qeScriptContext* context)
{
    // A null context skips the script, since the call dereferences it.
    if (context)
        mBegin.run(*context);
}

void qePhase::exit(qeScriptContext* context)
{
    if (context)
        mEnd.run(*context);
}
