// qeTrash: a garbage block, a rectangle of minos pushed into the field from below.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeMino;
class qeMinoList;
class qeLoadReport;
class QpfWriter;

class qeTrash : public qeObject {
public:
    // The block's mino at (column, row); null outside the block or for an empty cell.
    const qeMino* minoAt(int column, int row) const;

    // Pushes the block in, row 0 first, so its last row ends at the bottom of the field. The
    // field offers width(), pushUp() (answers the new bottom row), setCell(x, y, mino, value,
    // stick mask, join mask) and killCell(x, y).
    template <typename Field> void insert(Field& field) const;

    // Mino ids resolve against the rule set's mino list as read so far.
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    int                        mWidth  = 0; // never negative
    int                        mHeight = 0;
    std::vector<const qeMino*> mCells; // mWidth x mHeight, row by row
};

template <typename Field> void qeTrash::insert(Field& field) const
{
    for (int row = 0; row < mHeight; ++row) {
        int bottom = field.pushUp();
        for (int x = 0; x < field.width(); ++x) {
            if (const qeMino* mino = minoAt(x, row))
                field.setCell(x, bottom, mino, 0, 0, 0);
            else
                field.killCell(x, bottom);
        }
    }
}
