// qeLevel and qeLevelList: the levels of level-list mode and the scripts around every level.
#include "rules/data/qeLevel.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

// Reads and writes level records plus the two scripts that belong to the list itself. Each emit
// function mirrors its loader field by field, and the first script that fails to load ends the
// read with false.
bool qeLevel::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    mGarbageBlockId = in.readU32();
    if (!mBeginScript.load(in))
        return rules.scriptFailed("level", "begin");
    if (!mEndScript.load(in))
        return rules.scriptFailed("level", "end");
    return true;
}

void qeLevel::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.u32(mGarbageBlockId);
    mBeginScript.emit(out);
    mEndScript.emit(out);
}

bool qeLevelList::loadExtension(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion)
{
    // An older chunk goes straight from its header to the first object letter, so nothing may be
    // consumed here.
    if (chunkVersion < kListScriptsVersion)
        return true;
    if (!mStartScript.load(in))
        return rules.fail("loading 'start' script of the level chunk failed.");
    if (!mEndScript.load(in))
        return rules.fail("loading 'end' script of the level chunk failed.");
    return true;
}

void qeLevelList::emitExtension(QpfWriter& out, uint16_t chunkVersion) const
{
    // This has to be the same test as in loadExtension, or the reader would take script bytes for
    // object letters.
    if (chunkVersion < kListScriptsVersion)
        return;
    mStartScript.emit(out);
    mEndScript.emit(out);
}
