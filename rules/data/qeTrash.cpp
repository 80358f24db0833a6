// qeTrash: a garbage block, a rectangle of minos pushed into the field from below.
#include "rules/data/qeTrash.h"

#include <algorithm>

#include "rules/data/qeLoadReport.h"
#include "rules/data/qeMino.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

const qeMino* qeTrash::minoAt(int column, int row) const
{
    if (column < 0 || column >= mWidth || row < 0 || row >= mHeight)
        return nullptr;
    return mCells[size_t(row) * mWidth + column];
}

bool qeTrash::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    // Sizes are signed bytes; a negative one is an empty block.
    mWidth       = std::max<int>(0, in.readS8());
    mHeight      = std::max<int>(0, in.readS8());
    size_t count = size_t(mWidth) * mHeight;
    if (count > in.length() / sizeof(uint32_t)) {
        int width = mWidth, height = mHeight;
        mWidth = mHeight = 0;
        return rules.fail("garbage block %d of %d x %d minos is larger than its data", int(id()), width,
                          height);
    }
    mCells.assign(count, nullptr);
    for (auto& cell : mCells)
        cell = rules.minos().find(in.readU32()); // 0 or an unknown id: an empty cell
    return true;
}

void qeTrash::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.s8(int8_t(mWidth));
    out.s8(int8_t(mHeight));
    for (const qeMino* mino : mCells)
        out.u32(mino ? mino->id() : 0);
}
