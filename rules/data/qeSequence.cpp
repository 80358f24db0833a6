// qeSequence: a named list of piece-definition ids for the piece queue.
#include "rules/data/qeSequence.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

// Hands out a stored list of ids through a cursor: load refills the list and resets the cursor,
// and next answers 0 without moving once the cursor is out of range.
uint32_t qeSequence::next()
{
    if (mCursor < 0 || mCursor >= count())
        return 0;
    return mIds[size_t(mCursor++)];
}

bool qeSequence::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/,
                      void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    int count = in.readS8(); // 0 or less: an empty sequence
    mIds.clear();
    mCursor = 0;
    // Each id takes 4 bytes, so a count of 5 passes with a stream length of 20 and fails with 19;
    // a refused count leaves the list empty.
    if (count > 0 && uint32_t(count) > in.length() / sizeof(uint32_t))
        return rules.fail("sequence %d of %d pieces is larger than its data", int(id()), count);
    for (int i = 0; i < count; ++i)
        mIds.push_back(in.readU32());
    return true;
}

void qeSequence::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.s8(int8_t(mIds.size()));
    for (uint32_t id : mIds)
        out.u32(id);
}
