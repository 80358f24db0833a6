// qePlayfieldData: the field's size and the two minos of generated garbage rows.
#include "rules/data/qePlayfieldData.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

// Reads and writes the field record in one fixed order, stopping at the first count expression
// that fails to load.
bool qePlayfieldData::load(qeLoadReport& rules, KorPloInputStream& in)
{
    mVersion      = in.readU16();
    mWidth        = in.readS8();
    // The file holds the visible height only, so a stored 20 becomes 40 rows.
    mHeight       = 2 * in.readS8();
    mFlag         = in.readBool();
    mGarbage1Mino = in.readU32();
    if (!mGarbage1Count.load(in))
        return rules.expressionFailed("playfielddata", "garbage1-count");
    mGarbage2Mino = in.readU32();
    if (!mGarbage2Count.load(in))
        return rules.expressionFailed("playfielddata", "garbage2-count");
    return true;
}

void qePlayfieldData::emit(QpfWriter& out) const
{
    out.u16(mVersion);
    out.s8(int8_t(mWidth));
    // Halving comes before narrowing: a height of 254 does not fit a signed byte, but 127 does.
    out.s8(int8_t(mHeight / 2));
    out.boolean(mFlag);
    out.u32(mGarbage1Mino);
    mGarbage1Count.emit(out);
    out.u32(mGarbage2Mino);
    mGarbage2Count.emit(out);
}
