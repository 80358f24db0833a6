// qeShape: a 16 x 16 stamp that script commands lay over the field at an anchor.
#include "rules/data/qeShape.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

bool qeShape::load(qeLoadReport& /*rules*/, KorPloInputStream& in, uint16_t /*chunkVersion*/,
                   void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            mStamp[y][x] = in.readBool();
    mAnchorColumn = in.readU8();
    mAnchorRow    = in.readU8();
    return true;
}

void qeShape::emit(QpfWriter& out) const
{
    emitPrefix(out);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            out.boolean(mStamp[y][x]);
    out.u8(mAnchorColumn);
    out.u8(mAnchorRow);
}
