// qePiece: the piece in play.
#include "rules/match/qePiece.h"

#include "rules/data/qePlomirino.h"
#include "rules/match/qePlayfieldGrid.h"

#include <algorithm>
#include <cstdint>

namespace {

// A whole row in millionths; rows a rule file puts beyond the 32-bit range stop at its ends.
int32_t millionthsOf(int row)
{
    // Widened before multiplying: row 3000 makes 3,000,000,000, which the clamp then cuts to
    // 2,147,483,647 instead of overflowing.
    const int64_t millionths = static_cast<int64_t>(row) * qePlayfieldGrid::kRowUnit;
    return static_cast<int32_t>(std::clamp<int64_t>(millionths, INT32_MIN, INT32_MAX));
}

} // namespace

qePiece::qePiece(qePlayfield* match, std::unique_ptr<qePlomirino> shape, int column, int row, int32_t value)
    : mValue(value), mColumn(column), mRow(millionthsOf(row)), mShape(std::move(shape)), mMatch(match),
      mDeepestRow(millionthsOf(row))
{
}

// Defined here because unique_ptr needs the complete qePlomirino to delete it; the header only
// forward-declares it.
qePiece::~qePiece() = default;

int qePiece::wholeRow(int32_t millionths)
{
    const int whole = millionths / qePlayfieldGrid::kRowUnit;
    // Division truncates toward zero, so -500,000 gives 0 and needs the step down to row -1.
    return millionths < 0 ? whole - 1 : whole;
}

void qePiece::setPosition(int column, int32_t rowMillionths)
{
    mColumn = column;
    mRow    = rowMillionths;
    // Rows grow downward; returning to the same depth or rising leaves the move count running.
    if (mRow > mDeepestRow) {
        mDeepestRow        = mRow;
        mMovesSinceDeepest = 0;
    }
}

std::unique_ptr<qePlomirino> qePiece::takeShape()
{
    return std::move(mShape);
}

void qePiece::setShape(std::unique_ptr<qePlomirino> shape)
{
    mShape = std::move(shape);
}

void qePiece::resetMoves()
{
    mDeepestRow        = mRow;
    mMovesSinceDeepest = 0;
}

int qePiece::lowestRow() const
{
    if (!mShape)
        return 0;
    // The first mark sits on row(): at row 5 with the mark in grid row 2, a mino in grid row 3
    // occupies row 6.
    const int markRow = mShape->firstMark(mDirection).row;
    int       lowest  = 0;
    for (int gy = 0; gy < qePlomirino::kSize; ++gy)
        for (int gx = 0; gx < qePlomirino::kSize; ++gx)
            if (mShape->isCell(gx, gy, mDirection))
                lowest = std::max(lowest, row() - markRow + gy);
    return lowest;
}
