// qePlayfieldGrid: a playfield's cells, row offsets and garbage template, and what needs no match.
#pragma once

#include "rules/match/qeCell.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class qeLayout;
class qeMino;
class qeMinoList;
class qeRandomSource;
class qeShape;

// Width x height cells, row-major, row 0 at the top. Coordinates outside the grid are ignored
// by every operation. The match (qePlayfield) owns one and adds what the grid cannot know:
// the redraw and field-changed flags, the line count, the top-out script and the active piece.
class qePlayfieldGrid {
public:
    static constexpr int32_t kRowUnit = 1000000; // row offsets count millionths of a row

    // Sizes below 0 count as 0.
    qePlayfieldGrid(int width, int height);

    int  width() const { return mWidth; }
    int  height() const { return mHeight; }
    bool inGrid(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    // A cell that may be changed through the pointer: its row is in use from now on.
    qeCell* cellAt(int x, int y)
    {
        if (!inGrid(x, y))
            return nullptr;
        use(y);
        return &at(x, y);
    }
    const qeCell* cellAt(int x, int y) const { return inGrid(x, y) ? &mCells[index(x, y)] : nullptr; }
    // Every cell, row-major: width() x height() of them. Through the changeable form every row
    // is in use from now on.
    const qeCell* cells() const { return mCells.data(); }
    qeCell*       cells()
    {
        std::fill(mRowUse.begin(), mRowUse.end(), kInUse);
        ++mRevision;
        return mCells.data();
    }
    // Counts the chances the grid's minos had to change: every operation that can move, set
    // or clear one, and every changeable cell pointer handed out. Equal counts, unchanged minos.
    uint64_t revision() const { return mRevision; }

    // A row not in use holds only blank cells (qeCell::isBlank), on which none of the field
    // phases' walks does anything, so they pass over it. Every change that can leave a cell
    // other than blank puts its row in use; a walk that finds a row blank takes it out again.
    bool rowInUse(int y) const { return y >= 0 && y < mHeight && mRowUse[size_t(y)] != kUnused; }
    // Every cell of the rows in use, rows from the top down and each from left to right, as
    // visit(cell, x, y). The cells stay in place for the grid's life, so a visit may change any
    // cell (through cellAt or the grid's operations) and leave the walk valid.
    template <typename Visit> void forEachCellInUse(Visit&& visit);

    // Gives the cell the mino, value and masks when its mino or value differs, and marks the
    // 3 x 3 block around it dirty either way. Answers whether the cell changed.
    bool setCell(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask);
    // Empties the cell and marks the block around it dirty; false outside the grid.
    bool killCell(int x, int y);
    // Turns the cell's mino into its mutation target (masks cleared, block marked dirty), or,
    // without a target, only sets the value. Answers whether the mino changed.
    bool mutateCell(int x, int y, int32_t value, const qeMinoList& minos);
    // Sets the dirty flag of every in-grid cell of the 3 x 3 block around (x, y).
    void markDirtyAround(int x, int y);
    void clearFlags(uint8_t flags);
    void resetCells();

    // The stick walk from (x, y): every cell reached once, in the walk's visit order, after
    // the visited marks are cleared. Answers for walkSetMino whether any cell changed.
    void walkFlag(int x, int y, uint8_t flag);
    bool walkSetMino(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask);

    // The join and stick masks of one cell from its eight neighbours (0 and 0 for an empty cell
    // or without minos), and its dirty mark cleared; answers whether the join mask changed.
    bool recomputeJoins(int x, int y, const qeMinoList* minos);
    // recomputeJoins for every dirty cell, row by row.
    void updateJoins(const qeMinoList* minos);

    // Removes a row: the rows above move down one (a row that holds a mino is raised by one row
    // of offset, its cells animating), the top row empties. False outside the grid.
    bool removeRow(int row);
    bool topRowHoldsMino() const;
    // Every row moves up one, the top row lost, the bottom row emptied. Answers the bottom row,
    // -1 for a grid without rows.
    int liftCells();
    // The row offsets move up one as well, the bottom one 0.
    void liftRowOffsets();
    // Moves every cell record one place: directions 0 left, 1 right, 2 up, 3 down. The line
    // pushed past the edge comes in on the other side (wrap) or is lost.
    void moveField(int direction, bool wrap);

    int32_t rowOffset(int row) const { return (row >= 0 && row < mHeight) ? mRowOffsets[row] : 0; }
    // No raised row holds a mino.
    bool rowsSettled() const;
    void clearRowOffsets();
    // Lowers every raised row by the distance (millionths); a row that comes to one millionth
    // or less has landed: offset 0, its cells no longer animating. Answers whether any landed.
    bool lowerRows(int32_t distance);

    const qeMino* garbageTemplate(int column) const
    {
        return (column >= 0 && column < mWidth) ? mGarbageTemplate[column] : nullptr;
    }
    void clearGarbageTemplate();
    // Puts the mino into `count` columns of the template, drawn from the random source.
    void fillGarbageTemplate(int count, const qeMino* mino, qeRandomSource& random);
    // The template's minos into the row, which is marked dirty with the row above.
    void placeGarbageRow(int row);

    // Field height minus the topmost row that holds a mino; 0 for an empty grid.
    int stackHeight() const;
    // Every covered in-grid cell of the shape laid at (px, py) gets the flag.
    void stampShape(const qeShape& shape, int px, int py, uint8_t flag);
    // 0 as soon as a covered in-grid cell is empty, else 1 when every covered cell lies inside,
    // -1 otherwise.
    int shapeFilled(const qeShape& shape, int px, int py) const;
    // The layout's cells, when the layout has the grid's size.
    void copyLayoutCells(const qeLayout& layout);

private:
    // Row use: a row being walked by forEachCellInUse goes back in use when anything used it
    // meanwhile, and out of use when it was left blank.
    enum RowUse : uint8_t { kUnused = 0, kInUse = 1, kWalked = 2 };

    size_t  index(int x, int y) const { return static_cast<size_t>(y) * mWidth + x; }
    qeCell& at(int x, int y) { return mCells[index(x, y)]; }
    void    use(int y)
    {
        mRowUse[size_t(y)] = kInUse;
        ++mRevision;
    }
    void                            useAround(int y);
    template <typename Action> void walk(int x, int y, Action action);

    int                              mWidth  = 0;
    int                              mHeight = 0;
    std::vector<qeCell>              mCells;
    std::vector<uint8_t>             mRowUse; // RowUse per row
    uint64_t                         mRevision = 0;
    std::vector<int32_t>             mRowOffsets;
    std::vector<const qeMino*>       mGarbageTemplate;
    std::vector<std::pair<int, int>> mWalkStack; // reused by every walk
};

template <typename Visit> void qePlayfieldGrid::forEachCellInUse(Visit&& visit)
{
    for (int y = 0; y < mHeight; ++y) {
        if (mRowUse[size_t(y)] == kUnused)
            continue;
        mRowUse[size_t(y)] = kWalked;
        ++mRevision; // the visits may change the cells
        qeCell* const row   = mCells.data() + index(0, y);
        bool          blank = true;
        for (int x = 0; x < mWidth; ++x) {
            visit(row[x], x, y);
            blank = blank && row[x].isBlank();
        }
        mRowUse[size_t(y)] = (blank && mRowUse[size_t(y)] == kWalked) ? kUnused : kInUse;
    }
}
