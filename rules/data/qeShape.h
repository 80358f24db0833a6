// qeShape: a 16 x 16 stamp that script commands lay over the field at an anchor.
#pragma once

#include <cstdint>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeLoadReport;
class QpfWriter;

class qeShape : public qeObject {
public:
    static constexpr int kSize = 16;

    // Calls visit(column, row) for every field cell inside a width x height field that a stamp
    // cell covers when the shape is laid at (px, py). The grid's kill, mark and set operations
    // are this walk with their own visit.
    template <typename Visit> void forEachCovered(int px, int py, int width, int height, Visit&& visit) const;
    // 0 as soon as a covered cell inside the field is empty (hasMino(column, row) false);
    // otherwise 1 when every covered cell lies inside the field, -1 when some lie outside.
    template <typename HasMino> int filled(int px, int py, int width, int height, HasMino&& hasMino) const;

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    bool    mStamp[kSize][kSize] = {}; // [row][column]
    uint8_t mAnchorColumn        = 0;
    uint8_t mAnchorRow           = 0;
};

template <typename Visit>
void qeShape::forEachCovered(int px, int py, int width, int height, Visit&& visit) const
{
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!mStamp[y][x])
                continue;
            int column = px + x - mAnchorColumn;
            int row    = py + y - mAnchorRow;
            if (column >= 0 && column < width && row >= 0 && row < height)
                visit(column, row);
        }
    }
}

template <typename HasMino>
int qeShape::filled(int px, int py, int width, int height, HasMino&& hasMino) const
{
    bool allInside = true;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!mStamp[y][x])
                continue;
            int column = px + x - mAnchorColumn;
            int row    = py + y - mAnchorRow;
            if (column < 0 || column >= width || row < 0 || row >= height)
                allInside = false;
            else if (!hasMino(column, row))
                return 0;
        }
    }
    return allInside ? 1 : -1;
}
