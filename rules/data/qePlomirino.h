// qePlomirino: a piece definition (or a piece's private copy) with its turned grids and marks.
#pragma once

#include <cstdint>
#include <memory>

#include "rules/format/qeObject.h"

class KorPloInputStream;
class qeMino;
class qeMinoList;
class qeRandomSource;
class qeLoadReport;
class QpfWriter;

class qePlomirino : public qeObject {
public:
    static constexpr int kSize         = 7;  // the grid is kSize x kSize
    static constexpr int kDirections   = 4;  // quarter turns clockwise from the stored grid
    static constexpr int kMarkSlots    = 16; // entries of each mark and rotation table
    static constexpr int kMaxMarks     = 15;
    static constexpr int kOldMarkCount = 5; // marks per direction before chunk version 3

    struct Point {
        int  column                         = 0;
        int  row                            = 0;
        bool operator==(const Point&) const = default;
    };
    struct Extent {
        int  rows                            = 0;
        int  columns                         = 0;
        int  firstColumn                     = 0;
        int  firstRow                        = 0;
        bool operator==(const Extent&) const = default;
    };

    // The mino at cell (x, y) of the grid turned to the direction; null outside or empty.
    const qeMino* cellAt(int x, int y, int direction) const;
    bool          isCell(int x, int y, int direction) const;
    // Mark k of the direction; a mark the piece does not define counts as (0, 0).
    Point mark(int direction, int k) const;
    Point firstMark(int direction) const { return mark(direction, 0); }
    // The shift that keeps mark k of the direction `from` on its field cell when the piece turns
    // to the direction `to`.
    Point rotationShift(int from, int to, int k) const;
    // Rotation-list entry k of the direction (a mark number); 0 beyond the table.
    int    rotationEntry(int direction, int k) const;
    Extent extent(int direction) const;

    // A private copy for play: every cell of the stored grid, row by row, goes through the deal
    // mutation rule with draws from the random source.
    static std::unique_ptr<qePlomirino> copyForPlay(const qePlomirino& definition, const qeMinoList& minos,
                                                    qeRandomSource& random);
    // A private copy without mutation, as layouts hold them.
    static std::unique_ptr<qePlomirino> copyForLayout(const qePlomirino& definition, const qeMinoList& minos);
    // The mino a dealt cell ends as.
    static const qeMino* dealMutation(const qeMino* mino, const qeMinoList& minos, qeRandomSource& random);

    // The row masks (and the cell masks); computeMasks sets the join and stick masks of a copy
    // (and its cell masks). Either runs after the grid changes.
    void computeRowMasks();
    void computeMasks(const qeMinoList& minos);

    static constexpr uint16_t kChunkVersion = 3; // the chunk version written by default

    // Mino ids resolve against the rule set's mino list as read so far.
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
    void emit(QpfWriter& out, uint16_t chunkVersion = kChunkVersion) const;

    uint8_t       mWeight                                = 0;
    const qeMino* mGrid[kSize][kSize]                    = {}; // [row][column], direction 0
    uint8_t       mStickMasks[kDirections][kSize][kSize] = {}; // [direction][row][column], copies only
    uint8_t       mJoinMasks[kDirections][kSize][kSize]  = {};
    uint8_t       mMarkColumns[kDirections][kMarkSlots]  = {};
    uint8_t       mMarkRows[kDirections][kMarkSlots]     = {};
    uint8_t       mRotations[kDirections][kMarkSlots]    = {};
    int8_t        mMarkCount                             = 0; // negative: no marks
    uint8_t       mRowMasks[kDirections]                 = {};
    // Bit y * 8 + x is set when isCell(x, y, direction): a collision test reads the piece's
    // cells from one word, in the order of a row-by-row scan.
    uint64_t mCellMasks[kDirections] = {};

private:
    void                                computeCellMasks();
    static std::unique_ptr<qePlomirino> copyShared(const qePlomirino& definition);
};
