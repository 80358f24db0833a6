// qePlayfieldData: the field's size and the two minos of generated garbage rows.
#pragma once

#include <cstdint>

#include "rules/lang/qeExpression.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qePlayfieldData {
public:
    bool load(qeLoadReport& rules, KorPloInputStream& in);
    void emit(QpfWriter& out) const;

    int32_t      mWidth        = 0;
    int32_t      mHeight       = 0; // twice the visible height: the upper half is hidden
    uint32_t     mGarbage1Mino = 0;
    qeExpression mGarbage1Count;
    uint32_t     mGarbage2Mino = 0;
    qeExpression mGarbage2Count;
    uint16_t     mVersion = 0;     // read and not used; kept to write the record back
    bool         mFlag    = false; // likewise
};
