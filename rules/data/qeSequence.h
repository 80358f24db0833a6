// qeSequence: a named list of piece-definition ids for the piece queue.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeSequence : public qeObject {
public:
    // The id at the cursor, advancing it; 0 once the cursor has passed the end.
    uint32_t next();
    void     rewind() { mCursor = 0; }
    int      count() const { return int(mIds.size()); }

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    std::vector<uint32_t> mIds; // not looked up at load
    int                   mCursor = 0;
};
