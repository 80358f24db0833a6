// qeLayout: a predefined playfield with its cells and the pieces it puts into the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeMino;
class qeMinoList;
class qeObjectList;
class qePlomirino;
class qeLoadReport;
class QpfWriter;

class qeLayout : public qeObject {
public:
    static constexpr uint32_t kCellRecordBytes  = 32;
    static constexpr uint32_t kPieceRecordBytes = 200;
    static constexpr uint8_t  kAnimatingFlag    = 0x80; // never taken from the file

    // One stored cell, as the grid's layout operation copies it.
    struct Cell {
        const qeMino* mino                          = nullptr;
        uint32_t      value                         = 0;
        uint8_t       flags                         = 0;
        uint8_t       joinMask                      = 0;
        uint8_t       stickMask                     = 0;
        bool          operator==(const Cell&) const = default;
    };

    // Sizes and counts are checked against the data before anything is allocated.
    // Mino and piece ids resolve against the rule set's lists as read so far.
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out) const;

    const Cell* cellAt(uint32_t x, uint32_t y) const;

    uint32_t                                  mWidth  = 0;
    uint32_t                                  mHeight = 0;
    std::vector<Cell>                         mCells; // row-major: index = y x width + x
    std::vector<std::unique_ptr<qePlomirino>> mPieces;

private:
    bool loadCells(qeLoadReport& rules, KorPloInputStream& in, const qeMinoList& minos);
    bool loadPieces(qeLoadReport& rules, KorPloInputStream& in, const qeMinoList& minos,
                    const qeObjectList& pieceDefinitions);
};
